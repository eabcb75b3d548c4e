// The buttons of the analysis window's ToolBarFunc other than the chart
// switches, clicked as the user clicks them in a window logged in to the
// simulated service: the name list's buttons and list sources, the dialogs
// they open in the main window, the common effects, the decision help, the
// help page and the slide of the small trend chart.

#include "analysis/ui/FuncButtons.h"
#include "analysis/ui/FuncToolBar.h"
#include "analysis/ui/StringGridStockName.h"
#include "analysis/ui/TFormClient.h"
#include "analysis/ui/WeightIndexPanel.h"
#include "feed/core/StockNameTable.h"
#include "foundation/C_REGISTER.h"
#include "foundation/EditionText.h"
#include "platform/AppMessage.h"
#include "platform/Fonts.h"
#include "support/AnalysisWindowFixture.h"

#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace vxap;

namespace {

// Counts the messages of one number that reach the main window.
class MessageCounter : public QObject {
public:
    MessageCounter(QObject* target, int number)
        : m_number(number)
    {
        target->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == AppMessage::eventType() && static_cast<AppMessage*>(event)->number() == m_number)
            ++count;
        return QObject::eventFilter(watched, event);
    }

private:
    int m_number;
};

QToolButton* button(TFormClient* c, const char* name)
{
    return c->funcToolBar()->findChild<QToolButton*>(QLatin1String(name));
}

QAction* menuItem(TFormClient* c, const char* name)
{
    return c->funcToolBar()->findChild<QAction*>(QLatin1String(name));
}

} // namespace

class tst_FuncButtons : public QObject, protected test::AnalysisWindowFixture {
    Q_OBJECT

    // A logged-in window whose questions the fixture's prompter answers
    // and whose dialogs are only recorded.
    TFormClient* startWindow()
    {
        TFormClient* c = start();
        if (c) {
            c->funcButtons()->setPrompter(&m_prompter);
            m_main->forward = false;
        }
        return c;
    }

private Q_SLOTS:
    void initTestCase() { installFontSubstitutions(); }
    void init() { setUpService(); }
    void cleanup() { tearDown(); }

    // ToolBarFunc carries the name list's and the other buttons once each.
    void everyButtonStandsOnTheStrip()
    {
        TFormClient* c = startWindow();
        QVERIFY(c);
        for (const char* name : { "ToolButtonNameList", "ToolButtonAddUserStock", "ToolButtonUserStock",
                 "ToolButtonAllStock", "ToolButtonHFUD", "ToolButtonEnergyPlue", "ToolButtonEnergyMinus",
                 "ToolButtonCommonSelStock", "ToolButtonCashRate", "ToolButtonForeignWeightIndex",
                 "ToolButtonNobleMetal", "ToolButtonSerchStock", "ToolButtonWarningStockSetup", "ToolButtonExternalApp",
                 "ToolButtonCommonEffect", "SpeedButton_K_Help", "SpeedButton_MinK_Help", "ToolButtonHelp" }) {
            QCOMPARE(c->findChildren<QToolButton*>(QLatin1String(name)).size(), 1);
        }
        // The saved decision table is the day chart's one command.
        QCOMPARE(c->findChildren<QAction*>(QStringLiteral("SpeedButtonSaveProfit")).size(), 1);
        QVERIFY(c->funcToolBar()->row(1)->actions().contains(
            c->findChild<QAction*>(QStringLiteral("SpeedButtonSaveProfit"))));
    }

    // ToolButtonNameList hides the list (the tabs take the width) and shows
    // it again; the hint follows once 1034 ran.
    void nameListButtonHidesAndShowsTheList()
    {
        TFormClient* c = startWindow();
        QVERIFY(c);
        QWidget* list = c->findChild<QWidget*>(QStringLiteral("PanelStockName"));
        QToolButton* b = button(c, "ToolButtonNameList");
        QVERIFY(list->isVisible());
        const int tabsWidth = c->pageControl()->width();
        b->click();
        QVERIFY(!list->isVisible());
        QTRY_VERIFY(c->pageControl()->width() > tabsWidth);
        QTRY_COMPARE(b->toolTip(), QStringLiteral("顯示股名表列"));
        b->click();
        QVERIFY(list->isVisible());
        QTRY_COMPARE(b->toolTip(), QStringLiteral("隱藏股名表列"));
    }

