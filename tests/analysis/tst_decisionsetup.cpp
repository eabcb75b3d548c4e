// The decision setup window as the user works it: against a stand-in
// analysis window that answers each test with a profit made from the
// setup it was asked with (the strategy range and the stored strategy
// clamped, the defaults run putting the user's setup back, the full
// optimisation's request count and a close in the middle of one, the stop
// value edits, the title sort and the hand-back of a cell); then through
// the real analysis window logged in to the simulated service (the wizard
// button, a test of the day's trades, save and reload).

#include "analysis/core/DecisionSetupStore.h"
#include "analysis/ui/TFormClient.h"
#include "analysis/ui/TFormDecisionSetup.h"
#include "analysis/ui/TransactionPanel.h"
#include "feed/ui/MainAlerts.h"
#include "feed/ui/TOKBottomDlgShowMsg.h"
#include "foundation/EditionText.h"
#include "platform/AppMessage.h"
#include "platform/Fonts.h"
#include "sim/SimIntraday.h"
#include "sim/SimTradeDay.h"
#include "support/AnalysisWindowFixture.h"
#include "support/FakePrompter.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <cstring>

using namespace vxap;

namespace {

// mode carries the run message's wParam: 1 marks a batch step, as batchRuns counts, and 0 a single
// test. setup is a copy of live taken at the moment of the request.
struct Run {
    int mode;
    int strategy;
    DECITION_SETUP setup;
};

// What an analysis window does with the window's messages, with a profit
// that is a plain function of the setup.
class StandInWindow : public QObject {
public:
    DECITION_SETUP live = DECITION_SETUP::defaults();
    TFormDecisionSetup* dialog = nullptr;
    QList<Run> runs;
    QList<int> stores;
    int closeAfterBatchRuns = -1;

    // With swing off and sampling at 0, the profit is strategy % 7 - 3, so strategy 13 makes 3.00
    // and strategy 10 makes 0.00. Swing adds ratio * 10 - 4, which is +4 at 0.8, and each sampling
    // second adds 0.01.
    static double profitOf(const DECITION_SETUP& s)
    {
        const double swing = s.swing_on ? s.swing_ratio * 10 - 4 : 0;
        return (s.strategy % 7) - 3 + swing + s.sample_seconds * 0.01;
    }
    int batchRuns() const
    {
        return int(std::count_if(runs.begin(), runs.end(), [](const Run& r) { return r.mode == 1; }));
    }

protected:
    // Only AppMessage events are handled. Store messages are logged by their wParam, other numbers
    // are swallowed, and a run message is answered at once through TakeTestResult.
    bool event(QEvent* e) override
    {
        if (e->type() != AppMessage::eventType())
            return QObject::event(e);
        const auto* m = static_cast<const AppMessage*>(e);
        if (m->number() == msg::kDecisionStore) {
            stores << int(m->wParam());
            return true;
        }
        if (m->number() != msg::kDecisionRun)
            return true;
        // The strategy comes from lParam and is written into live before the snapshot is taken, so
        // each Run records the setup that was actually tested.
        live.strategy = int(m->lParam());
        runs.append({ int(m->wParam()), live.strategy, live });
        // The close happens before the answer is sent, so the dialog receives the result of a
        // batch step after it has closed, which is the case the closing tests check.
        if (m->wParam() == 1 && batchRuns() == closeAfterBatchRuns)
            dialog->close();
        // This text uses the n/A/N form that readTestResult parses, with the signals set to
        // strategy % 4.
        const QByteArray text
            = QString::asprintf("n%d,A%+.2f,N%d", live.strategy, profitOf(live), live.strategy % 4).toLatin1();
        dialog->TakeTestResult(text, int(m->wParam()));
        return true;
    }
};

// Writes the setup through toBytes into a zero-filled record of kRecordSize bytes, so two setups
// can be compared as a whole.
QByteArray bytesOf(const DECITION_SETUP& s)
{
    QByteArray b(DECITION_SETUP::kRecordSize, '\0');
    s.toBytes(b.data());
    return b;
}

} // namespace

