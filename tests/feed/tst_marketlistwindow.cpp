// The market lists in the main window against the simulated service: every
// list the service sends after the login arrives in its dialog cell by cell
// (compared with the same payloads parsed on their own), the screening
// results ask their question, the menu items ask for their list and show
// its dialog, and the saved lists are replayed offline into the same
// dialogs.

#include "feed/core/FeedConnection.h"
#include "feed/core/FeedSession.h"
#include "feed/core/MarketListRoutes.h"
#include "feed/core/MarketLists.h"
#include "feed/core/MessageDispatcher.h"
#include "feed/core/StockNameTable.h"
#include "feed/ui/MainMarketLists.h"
#include "feed/ui/MainMenu.h"
#include "feed/ui/TFormMainAP.h"
#include "feed/ui/TOKBottomDlgBSInfo.h"
#include "feed/ui/TOKBottomDlgEnergy.h"
#include "foundation/C_REGISTER.h"
#include "foundation/Edition.h"
#include "foundation/EditionText.h"
#include "foundation/FrameTypes.h"
#include "foundation/ServiceConstants.h"
#include "platform/AppMessage.h"
#include "platform/Fonts.h"
#include "platform/widgets/CredentialStore.h"
#include "sim/SimServer.h"
#include "support/FakePrompter.h"
#include "support/SettingsFolder.h"
#include "support/WireBytes.h"

#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QScreen>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <functional>
#include <memory>

using namespace vxap;
using namespace vxap::sim;

namespace {
// A grid as shown: the header labels, then each row's cells.
QStringList gridText(const QTableWidget* grid)
{
    // Collects the first columnCount entries as header labels, with an empty string where a column
    // has no header item. Each row then adds one entry, with its cells joined by '|' and an empty
    // string for a missing item. For example, 3 columns and 2 rows give 5 entries, and callers
    // skip the header part with mid(columnCount).
    QStringList text;
    for (int c = 0; c < grid->columnCount(); ++c)
        text << (grid->horizontalHeaderItem(c) ? grid->horizontalHeaderItem(c)->text() : QString());
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < grid->columnCount(); ++c)
            row << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
        text << row.join('|');
    }
    return text;
}

// Every dialog of the window: caption and grids.
QList<QStringList> dialogsText(const MainMarketLists& lists)
{
    // Builds one entry per dialog: the list dialogs in index order, then the info dialogs. A list
    // dialog contributes its title, then its top grid's text, then its minus grid's text. The
    // online run and the offline replay are compared through this exact layout.
    QList<QStringList> out;
    for (int i = 0; i < MarketLists::kListDialogCount; ++i) {
        const TOKBottomDlgEnergy* d = lists.listDialog(i);
        out << (QStringList { d->windowTitle() } + gridText(d->topGrid()) + gridText(d->minusGrid()));
    }
    for (int i = 0; i < MarketLists::kInfoDialogCount; ++i) {
        const TOKBottomDlgBSInfo* d = lists.infoDialog(i);
        out << (QStringList { d->windowTitle() } + gridText(d->grid()));
    }
    return out;
}

// An analysis window that only records the numbers of the messages it gets.
class MessageRecorder : public QWidget {
public:
    // Holds the message numbers in the order they arrive; the screening test clears it before each
    // step.
    QList<int> numbers;
    bool event(QEvent* e) override
    {
        // Any event other than an AppMessage goes to QWidget::event so the widget still behaves
        // normally. AppMessage events are recorded and consumed by returning true.
        if (e->type() != AppMessage::eventType())
            return QWidget::event(e);
        numbers << static_cast<AppMessage*>(e)->number();
        return true;
    }
};

// Calls back on one event type of the watched object.
class EventCallback : public QObject {
public:
    // The callback is parented to the watched object, so it is destroyed together with that object
    // and needs no separate delete.
    EventCallback(QObject* parent, QEvent::Type type, std::function<void()> call)
        : QObject(parent)
        , m_type(type)
        , m_call(std::move(call))
    {
    }
    // Returns false, so the event still reaches the watched object; the filter only observes it.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == m_type)
            m_call();
        return false;
    }

private:
    // The one event type that triggers the call; every other type passes by untouched.
    QEvent::Type m_type;
    std::function<void()> m_call;
};