    // A list source marks its button alone; a source without records keeps
    // the list and the mark, and tells why.
    void sourceButtonsTakeTheListAndMarkTheirButton()
    {
        TFormClient* c = startWindow();
        QVERIFY(c);
        QTRY_VERIFY(c->funcButtons()->markedSource() == button(c, "ToolButtonUserStock"));
        QToolButton* all = button(c, "ToolButtonAllStock");
        all->click();
        QCOMPARE(c->listRecords().size(), m_main->stockTable().records().size());
        QCOMPARE(c->funcButtons()->markedSource(), all);
        QVERIFY(all->isChecked());
        QVERIFY(!button(c, "ToolButtonUserStock")->isChecked());
        // The service sent no real-time energy list: the list stays.
        const std::size_t before = c->listRecords().size();
        menuItem(c, "MenuEnergyMinusReal30")->trigger();
        QCOMPARE(c->listRecords().size(), before);
        QCOMPARE(c->funcButtons()->markedSource(), all);
        QVERIFY(!button(c, "ToolButtonEnergyMinus")->isChecked());
        // A foreign category marks its button, records or not.
        button(c, "ToolButtonNobleMetal")->click();
        QCOMPARE(c->funcButtons()->markedSource(), button(c, "ToolButtonNobleMetal"));
        QVERIFY(!all->isChecked());
        // A new list shows a hidden name list, except on the quote tab.
        QVERIFY(c->HandleKey(Qt::Key_F5));
        button(c, "ToolButtonNameList")->click();
        all->click();
        QVERIFY(c->findChild<QWidget*>(QStringLiteral("PanelStockName"))->isVisible());
    }

    // ToolButtonAddUserStock and its menu twin: the chooser for the window's
    // stock, or the note that there is none.
    void addUserStockNeedsAStock_data()
    {
        QTest::addColumn<QByteArray>("control");
        QTest::addColumn<bool>("withStock");
        QTest::newRow("button, stock") << QByteArray("ToolButtonAddUserStock") << true;
        QTest::newRow("button, none") << QByteArray("ToolButtonAddUserStock") << false;
        QTest::newRow("common effect, stock") << QByteArray("MenuCommonEffectAddStock") << true;
        QTest::newRow("common effect, none") << QByteArray("MenuCommonEffectAddStock") << false;
    }
    void addUserStockNeedsAStock()
    {
        QFETCH(QByteArray, control);
        QFETCH(bool, withStock);
        TFormClient* c = startWindow();
        QVERIFY(c);
        if (withStock)
            show(c, record(3), Qt::Key_F5);
        else
            c->setCurrentStock(STOCK_NAME {});
        if (QToolButton* b = button(c, control.constData()))
            b->click();
        else
            menuItem(c, control.constData())->trigger();
        if (withStock) {
            QCOMPARE(m_main->userListAdds, QByteArrayList { record(3).codeText() + ",0" });
            QVERIFY(m_prompter.notices.isEmpty());
        } else {
            QVERIFY(m_main->userListAdds.isEmpty());
            QCOMPARE(m_prompter.notices,
                QStringList { QStringLiteral("--- 訊息 ---|您尚未選擇可用股名,請在股名表列內選擇") });
        }
    }

    // The warning question: Yes hands the stock to the warning list, No
    // opens the warning page alone; without a stock nothing is asked.
    void warningButtonAsksBeforeAddingTheStock_data()
    {
        QTest::addColumn<QByteArray>("control");
        QTest::addColumn<bool>("answer");
        QTest::newRow("button, yes") << QByteArray("ToolButtonWarningStockSetup") << true;
        QTest::newRow("button, no") << QByteArray("ToolButtonWarningStockSetup") << false;
        QTest::newRow("common effect, yes") << QByteArray("MenuCommonEffectAddWarning") << true;
    }
    void warningButtonAsksBeforeAddingTheStock()
    {
        QFETCH(QByteArray, control);
        QFETCH(bool, answer);
        TFormClient* c = startWindow();
        QVERIFY(c);
        const STOCK_NAME stock = record(5);
        show(c, stock, Qt::Key_F5);
        m_prompter.answer = answer;
        if (QToolButton* b = button(c, control.constData()))
            b->click();
        else
            menuItem(c, control.constData())->trigger();
        const QString question = QStringLiteral("--- 訊息 ---|是否要將 %1 %2 加入至警示股表列？")
                                     .arg(QString::fromLatin1(stock.codeText()), fromWire(stock.nameText()));
        QCOMPARE(m_prompter.questions, QStringList { question });
        QCOMPARE(m_main->warningSetups.size(), 1);
        QCOMPARE(m_main->warningSetups.first(), answer ? std::optional(stock.codeText()) : std::nullopt);

        c->setCurrentStock(STOCK_NAME {});
        button(c, "ToolButtonWarningStockSetup")->click();
        QCOMPARE(m_prompter.questions.size(), 1);
        QCOMPARE(m_main->warningSetups.size(), 2);
        QVERIFY(!m_main->warningSetups.last().has_value());
    }