class tst_DecisionSetup : public QObject, protected test::AnalysisWindowFixture {
    Q_OBJECT

    std::unique_ptr<StandInWindow> m_window;
    std::unique_ptr<TFormDecisionSetup> m_dialog;
    test::FakePrompter m_answers;

    // The window comes first because the dialog is built on it and its dialog pointer must be set
    // before any message is answered. The prompter and the lowest strategy are set before
    // OpenForStock, which clamps the stored strategy and sends the first test against live.
    TFormDecisionSetup* open(int minStrategy, const DECITION_SETUP& setup)
    {
        m_window = std::make_unique<StandInWindow>();
        m_dialog = std::make_unique<TFormDecisionSetup>(nullptr, m_window.get());
        m_window->dialog = m_dialog.get();
        m_window->live = setup;
        m_dialog->setPrompter(&m_answers);
        m_dialog->SetMinStrategy(minStrategy);
        STOCK_NAME stock {};
        std::strcpy(stock.code, "2330");
        m_dialog->OpenForStock(&m_window->live, stock);
        m_dialog->show();
        return m_dialog.get();
    }
    // When a child is missing, this names it in a warning and returns null.
    template <class T> T* find(const char* name) const
    {
        T* w = m_dialog->findChild<T*>(QLatin1String(name));
        if (!w)
            qWarning("no %s", name);
        return w;
    }
    void click(const char* button) { find<QPushButton>(button)->click(); }
    QString label(const char* name) const { return find<QLabel>(name)->text(); }
    QTableWidget* today() const { return find<QTableWidget>("StringGridProfitInfo"); }
    // Lets the queued messages and the batch's zero-interval timer run out.
    static void settle()
    {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }
    QPoint cellCentre(int row, int column) const
    {
        return today()->visualRect(today()->model()->index(row, column)).center();
    }

private Q_SLOTS:
    void initTestCase() { installFontSubstitutions(); }
    // The dialog is released before the window it was built on, and the prompter's recorded
    // answers are cleared for the next test.
    void cleanup()
    {
        m_dialog.reset();
        m_window.reset();
        m_answers = test::FakePrompter();
        tearDown();
    }