// The columns whose title or cells the grid cuts short.
QStringList cutColumns(const QTableWidget* grid)
{
    // A column counts as cut when its width is below the larger of the content hint and the header
    // hint. For example, width 60, cell hint 72 and header hint 50 give "c (60 < 72)".
    QStringList cut;
    // Going through the QAbstractItemView base makes sizeHintForColumn callable here, since
    // QTableView declares its override protected. Virtual dispatch still reaches the table's own
    // hint.
    const QAbstractItemView* view = grid;
    for (int c = 0; c < grid->columnCount(); ++c) {
        const int needed = std::max(view->sizeHintForColumn(c), grid->horizontalHeader()->sectionSizeHint(c));
        if (grid->columnWidth(c) < needed)
            cut << QStringLiteral("%1 (%2 < %3)").arg(c).arg(grid->columnWidth(c)).arg(needed);
    }
    return cut;
}

// Formats the model's rows the way gridText formats a grid's rows, with cells passed through
// fromWire and joined by '|', so the two lists can be compared directly. value(c) yields an empty
// cell for a row shorter than columnCount.
QStringList modelRows(const MarketListModel& list, MarketListModel::Grid grid)
{
    QStringList rows;
    for (const MarketListRow& row : list.rows(grid)) {
        QStringList cells;
        for (int c = 0; c < list.columnCount(); ++c)
            cells << fromWire(row.cells.value(c));
        rows << cells.join('|');
    }
    return rows;
}
} // namespace

// Each test gets a fresh settings folder and prompter from init. m_credentials is not reset there,
// so it persists across the test functions.
class tst_MarketListWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SettingsFolder> m_dir;
    // Records every question and notice the window raises and answers questions with its answer
    // field, so no real message box appears.
    test::FakePrompter m_prompter;
    MemoryCredentialStore m_credentials;

    // Builds the main window with the fake prompter and the in-memory credential store, then shows
    // it. Passing std::nullopt as the target leaves no fixed server, which the offline replay
    // relies on.
    std::unique_ptr<TFormMainAP> start(const AutoLogin& login, std::optional<ServerTarget> target)
    {
        MainWindowOptions options;
        options.prompter = &m_prompter;
        options.credentials = &m_credentials;
        options.autoLogin = login;
        options.fixedTarget = std::move(target);
        auto window = std::make_unique<TFormMainAP>(options);
        window->showAsStored();
        return window;
    }
    // Login used by every online test against the simulated server.
    static AutoLogin demo()
    {
        AutoLogin in;
        in.account = QStringLiteral("demo");
        in.password = QStringLiteral("demo1234");
        return in;
    }
    // Login that skips the server entirely, so the window works from saved data.
    static AutoLogin offline()
    {
        AutoLogin in;
        in.offline = true;
        return in;
    }
    // A market of 100 stocks that stands still.
    static void standingMarket(SimServer& server, SimEdition edition)
    {
        // A live rate of 0 keeps prices fixed, so lists and grids stay as sent while the test
        // inspects them.
        server.setEdition(edition);
        SimStockTableSettings stocks;
        stocks.format = SimStockFormat::Paged237;
        stocks.count = 100;
        server.setStockTable(stocks);
        server.setLiveRate(0);
    }
    // The codes of the requests the server received.
    static QList<int> codes(const QSignalSpy& requests)
    {
        // Takes the request code from the third argument of each requestReceived emission.
        QList<int> out;
        for (const QList<QVariant>& r : requests)
            out << r.at(2).toInt();
        return out;
    }