    // The screening menu opens the dialog with its condition set; the
    // external programs button opens their dialog.
    void dialogButtonsOpenTheirDialogs()
    {
        TFormClient* c = startWindow();
        QVERIFY(c);
        for (int slot : { 0, 4, 9 })
            menuItem(c, QByteArray("MenuSerchFunc" + QByteArray::number(slot + 1)).constData())->trigger();
        QCOMPARE(m_main->screeningSlots, (QList<int> { 0, 4, 9 }));
        button(c, "ToolButtonExternalApp")->click();
        QCOMPARE(m_main->externalAppsOpened, 1);
        // Special pick 2 is screening condition 1, while its button is there.
        menuItem(c, "MenuCommonEffectSelSp2")->trigger();
        QCOMPARE(m_main->screeningSlots.size(), 4);
        QCOMPARE(m_main->screeningSlots.last(), 0);
        for (QAction* placed : c->funcToolBar()->row(1)->actions()) {
            if (c->funcToolBar()->row(1)->widgetForAction(placed) == button(c, "ToolButtonSerchStock"))
                placed->setVisible(false);
        }
        menuItem(c, "MenuCommonEffectSelSp2")->trigger();
        QCOMPARE(m_main->screeningSlots.size(), 4);
    }

    // ToolButtonCommonStockList stands while the service's common lists
    // exist (1059) and shows their window.
    void commonStockListButtonFollowsTheServiceLists()
    {
        TFormClient* c = startWindow();
        QVERIFY(c);
        QToolButton* b = button(c, "ToolButtonCommonStockList");
        QVERIFY(b->isHidden());
        m_main->commonLists = 2;
        sendAppMessage(c, msg::kConnectionLost);
        QTRY_VERIFY(!b->isHidden());
        b->click();
        QCOMPARE(m_main->commonListsShown, 1);
        m_main->commonLists = 0;
        sendAppMessage(c, msg::kConnectionLost);
        QTRY_VERIFY(b->isHidden());
    }