    // The stored strategy is clamped into the kind's range and the top of 50: 5 is raised to 7 for
    // kind 4, 3 is raised to 10, and 70 is lowered to 50.
    void rowsFollowTheMarketKindAndTheStoredStrategyIsClamped_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("strategy");
        QTest::addColumn<int>("rows");
        QTest::newRow("kind 5, in range") << 5 << 5 << 5 << 46;
        QTest::newRow("kind 4, below") << 4 << 5 << 7 << 44;
        QTest::newRow("other, below") << 1 << 3 << 10 << 41;
        QTest::newRow("other, above") << 1 << 70 << 50 << 41;
    }
    void rowsFollowTheMarketKindAndTheStoredStrategyIsClamped()
    {
        QFETCH(int, kind);
        QFETCH(int, stored);
        QFETCH(int, strategy);
        QFETCH(int, rows);
        DECITION_SETUP setup = DECITION_SETUP::defaults();
        setup.strategy = stored;
        open(lowestStrategy(kind), setup);
        // The today grid has one title row above the strategy rows.
        QCOMPARE(today()->rowCount(), rows + 1);
        QCOMPARE(m_dialog->strategyCount(), rows);
        QCOMPARE(int(m_window->live.strategy), strategy);
        QCOMPARE(find<QScrollBar>("ScrollBarSensitivity")->value(), strategy);
        // Opening tests the clamped strategy once.
        QTRY_COMPARE(m_window->runs.size(), 1);
        QCOMPARE(m_window->runs[0].mode, 0);
        QCOMPARE(m_window->runs[0].strategy, strategy);
        QVERIFY(label("LabelShowUserProfit").contains(QString::number(strategy)));
    }

    // The defaults run tests every strategy with swing off and sampling at 0, then tests the
    // user's own strategy and setup again.
    void defaultsRunRanksAndPutsTheUserSetupBack()
    {
        DECITION_SETUP user = DECITION_SETUP::defaults();
        user.strategy = 22;
        user.swing_on = 1;
        user.swing_ratio = 0.3;
        user.sample_seconds = 15;
        open(10, user);
        QTRY_COMPARE(m_window->runs.size(), 1);
        click("ButtonRunOrgAllTest");
        // One batch run per strategy, 10..50, gives 41.
        QTRY_COMPARE(m_window->batchRuns(), 41);
        // Ended with a test of the user's own strategy and setup.
        QTRY_COMPARE(m_window->runs.last().mode, 0);
        QCOMPARE(m_window->runs.last().strategy, 22);
        QCOMPARE(bytesOf(m_window->live), bytesOf(user));
        for (const Run& r : m_window->runs) {
            if (r.mode == 1) {
                QCOMPARE(r.setup.swing_on, quint8(0));
                QCOMPARE(int(r.setup.sample_seconds), 0);
            }
        }
        // The grid ranks by the user's column: strategy % 7 == 6 made most.
        const QString top = today()->item(1, 1)->text().trimmed();
        QCOMPARE(top.toInt() % 7, 6);
        QCOMPARE(today()->item(1, 0)->text(), QStringLiteral(" 1"));
        QCOMPARE(today()->item(1, 2)->text(), QStringLiteral("   3.00( %1)").arg(top.toInt() % 4));
        QVERIFY(label("LabelBestProfitSum").endsWith(QString::number(m_dialog->batch().results().front().strategy)));
        // The strategies with strategy % 7 > 3 made a profit.
        int winners = 0;
        // Remainders 4, 5 and 6 each appear six times in 10..50, which gives 18 winners: 18 * 100
        // / 41 rounds to 44.
        for (int s = 10; s <= 50; ++s)
            winners += s % 7 > 3 ? 1 : 0;
        QVERIFY(label("LabelProfitPercent").contains(QString::number(std::lround(winners * 100.0 / 41))));
    }

    // Eleven tests for each of the 41 strategies give 451. The long timeout allows for every one
    // of them going through the event loop.
    void optimizationAsksElevenTestsPerStrategy()
    {
        open(10, DECITION_SETUP::defaults());
        click("ButtonOptimization");
        QTRY_COMPARE_WITH_TIMEOUT(m_window->batchRuns(), 451, 20000);
        QTRY_COMPARE(m_window->runs.last().mode, 0);
        QVERIFY(!m_dialog->batch().optimizing());
        // The swing columns add ratio * 10 - 4, so the total over columns 3..12 is not 0. It is
        // also kept in column 13.
        QCOMPARE(m_dialog->batch().results().front().total, m_dialog->batch().results().front().profit[13]);
        QVERIFY(m_dialog->batch().results().front().total != 0);
    }

    void closingDuringAnOptimizationEndsWithASingleTest()
    {
        open(10, DECITION_SETUP::defaults());
        m_window->closeAfterBatchRuns = 20;
        click("ButtonOptimization");
        QTRY_COMPARE(m_window->stores, QList<int> { 0 });
        QTRY_COMPARE(m_window->runs.last().mode, 0);
        // Lets any queued message or timer fire, so that a batch step sent late would still be
        // counted.
        settle();
        QCOMPARE(m_window->batchRuns(), 20);
        QVERIFY(!m_dialog->batch().optimizing());
        QVERIFY(!m_dialog->isVisible());
    }

    // Closing during a run of the user's setup asks for nothing more: a
    // test after the close would leave the window's engine on a strategy
    // of the run instead of the stored one the close brings back.
    void closingDuringARunAsksNothingMore()
    {
        open(10, DECITION_SETUP::defaults());
        m_window->closeAfterBatchRuns = 5;
        click("ButtonRunTestAll");
        QTRY_COMPARE(m_window->stores, QList<int> { 0 });
        settle();
        QCOMPARE(m_window->batchRuns(), 5);
        // The fifth batch step from strategy 10 is 14, and nothing comes after it.
        QCOMPARE(m_window->runs.last().strategy, 14);
        // Opened again, a new run goes through.
        m_window->closeAfterBatchRuns = -1;
        // Reopening with an empty stock still allows a full run of 41.
        m_dialog->OpenForStock(&m_window->live, STOCK_NAME {});
        m_dialog->show();
        click("ButtonRunTestAll");
        QTRY_COMPARE(m_window->batchRuns(), 5 + 41);
    }

    void stopValueEdits_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("told");
        // Each row types over the whole stored "5" and then checks what the edit shows, what
        // reached live.stop_loss.value and whether a notice was given.
        QTest::newRow("number") << QStringLiteral("7.25") << QStringLiteral("7.25") << QByteArray("7.25") << false;
        // Each key is checked as it comes: the bad one is taken back.
        QTest::newRow("letter") << QStringLiteral("12a") << QStringLiteral("12") << QByteArray("12") << true;
        // The eleventh character is dropped without a notice, which is unlike a wrong character.
        QTest::newRow("eleven characters")
            << QStringLiteral("12345678901") << QStringLiteral("1234567890") << QByteArray("1234567890") << false;
    }
    void stopValueEdits()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QByteArray, stored);
        QFETCH(bool, told);
        DECITION_SETUP setup = DECITION_SETUP::defaults();
        setup.stop_loss.enabled = 1;
        std::strcpy(setup.stop_loss.value, "5");
        open(10, setup);
        QLineEdit* edit = find<QLineEdit>("LabeledEditStopLoss");
        QCOMPARE(edit->text(), QStringLiteral("5"));
        QVERIFY(edit->isEnabled());
        // Selecting all first makes the typed text replace the "5" instead of being appended to
        // it.
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), shown);
        QCOMPARE(QByteArray(m_window->live.stop_loss.value), stored);
        QCOMPARE(m_answers.notices.size(), told ? 1 : 0);
        if (told)
            QVERIFY(m_answers.notices.first().endsWith(QStringLiteral("|Input value between the ' 0~9 ' or ' . '")));
    }

    // Column c holds variant c - 2, so column 5 is variant 3, which is ratio (11 - 3) * 0.1 = 0.8,
    // and column 3 is swing off.
    void titleClickSortsAndADoubleClickHandsTheCellBack()
    {
        open(10, DECITION_SETUP::defaults());
        click("ButtonOptimization");
        QTRY_COMPARE_WITH_TIMEOUT(m_window->batchRuns(), 451, 20000);
        QTRY_COMPARE(m_window->runs.last().mode, 0);
        // Column 5 is swing ratio 0.8.
        QWidget* viewport = today()->viewport();
        // A press on a cell of the title row sorts by the column under the mouse, once the hover
        // has set hotColumn.
        QTest::mouseMove(viewport, cellCentre(0, 5));
        QTRY_COMPARE(m_dialog->hotColumn(), 5);
        QTest::mousePress(viewport, Qt::LeftButton, {}, cellCentre(0, 5));
        const auto& results = m_dialog->batch().results();
        for (size_t i = 1; i < results.size(); ++i)
            QVERIFY(results[i - 1].profit[5] >= results[i].profit[5]);
        QCOMPARE(results.front().sort_column, 5);
        QCOMPARE(today()->item(1, 1)->text().trimmed().toInt(), results.front().strategy);

        const int runs = int(m_window->runs.size());
        const int strategy = results[2].strategy;
        // Grid row 3 is results[2] because of the title row. Handing the cell back runs one test
        // of that strategy with the cell's swing.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, cellCentre(3, 5));
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, cellCentre(3, 5));
        QTRY_COMPARE(int(m_window->runs.size()), runs + 1);
        const Run& run = m_window->runs.last();
        QCOMPARE(run.mode, 0);
        QCOMPARE(run.strategy, strategy);
        QCOMPARE(run.setup.swing_on, quint8(1));
        const double ratio = run.setup.swing_ratio;
        QVERIFY(qAbs(ratio - 0.8) < 1e-9);
        QCOMPARE(find<QScrollBar>("ScrollBarSensitivity")->value(), strategy);

        // Enter on swing off.
        today()->setCurrentCell(1, 3);
        QTest::keyClick(today(), Qt::Key_Return);
        QTRY_COMPARE(int(m_window->runs.size()), runs + 2);
        QCOMPARE(m_window->runs.last().setup.swing_on, quint8(0));
        QCOMPARE(m_window->runs.last().strategy, results[0].strategy);
    }

    // "最佳獲利 １" takes the best swing cell as a double-click would;
    // "還原 Restore" puts back the setup the window opened with.
    void bestButtonsAndRestore()
    {
        DECITION_SETUP user = DECITION_SETUP::defaults();
        user.strategy = 12;
        user.sample_seconds = 30;
        open(10, user);
        const QByteArray opened = bytesOf(m_window->live);
        click("ButtonOptimization");
        QTRY_COMPARE_WITH_TIMEOUT(m_window->batchRuns(), 451, 20000);
        QTRY_COMPARE(m_window->runs.last().mode, 0);
        // When totals exist, the best cell is chosen among columns 3..12 and must be a profit.
        const BEST_CELL best = m_dialog->best().cells[0];
        QVERIFY(best.column >= 3 && best.column <= 12);
        QVERIFY(best.value > 0);
        const int runs = int(m_window->runs.size());
        click("ButtonBestProfit1");
        QTRY_COMPARE(int(m_window->runs.size()), runs + 1);
        const Run& run = m_window->runs.last();
        QCOMPARE(run.strategy, m_dialog->batch().results()[size_t(best.row)].strategy);
        // Its swing is the cell's: the same profit comes back.
        QCOMPARE(QString::asprintf("%.2f", StandInWindow::profitOf(run.setup)), QString::asprintf("%.2f", best.value));
        // The grid's current cell moves to the chosen cell, with the row one lower than best.row
        // because of the title row.
        QCOMPARE(today()->currentRow(), best.row + 1);
        QCOMPARE(today()->currentColumn(), best.column);

        click("ButtonRestoreSetUp");
        QTRY_COMPARE(int(m_window->runs.size()), runs + 2);
        QCOMPARE(m_window->runs.last().strategy, 12);
        // Restore tests the opening strategy 12 again, and live matches the opening setup byte for
        // byte.
        QCOMPARE(bytesOf(m_window->live), opened);
    }

    // The date rule of "開始計算 Start", answered without a modal loop:
    // nothing is asked of the ranking service unless the range passes.
    void historyDatesAreCheckedBeforeAsking_data()
    {
        QTest::addColumn<int>("startDays");
        QTest::addColumn<int>("endDays");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<int>("shownStart");
        QTest::addColumn<int>("shownEnd");
        // A range over one month asks before going on, and 91 days still only asks. At 92 days the
        // range is refused with a notice.
        const QString longRange
            = QStringLiteral("Warning|注意！您所選擇的范圍超過 1 個月，會產生較久的等候時間\r\n\r\n是否繼續?");
        const QString tooLong = QStringLiteral("Warning|注意！您所選擇的范圍超過 3 個月\r\n\r\n請重新選擇日期");
        const QString backwards
            = QStringLiteral("Warning|注意！『起始日』必須小於或是等於『結束日』\r\n\r\n請重新選擇日期");
        QTest::newRow("31 days asked") << -31 << 0 << longRange << QString() << -31 << 0;
        QTest::newRow("91 days asked") << -91 << 0 << longRange << QString() << -91 << 0;
        QTest::newRow("92 days refused") << -92 << 0 << QString() << tooLong << -92 << 0;
        QTest::newRow("start after end") << -3 << -5 << QString() << backwards << -3 << -5;
        // Dates after today become today, then start lies after end.
        QTest::newRow("future end") << -40 << 9 << longRange << QString() << -40 << 0;
        // Future dates are first set to today: a start of +5 becomes today, which lies after the
        // end at -2 and gets the backwards notice.
        QTest::newRow("future start") << 5 << -2 << QString() << backwards << 0 << -2;
    }
    void historyDatesAreCheckedBeforeAsking()
    {
        QFETCH(int, startDays);
        QFETCH(int, endDays);
        QFETCH(QString, question);
        QFETCH(QString, notice);
        QFETCH(int, shownStart);
        QFETCH(int, shownEnd);
        // Chinese texts appear as typed: the locale is Traditional.
        setEditions(parseEditionSwitches({ "vxap", "TAIWAN" }, "zh_TW"));
        open(10, DECITION_SETUP::defaults());
        // Answering the question with Cancel keeps the ranking session closed, so no row here
        // reaches the service.
        m_answers.answer = false; // Cancel
        find<QRadioButton>("RadioButtonUserDefine")->click();
        const QDate today = QDate::currentDate();
        find<QDateEdit>("DateTimePickerStartDate")->setDate(today.addDays(startDays));
        find<QDateEdit>("DateTimePickerEndDate")->setDate(today.addDays(endDays));
        click("ButtonHisSearch");
        // Start switches to the history tab, index 1, before the dates are checked.
        QCOMPARE(find<QTabWidget>("PageControlDataShow")->currentIndex(), 1);
        QCOMPARE(m_answers.questions, question.isEmpty() ? QStringList() : QStringList { question });
        QCOMPARE(m_answers.notices, notice.isEmpty() ? QStringList() : QStringList { notice });
        QVERIFY(!m_dialog->rankingSession().isOpen());
        QCOMPARE(find<QDateEdit>("DateTimePickerStartDate")->date(), today.addDays(shownStart));
        QCOMPARE(find<QDateEdit>("DateTimePickerEndDate")->date(), today.addDays(shownEnd));
    }

    // One month sets 30 days back and one week sets 7 back, both ending today. Only the
    // user-defined choice enables the date edits.
    void periodButtonsSetTheDates()
    {
        open(10, DECITION_SETUP::defaults());
        const QDate today = QDate::currentDate();
        auto* start = find<QDateEdit>("DateTimePickerStartDate");
        auto* end = find<QDateEdit>("DateTimePickerEndDate");
        QVERIFY(!start->isEnabled());
        find<QRadioButton>("RadioButtonOneMonth")->click();
        QCOMPARE(start->date(), today.addDays(-30));
        QCOMPARE(end->date(), today);
        find<QRadioButton>("RadioButtonUserDefine")->click();
        QVERIFY(start->isEnabled() && end->isEnabled());
        find<QRadioButton>("RadioButtonOneWeek")->click();
        QCOMPARE(start->date(), today.addDays(-7));
        QVERIFY(!start->isEnabled());
    }

    // The history ranking end to end: the login names the simulated ranking
    // service, "開始計算 Start" asks it, the replies fill the grid until D0
    // closes the connection; a second Start while it runs is refused, and
    // a double-click hands the best strategy back to the window.
    void historyRankingFromTheRankingService()
    {
        // The ranking service listens alongside the simulated feed, and the spy records each
        // request text it receives.
        setUpService();
        QVERIFY(m_server->listenRanking());
        QSignalSpy asked(m_server->rankingServer(), &sim::SimRankingServer::requestReceived);
        TFormClient* c = start(false, QSize(1200, 800));
        QVERIFY(c);
        const STOCK_NAME stock = record(4);
        show(c, stock, Qt::Key_F5);
        // Waits until the chart holds trades before opening the wizard.
        QTRY_VERIFY_WITH_TIMEOUT(c->transactionPanel()->chart().lastIndex() > 0, 10000);
        c->transactionPanel()->findChild<QToolButton*>(QStringLiteral("SpeedButtonWizard"))->click();
        TFormDecisionSetup* dialog = c->decisionSetupWindow();
        QVERIFY(dialog);
        // The fixture's prompter is used here so the refusal notice of the second Start is
        // recorded.
        dialog->setPrompter(&m_prompter);
        auto* grid = dialog->findChild<QTableWidget*>(QStringLiteral("StringGridHisProfitInfo"));
        auto doubleClick = [grid](int row, int column) {
            const QPoint at = grid->visualRect(grid->model()->index(row, column)).center();
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        };
        // Nothing to hand back yet: the alert dialog says so.
        dialog->findChild<QTabWidget*>(QStringLiteral("PageControlDataShow"))->setCurrentIndex(1);
        doubleClick(1, 2);
        const QByteArray empty = toWire(
            QStringLiteral(" 目前沒有數據可供選擇 \r\n\r\n 請在'策略排名'內選擇計算周期 \r\n\r\n 再點選'開始計算' "));
        TOKBottomDlgShowMsg* alerts = m_main->findChild<MainAlerts*>()->dialog();
        // The alert may already be shown or still be waiting in the queue, so either passes. The
        // queue holds the wire bytes.
        QTRY_VERIFY(alerts->labelText() == fromWire(empty) || alerts->queue().contains(empty));

        auto* search = dialog->findChild<QPushButton*>(QStringLiteral("ButtonHisSearch"));
        dialog->findChild<QRadioButton*>(QStringLiteral("RadioButtonOneWeek"))->click();
        search->click();
        QVERIFY(dialog->rankingSession().isOpen());
        QCOMPARE(search->text(), QStringLiteral("計算中 Waiting..."));
        // A second Start while the session is open asks nothing of the service and gives only the
        // busy notice.
        search->click();
        QCOMPARE(m_prompter.notices, QStringList { QStringLiteral("Warning|後台正在計算中，請稍後...") });

        QTRY_VERIFY_WITH_TIMEOUT(!dialog->rankingSession().isOpen(), 10000);
        QCOMPARE(search->text(), QStringLiteral("開始計算 Start"));
        QStringList texts;
        // Requests named "Live" are set aside, so exactly one ranking request is counted.
        for (const QList<QVariant>& call : asked)
            if (call.first().toByteArray() != "Live")
                texts << QString::fromLatin1(call.first().toByteArray());
        QCOMPARE(texts.size(), 1);
        const QDate today = QDate::currentDate();
        // The expected request carries the market kind, the stock code, the lowest strategy up to
        // 50, the window's sampling seconds and the week's first and last days as yyyyMMdd.
        QCOMPARE(texts.first(),
            QStringLiteral("Udemo,X%1,G%2,S0,s%3,e50,T%4,B%5,E%6,P0,L0,R0")
                .arg(stock.kind)
                .arg(QString::fromLatin1(stock.codeText()))
                .arg(lowestStrategy(stock.kind))
                .arg(c->decisionSetup().sample_seconds)
                .arg(today.addDays(-7).toString(QStringLiteral("yyyyMMdd")),
                    today.toString(QStringLiteral("yyyyMMdd"))));
        // Every strategy has a row, ranked by its summed profit.
        QCOMPARE(grid->rowCount(), 50 - lowestStrategy(stock.kind) + 2);
        QVERIFY(grid->columnCount() > 3);
        QCOMPARE(grid->item(1, 0)->text().trimmed(), QStringLiteral("1"));
        const int best = dialog->historyTable().strategyAt(1);
        QVERIFY(best >= lowestStrategy(stock.kind));
        auto* bar = dialog->findChild<QProgressBar*>(QStringLiteral("ProgressBarTestRun"));
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(dialog->findChild<QLabel*>(QStringLiteral("LabelHisProfitPercent"))
                    ->text()
                    .contains(QString::number(dialog->historyTable().winRate())));

        // The double-click on the first ranked row hands its strategy to the window, which then
        // tests it.
        doubleClick(1, 2);
        QTRY_COMPARE(int(c->decisionSetup().strategy), best);
        QTRY_VERIFY(
            dialog->findChild<QLabel*>(QStringLiteral("LabelShowUserProfit"))->text().contains(QString::number(best)));
    }

    // Through the real window: the wizard opens the window on the current
    // stock, a test reports the chart's own summary, and Save keeps the
    // setup that a close (which reloads the stored one) brings back.
    void wizardTestsTheDayAndSavesTheSetup()
    {
        setUpService();
        TFormClient* c = start(false, QSize(1200, 800));
        QVERIFY(c);
        const STOCK_NAME stock = record(4);
        show(c, stock, Qt::Key_F5);
        const sim::SimTradeDay& day = m_server->intraday(stock.kind, stock.subCodeText())->tradeDay();
        C_TRANSACTION_LIST& chart = c->transactionPanel()->chart();
        // Waits until every trade of the simulated day is on the chart, so the test covers the
        // whole day.
        QTRY_COMPARE_WITH_TIMEOUT(chart.lastIndex(), day.count() - 1, 10000);

        c->transactionPanel()->findChild<QToolButton*>(QStringLiteral("SpeedButtonWizard"))->click();
        TFormDecisionSetup* dialog = c->decisionSetupWindow();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        auto* bar = dialog->findChild<QScrollBar*>(QStringLiteral("ScrollBarSensitivity"));
        QCOMPARE(bar->minimum(), lowestStrategy(stock.kind));
        // The lowest strategy trades on the simulated day.
        const int chosen = lowestStrategy(stock.kind);
        bar->setValue(chosen);
        auto* result = dialog->findChild<QLabel*>(QStringLiteral("LabelShowUserProfit"));
        QTRY_VERIFY(result->text().contains(QString::number(chosen)));
        const TestResult own = readTestResult(chart.SignalSummary());
        QCOMPARE(own.strategy, chosen);
        QVERIFY(own.signals > 0);
        QVERIFY(result->text().contains(QString::asprintf("%.3f", own.profit)));
        QVERIFY(result->text().contains(QString::asprintf("%.0f", own.signals)));

        // OK stores the setup under the window number and the current stock.
        dialog->findChild<QPushButton*>(QStringLiteral("ButtonOK"))->click();
        QTRY_COMPARE(int(loadDecisionSetup(c->WindowNumber(), c->currentStock()).strategy), chosen);
        // An unsaved change is dropped when the window closes.
        bar->setValue(40);
        QCOMPARE(int(c->decisionSetup().strategy), 40);
        dialog->close();
        QTRY_COMPARE(int(c->decisionSetup().strategy), chosen);
        QTRY_COMPARE(int(chart.decisionSetup().strategy), chosen);

        // Open on another stock: the window follows it with that stock's setup.
        c->transactionPanel()->findChild<QToolButton*>(QStringLiteral("SpeedButtonWizard"))->click();
        QTRY_VERIFY(dialog->isVisible());
        const STOCK_NAME other = record(5);
        // When the window switches to another stock, the still-open dialog follows it. Nothing is
        // stored for that stock, so the defaults show.
        show(c, other, Qt::Key_F5);
        QTRY_VERIFY(dialog->windowTitle().startsWith(QString::fromLatin1(other.subCodeText())));
        QVERIFY(dialog->isVisible());
        QCOMPARE(int(c->decisionSetup().strategy), int(DECITION_SETUP::defaults().strategy));
        QCOMPARE(bar->value(), int(DECITION_SETUP::defaults().strategy));
    }
};

QTEST_MAIN(tst_DecisionSetup)
#include "tst_decisionsetup.moc"