private Q_SLOTS:
    // Runs once, before any test function.
    void initTestCase() { installFontSubstitutions(); }
    // A new settings folder keeps the saved list files of one test out of the next. Resetting the
    // prompter clears its recorded questions and notices and its answer.
    void init()
    {
        m_dir = std::make_unique<test::SettingsFolder>();
        m_prompter = test::FakePrompter();
    }
    // Deletes the settings folder after each test function.
    void cleanup() { m_dir.reset(); }

    // Both editions run the same test; the locale also picks the Traditional reading of the
    // expected model when it is zh_TW.
    void listsArriveSavedAndReplayed_data()
    {
        QTest::addColumn<bool>("simplified");
        QTest::addColumn<QString>("locale");
        QTest::newRow("Simplified edition, zh_CN") << true << "zh_CN";
        QTest::newRow("Traditional edition, zh_TW") << false << "zh_TW";
    }
    void listsArriveSavedAndReplayed()
    {
        QFETCH(bool, simplified);
        QFETCH(QString, locale);
        // The "TAIWAN" switch selects the Traditional edition; without it the edition is
        // Simplified.
        setEditions(
            parseEditionSwitches(simplified ? QStringList { "vxap" } : QStringList { "vxap", "TAIWAN" }, locale));
        // Written before any window exists; the .dat files checked after the online session are
        // the saved lists.
        WriteSetting(QString(), "SaveInfo", "1");
        SimServer server;
        server.setEdition(simplified ? SimEdition::Simplified : SimEdition::Traditional);
        SimStockTableSettings stocks;
        stocks.format = SimStockFormat::Paged237;
        stocks.count = 300;
        server.setStockTable(stocks);
        server.setLiveRate(0); // the lists stay as sent
        server.setMarketLists(true, SimServer::kDefaultListIntervalMs, true);
        QVERIFY(server.listen());
        // Created before the window connects, so the first batch of lists is counted.
        QSignalSpy sent(&server, &SimServer::marketListsSent);

        // Filled inside the online block and compared with the offline replay after the online
        // window is gone.
        QList<QStringList> shown;
        {
            // The window lives only inside this block, so it is destroyed, and its files written,
            // before the replay window starts.
            auto online = start(demo(), ServerTarget { "127.0.0.1", server.port() });
            QTRY_VERIFY_WITH_TIMEOUT(online->stockTableReady(), 15000);
            // Exactly one batch of lists has been sent by the time the stock table is ready.
            QCOMPARE(sent.size(), 1);
            const MainMarketLists& lists = *online->marketListDialogs();
            // The categorised lists come last.
            QTRY_VERIFY(!lists.lists().categorised().list(19).records.empty());

            // The same payloads parsed on their own.
            MarketLists expected(simplified, locale != "zh_TW");
            // The expected model gets the same preparation before any payload, so its screening
            // dialog can be compared too.
            expected.prepareScreeningList();
            // A local dispatcher with no parent; it only feeds the expected model below.
            MessageDispatcher dispatcher(nullptr);
            // Routes the list frame types into expected, resolving stocks through the online
            // window's own table so both sides see the same names.
            routeMarketLists(dispatcher, expected, online->stockTable(), {});
            // Replays every list message the server sent, zlib-packed as on the wire and copied
            // into a buffer of kPayloadCapacity. Only the packed length is passed as the frame
            // size.
            for (const SimMessage& m : server.marketListMessages(true)) {
                const QByteArray packed = test::zlibPayload(m.payload);
                QByteArray buffer = test::dispatchBuffer(packed, kPayloadCapacity);
                dispatcher.dispatchFrame(m.type, buffer.data(), int(packed.size()));
            }
            for (int i = 0; i < MarketLists::kListDialogCount; ++i) {
                const MarketListModel& model = expected.listDialog(i);
                const TOKBottomDlgEnergy* dialog = lists.listDialog(i);
                QVERIFY2(model.rowCount(MarketListModel::Top) > 0, qPrintable(QString::number(i)));
                QCOMPARE(dialog->windowTitle(), model.caption());
                for (const auto grid : { MarketListModel::Top, MarketListModel::Minus }) {
                    const QTableWidget* table = grid == MarketListModel::Top ? dialog->topGrid() : dialog->minusGrid();
                    // Drops the header entries, then takes just the model's row count, so extra
                    // grid rows are ignored. For example, with 8 columns and 5 model rows this
                    // compares entries 8 to 12.
                    const QStringList rows = gridText(table).mid(table->columnCount(), model.rowCount(grid));
                    QCOMPARE(rows, modelRows(model, grid));
                    for (int c = 0; c < model.columnCount(); ++c)
                        QCOMPARE(table->horizontalHeaderItem(c)->text(), fromWire(model.headerText(c)));
                }
            }
            // Unlike the list grids, an info grid's row count must equal the model's count
            // exactly.
            for (int i = 0; i < MarketLists::kInfoDialogCount; ++i) {
                const StockInfoListModel& model = expected.infoDialog(i);
                const TOKBottomDlgBSInfo* dialog = lists.infoDialog(i);
                QVERIFY2(model.count() > 0, qPrintable(QString::number(i)));
                QCOMPARE(dialog->windowTitle(), model.caption());
                QCOMPARE(dialog->grid()->rowCount(), model.count());
                for (int r = 0; r < model.count(); ++r) {
                    for (int c = 0; c < model.columnCount(); ++c)
                        QCOMPARE(dialog->grid()->item(r, c)->text(), fromWire(model.cells(r).value(c)));
                }
            }
            // Compares stock records by their code text only.
            const auto stockCodes = [](const std::vector<STOCK_NAME>& records) {
                QList<QByteArray> out;
                for (const STOCK_NAME& r : records)
                    out << r.codeText();
                return out;
            };
            // Checks each categorised list for the same codes in order, plus the plus and mark
            // fields.
            for (int i = 0; i < CategorisedStockLists::kListCount; ++i) {
                const CATEGORY_STOCK_LIST& got = lists.lists().categorised().list(i);
                const CATEGORY_STOCK_LIST& want = expected.categorised().list(i);
                QVERIFY(!want.records.empty());
                QCOMPARE(stockCodes(got.records), stockCodes(want.records));
                QCOMPARE(got.plus, want.plus);
                QCOMPARE(got.mark, want.mark);
            }
            QCOMPARE(stockCodes(lists.lists().buyRecords()), stockCodes(expected.buyRecords()));
            QCOMPARE(stockCodes(lists.lists().sellRecords()), stockCodes(expected.sellRecords()));
            // The screening results asked whether to show them.
            QCOMPARE(
                m_prompter.questions, QStringList { expected.screeningCaption() + '|' + expected.screeningQuestion() });
            // Captured before any menu item is triggered, so the replay is compared with the lists
            // exactly as they arrived.
            shown = dialogsText(lists);

            // The menu items ask for their lists and show the dialogs.
            QSignalSpy requests(&server, &SimServer::requestReceived);
            // The dialog field indexes the info dialogs when info is true and the list dialogs
            // otherwise.
            const struct {
                const char* item;
                int code; // -1: nothing asked
                bool info;
                int dialog;
            } items[] = {
                { "MenuRealEnergy", SimServer::kCodeRealEnergy, false, MarketLists::kEnergyReal },
                { "MenuDayPickStock", SimServer::kCodeSelectStock, false, MarketLists::kPickEnd },
                { "MenuRealPickStock", SimServer::kCodeSelectStock, false, MarketLists::kPickReal },
                { "MenuHeadFundus", -1, false, MarketLists::kBottomTop },
                { "MenuBuyList", SimServer::kCodeBuySell, true, MarketLists::kBuyList },
                { "MenuMoneyList", SimServer::kCodeGainMoney, true, MarketLists::kGainMoney },
                { "MenuPercentList", SimServer::kCodeGainPercent, true, MarketLists::kGainPercent },
            };
            for (const auto& item : items) {
                QAction* action = online->mainMenu()->action(QLatin1String(item.item));
                // Items hidden in this edition are skipped, so each edition checks only its own
                // items.
                if (!action->isVisible())
                    continue; // not in this edition
                QVERIFY2(action->isEnabled(), item.item);
                // Clearing first means the check below finds only the request caused by this
                // trigger.
                requests.clear();
                action->trigger();
                // The two dialog classes differ, so both are viewed as QWidget to check
                // visibility.
                QWidget* dialog = item.info ? static_cast<QWidget*>(lists.infoDialog(item.dialog))
                                            : static_cast<QWidget*>(lists.listDialog(item.dialog));
                QVERIFY2(dialog->isVisible(), item.item);
                // Every title and cell is shown whole.
                if (item.info) {
                    QCOMPARE(cutColumns(lists.infoDialog(item.dialog)->grid()), QStringList());
                } else {
                    QCOMPARE(cutColumns(lists.listDialog(item.dialog)->topGrid()), QStringList());
                    QCOMPARE(cutColumns(lists.listDialog(item.dialog)->minusGrid()), QStringList());
                }
                // Items with code -1 only have to show their dialog.
                if (item.code >= 0)
                    QTRY_VERIFY2(codes(requests).contains(item.code), item.item);
            }
            // The pick lists get their three column headers from the menu.
            QCOMPARE(lists.listDialog(MarketLists::kBottomTop)->topGrid()->columnCount(), 3);
            // The header text follows the edition's script.
            QCOMPARE(lists.listDialog(MarketLists::kBottomTop)->topGrid()->horizontalHeaderItem(1)->text(),
                QString::fromUtf8(simplified ? "代号" : "代號"));
            // Closed while the block is still open; the window itself is destroyed when the block
            // ends.
            online->close();
        }

        // Listed after the online window is gone, so whatever it writes on shutdown is included.
        const QStringList files = QDir(m_dir->workFolder()).entryList(QDir::Files);
        // The Simplified edition prefixes every saved file name with "C_", for example
        // "C_EnergyDay.dat"; the Traditional names have no prefix.
        const QString prefix = simplified ? "C_" : "";
        for (const char* name : { "EnergyDay.dat", "EnergyReal.dat", "BuySellStock.dat", "GainMoney.dat",
                 "GainPercent.dat", "SelectStockEnd.dat", "SelectStockReal.dat", "PickStockFromBS.dat",
                 "PickStockFromUser0.dat", "SerchStock.dat" })
            QVERIFY2(files.contains(prefix + name), qPrintable(files.join(' ')));

        // Cleared so the offline check sees only what the replay asks.
        m_prompter.questions.clear();
        auto replay = start(offline(), std::nullopt);
        // The connection object is found as a child of the window and must switch to offline mode.
        QTRY_VERIFY(replay->findChild<FeedConnection*>()->offlineMode());
        // Either the table becomes ready, or some stocks are loaded, before the saved lists are
        // compared.
        QTRY_VERIFY(replay->stockTableReady() || replay->stockTable().count() > 0);
        // The replayed dialogs must show the same captions, headers and cells as the online ones.
        QCOMPARE(dialogsText(*replay->marketListDialogs()), shown);
        // Offline, the screening results ask nothing.
        QVERIFY(m_prompter.questions.isEmpty());
    }
    // The command line's --trigger: the named menu items run in order,
    // when the stock table is ready after the login; one the user cannot
    // reach (hidden in this edition, disabled, unknown) is skipped with a
    // warning.
    void triggersRunWhenTheTableIsReady()
    {
        setEditions(parseEditionSwitches({ "vxap" }, "zh_CN"));
        SimServer server;
        standingMarket(server, SimEdition::Simplified);
        // Market lists are turned on with the server's default settings for the other arguments.
        server.setMarketLists(true);
        QVERIFY(server.listen());
        QSignalSpy requests(&server, &SimServer::requestReceived);
        MainWindowOptions options;
        options.prompter = &m_prompter;
        options.credentials = &m_credentials;
        options.autoLogin = demo();
        options.fixedTarget = ServerTarget { "127.0.0.1", server.port() };
        // Built on the stack and not shown yet, so the triggers can be queued before the login
        // starts.
        TFormMainAP main(options);
        // Two of the four names are expected to be skipped; the other two must run in the given
        // order.
        main.triggerWhenReady({ "MenuPercentList", "MenuEnergy3Days", "NoSuchItem", "MenuBuyList" });
        const MainMarketLists& lists = *main.marketListDialogs();
        QWidget* percent = lists.infoDialog(MarketLists::kGainPercent);
        QWidget* buy = lists.infoDialog(MarketLists::kBuyList);
        // Whether the table was ready when each dialog was shown.
        QList<bool> readyAtShow;
        // Both dialogs append to the same list, so two entries in total mean one Show event each.
        const auto watch = [&main, &readyAtShow](QWidget* dialog) {
            dialog->installEventFilter(new EventCallback(
                dialog, QEvent::Show, [&main, &readyAtShow] { readyAtShow << main.stockTableReady(); }));
        };
        watch(percent);
        watch(buy);
        // QTest::ignoreMessage must be registered before the warnings are printed, which happens
        // after showAsStored.
        for (const char* skipped : { "MenuEnergy3Days", "NoSuchItem" })
            QTest::ignoreMessage(QtWarningMsg,
                qPrintable(QStringLiteral("--trigger %1 skipped: no such menu item, or it is hidden or disabled")
                               .arg(QLatin1String(skipped))));
        main.showAsStored();
        // The buy list is triggered last, so waiting for it also covers the percent list, which
        // must already be visible.
        QTRY_VERIFY_WITH_TIMEOUT(buy->isVisible(), 15000);
        QVERIFY(percent->isVisible());
        QCOMPARE(readyAtShow, (QList<bool> { true, true }));
        // The skipped item's dialog never opens.
        QVERIFY(!lists.listDialog(MarketLists::kEnergyRatio3Days)->isVisible());
        // Both asked for their lists, in the order given, after the
        // requests of the login.
        QTRY_VERIFY(codes(requests).size() >= 2
            && codes(requests).mid(codes(requests).size() - 2)
                == (QList<int> { SimServer::kCodeGainPercent, SimServer::kCodeBuySell }));
    }

    // Screening results online: with rows the user is asked, and Yes tells
    // the analysis windows (1049); without rows the user is told so.
    void screeningResultsAskOnline()
    {
        // The Traditional edition sets the caption and texts checked below.
        setEditions(parseEditionSwitches({ "vxap", "TAIWAN" }, "zh_TW"));
        SimServer server;
        standingMarket(server, SimEdition::Traditional);
        QVERIFY(server.listen());
        // The first argument of the first clientConnected emission is the client id that
        // sendMessage needs.
        QSignalSpy connected(&server, &SimServer::clientConnected);
        MessageRecorder* window = nullptr;
        MainWindowOptions options;
        options.prompter = &m_prompter;
        options.credentials = &m_credentials;
        options.autoLogin = demo();
        options.fixedTarget = ServerTarget { "127.0.0.1", server.port() };
        // Called when the main window builds its analysis window; the test keeps the pointer and
        // ignores the int argument.
        options.analysisWindowFactory = [&window](AnalysisHost&, int) -> QWidget* {
            window = new MessageRecorder;
            return window;
        };
        TFormMainAP main(options);
        main.showAsStored();
        // The factory call is what the test waits for before sending screening results.
        QTRY_VERIFY_WITH_TIMEOUT(window != nullptr, 15000);
        const int id = connected.first().first().toInt();
        // Three codes taken from the server's own table, so the first two steps resolve to 3 rows.
        const QList<QByteArray> known = server.stockTable().sampleCodes(3);
        const QString caption = QString::fromUtf8("智能選股");
        const QString question = caption + '|' + QString::fromUtf8("已接收到智能選股，是否要立即查看？");

        // answer is the prompter's reply, rows the expected screening row count, questions and
        // notices the expected prompts, and posted the expected number of kScreeningArrived
        // messages.
        struct Step {
            QByteArray payload;
            bool answer;
            int rows;
            QStringList questions;
            QStringList notices;
            int posted;
        };
        // The codes joined by ';' with a trailing ';', for example "A;B;C;".
        const QByteArray three = known.join(';') + ';';
        // Answering Yes posts one message and answering No posts none. Codes that are not in the
        // table give 0 rows and a notice instead of a question.
        const Step steps[] = {
            { three, true, 3, { question }, {}, 1 },
            { three, false, 3, { question }, {}, 0 },
            { "NOSUCH;OTHER;", true, 0, {},
                { caption + '|' + QString::fromUtf8("抱歉，沒有任何股符合您設定的智能選股。") }, 0 },
        };
        for (const Step& step : steps) {
            m_prompter.questions.clear();
            m_prompter.notices.clear();
            // Set before sending, because the question is asked while the message is handled.
            m_prompter.answer = step.answer;
            window->numbers.clear();
            QVERIFY(server.sendMessage(id, frametype::kScreeningResults, step.payload));
            // Waits for whichever prompt the step produces before comparing both lists.
            QTRY_VERIFY(!m_prompter.questions.isEmpty() || !m_prompter.notices.isEmpty());
            QCOMPARE(m_prompter.questions, step.questions);
            QCOMPARE(m_prompter.notices, step.notices);
            // The grid keeps at least one row, so 0 results still show 1 row: qMax(0, 1) is 1.
            QCOMPARE(
                main.marketListDialogs()->infoDialog(MarketLists::kScreening)->grid()->rowCount(), qMax(step.rows, 1));
            // The title carries the result count, for example the caption followed by " [共有 3 ]".
            QCOMPARE(main.marketListDialogs()->infoDialog(MarketLists::kScreening)->windowTitle(),
                QStringLiteral("%1 [共有 %2 ]").arg(caption).arg(step.rows));
            // Retried because the message may reach the recorder after the prompt; only the
            // kScreeningArrived count is compared.
            QTRY_COMPARE(int(window->numbers.count(msg::kScreeningArrived)), step.posted);
        }
    }

    // The row selected in an information dialog is selected again once a
    // new list has it.
    void selectedRowSurvivesNewLists()
    {
        setEditions(parseEditionSwitches({ "vxap", "TAIWAN" }, "zh_TW"));
        SimServer server;
        standingMarket(server, SimEdition::Traditional);
        QVERIFY(server.listen());
        QSignalSpy connected(&server, &SimServer::clientConnected);
        auto main = start(demo(), ServerTarget { "127.0.0.1", server.port() });
        QTRY_VERIFY_WITH_TIMEOUT(main->stockTableReady(), 15000);
        const int id = connected.first().first().toInt();
        // Four codes from the server's table.
        const QList<QByteArray> codes = server.stockTable().sampleCodes(4);
        QByteArray four, one;
        // The four records differ only in their code; one holds just the first record.
        for (const QByteArray& code : codes)
            four += "1," + code + ",N,100,110,90,105;";
        one = "1," + codes.first() + ",N,100,110,90,105;";
        const TOKBottomDlgBSInfo* buy = main->marketListDialogs()->infoDialog(MarketLists::kBuyList);
        QVERIFY(server.sendMessage(id, frametype::kBuySellLists, four));
        QTRY_COMPARE(buy->grid()->rowCount(), 4);
        // Selects the third row, whose code is absent from the one-record list.
        buy->grid()->selectRow(2);

        // The payload references one and four, which outlive the loop.
        const struct {
            const QByteArray& payload;
            int rows;
            int selected; // -1: none
        } lists[] = { { one, 1, -1 }, { four, 4, 2 } };
        // The one-row list drops the selection, yet the following four-row list selects row 2
        // again, so the remembered code outlives a list that lacks it.
        for (const auto& list : lists) {
            QVERIFY(server.sendMessage(id, frametype::kBuySellLists, list.payload));
            QTRY_COMPARE(buy->grid()->rowCount(), list.rows);
            const QList<QTableWidgetItem*> selected = buy->grid()->selectedItems();
            // -1 stands for no selection; otherwise this is the row of the first selected item.
            QCOMPARE(selected.isEmpty() ? -1 : selected.first()->row(), list.selected);
        }
    }

    // MenuCenter: the main window, information dialogs 0 to 3 and list
    // dialogs 0 to 9 centred on the desktop; the others stay.
    void restorePositions()
    {
        setEditions(parseEditionSwitches({ "vxap", "TAIWAN" }, "zh_TW"));
        MainWindowOptions options;
        options.prompter = &m_prompter;
        options.credentials = &m_credentials;
        // No login is started, so no server is needed.
        options.loginAtStart = false;
        TFormMainAP main(options);
        main.showNormal();
        const MainMarketLists& lists = *main.marketListDialogs();
        // Windows the menu item must centre, and windows it must leave where they are.
        QList<QWidget*> centred { &main };
        QList<QWidget*> kept { lists.listDialog(MarketLists::kServerTitled),
            lists.infoDialog(MarketLists::kScreening) };
        // Info dialogs up to and including kGainPercent, and list dialogs below kServerTitled,
        // join the centred set.
        for (int i = 0; i <= MarketLists::kGainPercent; ++i)
            centred << lists.infoDialog(i);
        for (int i = 0; i < MarketLists::kServerTitled; ++i)
            centred << lists.listDialog(i);
        for (QWidget* w : centred + kept) {
            // Each centred window gets a size from its index, so centring is checked at several
            // sizes. Kept windows have index -1 and become 297 by 195.
            w->resize(300 + int(centred.indexOf(w)) * 3, 200 + int(centred.indexOf(w)) * 5);
            w->show();
            // Moved after show so every window starts at (7, 9).
            w->move(7, 9);
        }
        main.mainMenu()->action("MenuCenter")->trigger();
        // Expected positions use the whole screen geometry and integer division. For example, on
        // 1920 by 1080 a 306 by 210 frame goes to (807, 435).
        const QSize desktop = main.screen()->geometry().size();
        for (QWidget* w : centred) {
            const QSize size = w->frameGeometry().size();
            QCOMPARE(w->frameGeometry().topLeft(),
                QPoint((desktop.width() - size.width()) / 2, (desktop.height() - size.height()) / 2));
        }
        // The kept windows must not have moved.
        for (QWidget* w : kept)
            QCOMPARE(w->frameGeometry().topLeft(), QPoint(7, 9));
        // Centring reports a single notice.
        QCOMPARE(m_prompter.notices, QStringList { QString::fromUtf8("說明|所有功能畫面已還原到螢幕中心") });
    }
};

// Builds the test's main function with a QApplication, which the widget tests need.
QTEST_MAIN(tst_MarketListWindow)
#include "tst_marketlistwindow.moc"