    // The decision help buttons post 1532 to the main window once a click.
    void helpButtonsPostTheNoticeOnce_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("day") << QByteArray("SpeedButton_K_Help");
        QTest::newRow("minute") << QByteArray("SpeedButton_MinK_Help");
    }
    void helpButtonsPostTheNoticeOnce()
    {
        QFETCH(QByteArray, name);
        TFormClient* c = startWindow();
        QVERIFY(c);
        MessageCounter notices(m_main.get(), msg::kShowNotice);
        button(c, name.constData())->click();
        QTRY_COMPARE(notices.count, 1);
        QTest::qWait(50); // a second, queued copy would have arrived by now
        QCOMPARE(notices.count, 1);
    }

    // The middle-term picks: the note first, then the condition request
    // reaches the service with the pick's number.
    void middlePicksAskTheService_data()
    {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("first") << QByteArray("MenuCommonEffectSelMiddle1") << QByteArray("1001;");
        QTest::newRow("second") << QByteArray("MenuCommonEffectSelMiddle2") << QByteArray("1002;");
    }
    void middlePicksAskTheService()
    {
        QFETCH(QByteArray, item);
        QFETCH(QByteArray, body);
        TFormClient* c = startWindow();
        QVERIFY(c);
        menuItem(c, item.constData())->trigger();
        QCOMPARE(m_prompter.notices,
            QStringList { QStringLiteral("注意|請按確定後，您所選的項目將會送到遠端計算，稍後才會取得結果。") });
        QTRY_COMPARE(requests(254).size(), 1);
        QCOMPARE(requests(254).first().body, body);
    }

    // ToolButtonHelp shows for a known help address and opens only a web
    // address on the desktop.
    void helpPageOpensOnlyWebAddresses_data()
    {
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << QByteArray("https://help.example/common") << true << true;
        QTest::newRow("http") << QByteArray("http://help.example/c") << true << true;
        QTest::newRow("local file") << QByteArray("file:///etc/passwd") << true << false;
        QTest::newRow("program") << QByteArray("cmd.exe /c calc") << true << false;
        QTest::newRow("too short") << QByteArray("http://a.b") << false << false;
    }
    void helpPageOpensOnlyWebAddresses()
    {
        QFETCH(QByteArray, address);
        QFETCH(bool, shown);
        QFETCH(bool, opened);
        m_server->setAccountConfiguration({ "3;RB_HELPCOMMON " + address + ";" });
        TFormClient* c = startWindow();
        QVERIFY(c);
        QList<QUrl> urls;
        c->funcButtons()->setUrlOpener([&urls](const QUrl& url) {
            urls << url;
            return true;
        });
        QTRY_COMPARE(m_main->serviceAddresses().helpCommon, address);
        sendAppMessage(c, msg::kStockNamesReady);
        QToolButton* help = button(c, "ToolButtonHelp");
        QTRY_COMPARE(!help->isHidden(), shown);
        help->click();
        QCOMPARE(urls, opened ? QList<QUrl> { QUrl(QString::fromLatin1(address)) } : QList<QUrl> {});
    }

    // SpeedButtonSmallTickStop slides the small trend out of view, the panel
    // shrinks to the button; a second click brings it back at its height.
    // The window keeps the state for its settings.
    void smallTrendSlidesOutAndBack()
    {
        TFormClient* c = startWindow();
        QVERIFY(c);
        WeightIndexPanel* panel = c->weightPanel();
        QToolButton* stop = panel->stopButton();
        QWidget* chart = c->findChild<QWidget*>(QStringLiteral("ImageWeightIndex"));
        QCOMPARE(stop->toolTip(), QStringLiteral("關閉-小型走勢圖"));
        QTRY_COMPARE(panel->height(), c->height() * 186 / 600);
        const int width = panel->width();
        stop->click();
        QVERIFY(panel->sliding());
        QTRY_VERIFY(!panel->sliding());
        QCOMPARE(panel->offset(), width);
        QVERIFY(chart->isHidden());
        QCOMPARE(panel->height(), stop->height());
        QCOMPARE(stop->toolTip(), QStringLiteral("開啟-小型走勢圖"));
        QVERIFY(!c->windowSettings().showSmallTick);
        stop->click();
        QVERIFY(panel->sliding());
        QVERIFY(!chart->isHidden());
        QTRY_VERIFY(!panel->sliding());
        QCOMPARE(panel->offset(), 0);
        QCOMPARE(chart->x(), 0);
        QCOMPARE(panel->height(), c->height() * 186 / 600);
        QCOMPARE(stop->toolTip(), QStringLiteral("關閉-小型走勢圖"));
        QVERIFY(c->windowSettings().showSmallTick);
    }

    // Each step moves by a twentieth of the distance so far plus a pixel,
    // and stops at the ends.
    void slideStepsGrowWithTheDistance_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("hiding");
        QTest::addColumn<int>("next");
        QTest::newRow("hide, start") << 0 << true << 1;
        QTest::newRow("hide, 40") << 40 << true << 43;
        QTest::newRow("hide, end") << 199 << true << 200;
        QTest::newRow("show, 200") << 200 << false << 189;
        QTest::newRow("show, 5") << 5 << false << 4;
        QTest::newRow("show, end") << 0 << false << 0;
    }
    void slideStepsGrowWithTheDistance()
    {
        QFETCH(int, offset);
        QFETCH(bool, hiding);
        QFETCH(int, next);
        QCOMPARE(WeightIndexPanel::nextOffset(offset, hiding, 200), next);
    }

    // A stored "ShowSmallTick" "0" opens the window with the trend put away.
    void storedSwitchStartsWithTheTrendPutAway()
    {
        WriteSetting(QStringLiteral("W0"), "ShowSmallTick", "0");
        TFormClient* c = startWindow();
        QVERIFY(c);
        QTRY_VERIFY(!c->weightPanel()->chartShown());
        QVERIFY(!c->weightPanel()->sliding());
        QCOMPARE(c->weightPanel()->height(), c->weightPanel()->stopButton()->height());
    }

    // The minute tabs carry their periods; a period button renames its tab.
    void minuteTabCaptionsCarryThePeriod()
    {
        TFormClient* c = startWindow();
        QVERIFY(c);
        QTabWidget* tabs = c->pageControl();
        QCOMPARE(tabs->tabText(1), QStringLiteral("10分線-F3"));
        QCOMPARE(tabs->tabText(2), QStringLiteral("20分線-F4"));
        show(c, record(2), Qt::Key_F3);
        c->findChild<QToolButton*>(QStringLiteral("ToolButtonMinK5m"))->click();
        QCOMPARE(tabs->tabText(1), QStringLiteral(" 5分線-F3"));
    }
};

QTEST_MAIN(tst_FuncButtons)
#include "tst_funcbuttons.moc"
