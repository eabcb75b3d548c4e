// The analysis window in the main window, logged in to the simulated
// service: opening windows after the stock table (and the five-window
// limit), the first show on the quote tab, handing over a stock, the
// function keys, going back, and the requests that reach the service.

#include "analysis/core/C_QUOTE.h"
#include "analysis/core/ListSources.h"
#include "analysis/ui/DayChartView.h"
#include "analysis/ui/FuncToolBar.h"
#include "analysis/ui/QuoteGridView.h"
#include "analysis/ui/StringGridStockName.h"
#include "analysis/ui/TFormClient.h"
#include "feed/core/FeedSession.h"
#include "feed/core/MarketLists.h"
#include "feed/core/StockMaster.h"
#include "feed/ui/MainAlerts.h"
#include "feed/ui/MainMenu.h"
#include "feed/ui/TFormCommonList.h"
#include "feed/ui/TFormMainAP.h"
#include "feed/ui/TOKBottomDlgShowMsg.h"
#include "foundation/C_REGISTER.h"
#include "foundation/Edition.h"
#include "foundation/EditionText.h"
#include "platform/AppMessage.h"
#include "platform/Fonts.h"
#include "platform/widgets/CredentialStore.h"
#include "sim/SimDayBars.h"
#include "sim/SimServer.h"
#include "support/FakePrompter.h"
#include "support/SettingsFolder.h"
#include <QFontMetrics>
#include <QSplitter>
#include <QTabBar>
#include <span>

#include <QAction>
#include <QDir>
#include <QFile>

#include <QLabel>
#include <cstring>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

#include <memory>

using namespace vxap;
using namespace vxap::sim;

class tst_ClientWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SettingsFolder> m_dir;
    std::unique_ptr<SimServer> m_server;
    std::unique_ptr<TFormMainAP> m_main;
    test::FakePrompter m_prompter;
    MemoryCredentialStore m_credentials;

    void start(int windowsToRestore = 1)
    {
        WriteSetting(QString(), "ActiveWindows", QString::number(windowsToRestore));
        m_prompter.answer = true; // restore them
        MainWindowOptions options;
        options.prompter = &m_prompter;
        options.fixedTarget = ServerTarget { "127.0.0.1", m_server->port() };
        options.credentials = &m_credentials;
        AutoLogin demo;
        demo.account = "demo";
        demo.password = "demo1234";
        options.autoLogin = demo;
        options.analysisWindowFactory
            = [](AnalysisHost& host, int number) -> QWidget* { return new TFormClient(host, number); };
        m_main = std::make_unique<TFormMainAP>(options);
        m_main->resize(1000, 700);
        m_main->showNormal();
    }
    QList<TFormClient*> clients() const
    {
        QList<TFormClient*> out;
        for (QMdiSubWindow* sub : m_main->findChild<QMdiArea*>(QStringLiteral("MdiArea"))->subWindowList())
            if (auto* c = qobject_cast<TFormClient*>(sub->widget()))
                out << c;
        return out;
    }
    QList<SimRequest> requestsWithCode(int code) const
    {
        QList<SimRequest> found;
        for (int id : m_server->connectionIds())
            for (const SimRequest& r : m_server->requests(id))
                if (r.code == code)
                    found << r;
        return found;
    }

    QList<QByteArray> requestBodies(int code) const
    {
        QList<QByteArray> bodies;
        for (const SimRequest& r : requestsWithCode(code))
            bodies << r.body;
        return bodies;
    }

private Q_SLOTS:
    void initTestCase() { installFontSubstitutions(); }
    void init()
    {
        m_dir = std::make_unique<test::SettingsFolder>();
        // Windows open on the quote tab and stay there; a window opened for
        // the first time (no "ActiveFuncKey") has a test of its own.
        for (int w = 0; w < 5; ++w)
            WriteSetting(QStringLiteral("W%1").arg(w), "ActiveFuncKey", "5");
        setEditions(parseEditionSwitches({ "vxap", "TAIWAN" }, "zh_TW"));
        m_server = std::make_unique<SimServer>();
        m_server->setEdition(SimEdition::Traditional);
        SimStockTableSettings stocks;
        stocks.format = SimStockFormat::Paged237;
        m_server->setStockTable(stocks);
        QVERIFY(m_server->listen());
        m_prompter = test::FakePrompter();
    }
    void cleanup()
    {
        m_main.reset();
        m_server.reset();
        m_dir.reset();
    }

    void rememberedWindowsOpenAfterTheStockTable()
    {
        start(2);
        QTRY_COMPARE_WITH_TIMEOUT(clients().size(), 2, 15000);
        QList<int> numbers;
        for (TFormClient* c : clients())
            numbers << c->WindowNumber();
        std::sort(numbers.begin(), numbers.end());
        QCOMPARE(numbers, (QList<int> { 0, 1 }));
        // They open on their remembered tab, the quotes.
        QTRY_COMPARE(clients().first()->activeTab(), FuncTab::Quote);
        QVERIFY(!m_main->findChild<QLabel*>(QStringLiteral("PanelStart"))->isVisible());
    }

    void quoteTabShowsLiveQuotesForTheVisibleRows()
    {
        WriteSetting(QString(), "WeightIndexClose", "1");
        start(1);
        QTRY_COMPARE_WITH_TIMEOUT(clients().size(), 1, 15000);
        TFormClient* client = clients().first();
        // The user's list first; then the whole table, and the quote page
        // is asked for the rows on screen.
        QTRY_VERIFY(!requestsWithCode(39).isEmpty());
        const int userAsks = int(requestsWithCode(39).size());
        client->selectAllStocks();
        QCOMPARE(client->listRecords().size(), m_main->stockTable().records().size());
        QTRY_VERIFY(requestsWithCode(39).size() > userAsks);
        const QByteArray firstAsk = requestsWithCode(39).last().body;
        QVERIFY(firstAsk.startsWith("0;"));
        QCOMPARE(firstAsk.mid(2), client->quoteEngine()->VisibleCodes());
        // Quotes arrive: the last price of the first row is filled in.
        QTRY_VERIFY_WITH_TIMEOUT(
            client->quoteEngine()->row(0) && !client->quoteEngine()->cellText(1, 1).trimmed().isEmpty(), 10000);
        // Scrolling the grid asks for the new rows.
        const int asked = int(requestsWithCode(39).size());
        client->quoteGrid()->scrollToTopRow(11);
        QTRY_VERIFY(requestsWithCode(39).size() > asked);
        QVERIFY(requestsWithCode(39).last().body != firstAsk);
        QCOMPARE(requestsWithCode(39).last().body.mid(2), client->quoteEngine()->VisibleCodes());
        client->grab().save(QDir::temp().filePath("vxap-quote-tab.png"));
    }

    void spaceSwitchesTheChangeDisplay()
    {
        start(1);
        QTRY_COMPARE_WITH_TIMEOUT(clients().size(), 1, 15000);
        TFormClient* client = clients().first();
        const bool before = C_QUOTE::percentChangeDisplay();
        QTest::keyClick(client, Qt::Key_Space);
        QCOMPARE(C_QUOTE::percentChangeDisplay(), !before);
        QTest::keyClick(client, Qt::Key_Space);
        QCOMPARE(C_QUOTE::percentChangeDisplay(), before);
    }

    // The main window's display switches change every open window: the side
    // of the name list, single click, the prices of the list, the tab headers.
    void displaySwitchesReachTheWindow()
    {
        start(1);
        QTRY_COMPARE_WITH_TIMEOUT(clients().size(), 1, 15000);
        TFormClient* client = clients().first();
        auto* split = client->findChild<QSplitter*>();
        QWidget* listArea = client->findChild<QWidget*>("PanelStockName");
        auto* nameList = client->findChild<StringGridStockName*>();
        auto* tabBar = client->findChild<QTabWidget*>()->tabBar();
        QVERIFY(split && listArea && nameList);
        QTRY_VERIFY(nameList->pricesShown());
        QCOMPARE(split->indexOf(listArea), 0);
        const auto trigger = [this](const char* item) { m_main->mainMenu()->action(item)->trigger(); };

        trigger("MenuStockNameRight");
        QTRY_COMPARE(split->indexOf(listArea), 1);
        trigger("MenuSingleClick");
        QTRY_COMPARE(nameList->toolTip(), StringGridStockName::hintText(true, false));
        // Prices off: the service is told to stop them for this window.
        trigger("MenuStockListShowQuote");
        QTRY_VERIFY(!nameList->pricesShown());
        const auto stopAsked = [this] {
            const QList<SimRequest> packed = requestsWithCode(2);
            return std::any_of(packed.begin(), packed.end(), [](const SimRequest& r) { return r.unpacked == "0;"; });
        };
        QTRY_VERIFY_WITH_TIMEOUT(stopAsked(), 5000);
        trigger("MenuHideFuncBar");
        QTRY_VERIFY(tabBar->isHidden());
        trigger("MenuHideToolsBar");
        QTRY_VERIFY(client->funcToolBar()->isHidden());
        // A window opened while both items are checked starts without them.
        trigger("MenuNew");
        QTRY_COMPARE_WITH_TIMEOUT(clients().size(), 2, 15000);
        TFormClient* second = clients().first() == client ? clients().last() : clients().first();
        QVERIFY(second->funcToolBar()->isHidden());
        QVERIFY(second->findChild<QTabWidget*>()->tabBar()->isHidden());
        trigger("MenuHideFuncBar");
        trigger("MenuHideToolsBar");
        QTRY_VERIFY(!tabBar->isHidden());
        QTRY_VERIFY(!client->funcToolBar()->isHidden());
        QTRY_VERIFY(!second->funcToolBar()->isHidden());
        trigger("MenuStockNameRight");
        QTRY_COMPARE(split->indexOf(listArea), 0);
    }

    // A day payload of 100 KB reaches the chart whole (1027 carries the
    // length in 16 bits of its lParam).
    void payloadsOf64KiBAndMoreArriveWhole()
    {
        start(1);
        QTRY_COMPARE_WITH_TIMEOUT(clients().size(), 1, 15000);
        TFormClient* client = clients().first();
        QTRY_VERIFY_WITH_TIMEOUT(!requestsWithCode(39).isEmpty(), 10000);
        const STOCK_NAME record = m_main->stockTable().records()[4];
        sendAppMessage(client, msg::kShowStockOrFunction, std::intptr_t(&record));
        QVERIFY(client->HandleKey(Qt::Key_F5));
        QTRY_COMPARE_WITH_TIMEOUT(QByteArray(client->dayChart()->chart().stock().code), record.codeText(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(client->dayChart()->chart().count() > 100, 10000);

        QList<SimDayBar> bars;
        SimDayBar bar;
        bar.open = 10.5, bar.high = 11, bar.low = 10, bar.close = 10.75, bar.volume = 1200;
        bar.reference = 10.5, bar.decision = 10.6, bar.navigation = 10.4, bar.signals = "B";
        for (int i = 0; i < 1700; ++i) {
            bar.time = 946684800 + i * 86400;
            bars << bar;
        }
        // The market stands still from here: a live step after the load
        // would move the last bar's close.
        m_server->setLiveRate(0);
        const QByteArray payload = SimDayBars::fullPayload(record.codeText(), 2, bars);
        QVERIFY(payload.size() > 100000);
        QVERIFY(m_server->sendMessage(m_server->connectionIds().first(), 2, payload)); // type 2: code 0
        QTRY_COMPARE_WITH_TIMEOUT(client->dayChart()->chart().count(), 1700, 10000);
        // Every bar arrived, the last one too.
        const DayBar& last = client->dayChart()->chart().bars()[1699];
        QCOMPARE(last.barTime, bars.last().time);
        QCOMPARE(last.close, 10.75);
        QCOMPARE(last.decisionPrice, 10.6);
    }

    // Every request goes out once: the first quote page of a new window, and
    // the next stock of the list with Page Down on a chart tab.
    void eachRequestGoesOutOnce()
    {
        start(1);
        QTRY_COMPARE_WITH_TIMEOUT(clients().size(), 1, 15000);
        TFormClient* client = clients().first();
        QTRY_VERIFY_WITH_TIMEOUT(!requestsWithCode(39).isEmpty(), 10000);
        QTest::qWait(500); // anything sent twice would be out by now
        QCOMPARE(requestBodies(39).size(), 1);

        client->selectAllStocks();
        QVERIFY(client->HandleKey(Qt::Key_F5));
        QTRY_VERIFY_WITH_TIMEOUT(!requestsWithCode(26).isEmpty(), 10000);
        QTest::qWait(300);
        const QList<int> codes { 26, 40, 41 };
        QMap<int, qsizetype> before;
        for (int code : codes)
            before[code] = requestsWithCode(code).size();
        QVERIFY(client->HandleKey(Qt::Key_PageDown));
        QTRY_COMPARE(requestsWithCode(26).size(), before[26] + 1);
        QTest::qWait(300);
        for (int code : codes)
            QVERIFY2(requestsWithCode(code).size() <= before[code] + 1, qPrintable(QString::number(code)));
        QCOMPARE(requestsWithCode(26).size(), before[26] + 1);
    }

    // While the stock table is not loaded (after a new login, until it
    // arrives) a stock's data is not asked for; the table's arrival asks.
    void requestsWaitForAKnownStock()
    {
        start(1);
        QTRY_COMPARE_WITH_TIMEOUT(clients().size(), 1, 15000);
        TFormClient* client = clients().first();
        QTRY_VERIFY_WITH_TIMEOUT(!requestsWithCode(39).isEmpty(), 10000);
        client->selectAllStocks();
        QVERIFY(client->HandleKey(Qt::Key_F7));
        QTRY_VERIFY_WITH_TIMEOUT(!requestsWithCode(38).isEmpty(), 10000);
        const qsizetype ticks = requestsWithCode(38).size();
        const qsizetype trades = requestsWithCode(41).size();

        // As at a new login: the table loaded before no longer counts.
        Q_EMIT m_main->findChild<FeedSession*>()->loginSucceeded();
        QVERIFY(client->HandleKey(Qt::Key_PageDown));
        const QByteArray next = client->currentStock().codeText();
        QVERIFY(!QTest::qWaitFor(
            [&] { return requestsWithCode(38).size() > ticks || requestsWithCode(41).size() > trades; }, 500));

        // The table comes with the next login: now the request goes out, once
        // (on the new connection).
        QSignalSpy again(m_main->findChild<FeedSession*>(), &FeedSession::loginSucceeded);
        m_server->dropAllConnections();
        QVERIFY(again.wait(15000));
        QTRY_COMPARE_WITH_TIMEOUT(requestsWithCode(38).size(), 1, 15000);
        QVERIFY(requestsWithCode(38).last().body.contains(client->currentStock().subCodeText() + ';'));
        QCOMPARE(client->currentStock().codeText(), next);
        QVERIFY(!QTest::qWaitFor([&] { return requestsWithCode(38).size() > 1; }, 500));
    }

    void categoryByGroupTag()
    {
        start(1);
        QTRY_COMPARE_WITH_TIMEOUT(clients().size(), 1, 15000);
        TFormClient* client = clients().first();
        QTRY_VERIFY(!m_main->findChild<FeedSession*>()->groupTable1().isEmpty());
        // Function code "20" opens the first industry group as a list.
        STOCK_NAME function {};
        std::memcpy(function.code + 16, "20", 2);
        sendAppMessage(client, msg::kShowStockOrFunction, std::intptr_t(&function));
        QTRY_VERIFY(!client->listRecords().empty() && client->listRecords().front().groupIndex == 1);
        for (const STOCK_NAME& r : client->listRecords())
            QCOMPARE(int(r.groupIndex), 1);
    }

    // Lists handed over by message: a group code (1062), code entries (1063),
    // the foreign-category function codes of 1524.
    void listsHandedOver()
    {
        start(1);
        QTRY_COMPARE_WITH_TIMEOUT(clients().size(), 1, 15000);
        TFormClient* client = clients().first();
        QTRY_VERIFY(!m_main->findChild<FeedSession*>()->groupTable2().isEmpty());
        const QByteArray group = m_main->findChild<FeedSession*>()->groupTable2().first().code;
        sendAppMessage(client, msg::kGroupCodeClick, std::intptr_t(group.constData()));
        QTRY_VERIFY(!client->listRecords().empty() && client->listRecords().front().group == 1);
        for (const STOCK_NAME& r : client->listRecords())
            QCOMPARE(int(r.group), 1);

        const std::span<const STOCK_NAME> table = m_main->stockTable().records();
        const CodeEntry entries[] = { { table[7].subCodeText(), table[7].kind }, { "no-such", 1 },
            { table[2].subCodeText(), table[2].kind } };
        sendAppMessage(client, msg::kCodeEntryList, std::intptr_t(entries), 3);
        QCOMPARE(client->listRecords().size(), std::size_t(3));
        QCOMPARE(client->listRecords()[0].codeText(), table[7].codeText());
        QVERIFY(client->listRecords()[1].codeText().isEmpty()); // not found: an empty row
        QCOMPARE(client->listRecords()[2].codeText(), table[2].codeText());

        // "61": the foreign indexes (kind 176, market 0 in this edition).
        STOCK_NAME function {};
        std::memcpy(function.code + 16, "61", 2);
        const bool any = std::any_of(
            table.begin(), table.end(), [](const STOCK_NAME& r) { return r.kind == 176 && r.market == 0; });
        sendAppMessage(client, msg::kShowStockOrFunction, std::intptr_t(&function));
        if (any) {
            QTRY_VERIFY(!client->listRecords().empty() && client->listRecords().front().kind == 176);
            for (const STOCK_NAME& r : client->listRecords())
                QCOMPARE(int(r.market), 0);
        }
    }

    // The name list's source menu takes the main window's market lists: a
    // side of a list, a ranking list; an empty one keeps the list and says so.
    void marketListsFromTheSourceMenu()
    {
        m_server->setMarketLists(true);
        start(1);
        QTRY_COMPARE_WITH_TIMEOUT(clients().size(), 1, 15000);
        TFormClient* client = clients().first();
        const MarketLists& lists = m_main->marketLists();
        QTRY_VERIFY(!lists.categorised().list(19).records.empty());
        auto codes = [](const std::vector<STOCK_NAME>& records) {
            QList<QByteArray> out;
            for (const STOCK_NAME& r : records)
                out << r.codeText();
            return out;
        };
        // Picks the item from the source menu the name list opens.
        auto choose = [client](const char* name) {
            bool found = false;
            QTimer::singleShot(0, client, [&found, name] {
                auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                QAction* item = popup ? popup->findChild<QAction*>(QLatin1String(name)) : nullptr;
                found = item != nullptr;
                if (item)
                    item->trigger();
                if (popup)
                    popup->close();
            });
            Q_EMIT client->nameList()->customContextMenuRequested(QPoint(5, 5));
            return found;
        };
        const struct {
            const char* item;
            std::vector<STOCK_NAME> expected;
        } items[] = {
            { "MenuKindBuyStock", lists.buyRecords() },
            { "MenuKindSellStock", lists.sellRecords() },
            { "MenuEnergyMinusReal30", lists.listDialog(MarketLists::kEnergyReal).records(MarketListModel::Minus) },
            { "MenuSelEndPlus", lists.listDialog(MarketLists::kPickEnd).records(MarketListModel::Top) },
            { "MenuKindGainPercent", lists.infoDialog(MarketLists::kGainPercent).records() },
            { "MenuSZ_B_FallEnergy", lists.categorised().list(19).records },
        };
        for (const auto& item : items) {
            QVERIFY(!item.expected.empty());
            QVERIFY2(choose(item.item), item.item);
            QCOMPARE(codes(client->listRecords()), codes(item.expected));
        }
        // No screening results yet: the list stays and the user is told.
        const std::vector<STOCK_NAME> before = client->listRecords();
        QVERIFY(choose("MenuKindSerchStockShow"));
        QCOMPARE(codes(client->listRecords()), codes(before));
        const TOKBottomDlgShowMsg* alerts = m_main->findChild<MainAlerts*>()->dialog();
        const QString empty = QString::fromUtf8("抱歉，目前無此類股資料參考");
        QTRY_VERIFY(alerts->labelText() == empty || alerts->queue().contains(toWire(empty)));
    }

    // The window lays itself out for its size: the font, the list's rows and
    // the heading above them; a click on a chart puts it on the page area.
    void layoutAndPageArea()
    {
        start(1);
        QTRY_COMPARE_WITH_TIMEOUT(clients().size(), 1, 15000);
        TFormClient* client = clients().first();
        m_main->findChild<QMdiArea*>(QStringLiteral("MdiArea"))->subWindowList().first()->resize(900, 620);
        const int expected = (client->width() + client->height()) / 118 + 1;
        QTRY_COMPARE(client->font().pointSize(), expected);
        auto* nameList = client->findChild<StringGridStockName*>();
        QTRY_COMPARE(nameList->rowHeight(), QFontMetrics(nameList->font()).height() + 3);
        auto* heading = client->findChild<QLabel*>("StaticTextStockInfo");
        QVERIFY(heading && heading->isVisible());
        QTRY_COMPARE(heading->text(), StringGridStockName::titleText(nameList->pricesShown(), false));

        QVERIFY(client->HandleKey(Qt::Key_F5));
        QTest::mouseClick(nameList->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!client->pageAreaFlag());
        QTest::mouseClick(client->dayChart(), Qt::LeftButton, {}, QPoint(50, 50));
        QVERIFY(client->pageAreaFlag());
    }

    void dayTabDrawsTheServicesBars()
    {
        start(1);
        QTRY_COMPARE_WITH_TIMEOUT(clients().size(), 1, 15000);
        TFormClient* client = clients().first();
        QTRY_VERIFY(m_main->findChild<FeedSession*>()->loggedIn());
        m_main->findChild<QMdiArea*>(QStringLiteral("MdiArea"))->subWindowList().first()->showMaximized();
        // The window's first show puts it on its stored tab, the quotes,
        // which then asks for its page: only then do the keys below last.
        QTRY_VERIFY_WITH_TIMEOUT(!requestsWithCode(39).isEmpty(), 10000);
        const STOCK_NAME record = m_main->stockTable().records()[4];
        sendAppMessage(client, msg::kShowStockOrFunction, std::intptr_t(&record)); // to the tick tab
        QVERIFY(client->HandleKey(Qt::Key_F5));
        QCOMPARE(client->activeTab(), FuncTab::DayK);
        // The window may have shown another stock's bars first (the first
        // quote update moves a new window to the day tab): wait for ours.
        QTRY_COMPARE_WITH_TIMEOUT(QByteArray(client->dayChart()->chart().stock().code), record.codeText(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(client->dayChart()->chart().count() > 100, 10000);
        QCoreApplication::processEvents();
        const QImage shot = client->dayChart()->image();
        shot.save(QDir::temp().filePath("vxap-day-tab.png"));
        // Candles in the up and down colors of the palette.
        int colored = 0;
        for (int y = 0; y < shot.height(); y += 2)
            for (int x = 0; x < shot.width(); x += 2) {
                const QColor c = shot.pixelColor(x, y);
                if (c.saturation() > 120 && c.value() > 120)
                    ++colored;
            }
        QVERIFY2(colored > 200, qPrintable(QString::number(colored)));

        // The chart's performance table opens in the main window's list
        // window: the heading, then a row per bar, the last one the total.
        auto* saveProfit = client->dayChart()->findChild<QAction*>(QStringLiteral("SpeedButtonSaveProfit"));
        QVERIFY(saveProfit);
        QVERIFY(client->dayChart()->actions().contains(saveProfit));
        saveProfit->trigger();
        TFormCommonList* list = m_main->findChild<TFormCommonList*>();
        QVERIFY(list->isVisible());
        QCOMPARE(list->windowTitle(),
            editions().nonTraditionalLocale() ? QStringLiteral("决策日  绩效表") : QStringLiteral("決策日  績效表"));
        const int bars = client->dayChart()->chart().count();
        QCOMPARE(list->grid()->rowCount(), bars + 1);
        QCOMPARE(list->grid()->columnCount(), 7);
        QCOMPARE(list->grid()->item(1, 0)->text().trimmed(), QStringLiteral("1"));
        QCOMPARE(list->grid()->item(bars, 0)->text().trimmed(), QString::number(bars));
        QCOMPARE(list->grid()->currentRow(), 2);

        // The size arrows zoom as the Up and Down keys do and come back to
        // rest at 50; 1037 puts them back there too.
        KChartSizeControl* size = client->dayChart()->sizeControl();
        QToolButton *zoomIn = nullptr, *zoomOut = nullptr;
        for (QToolButton* b : size->findChildren<QToolButton*>())
            (b->arrowType() == Qt::RightArrow ? zoomIn : zoomOut) = b;
        QVERIFY(zoomIn && zoomOut && size->isVisible());
        const int shown = client->dayChart()->chart().firstVisible();
        zoomIn->click();
        const int zoomed = client->dayChart()->chart().firstVisible();
        QVERIFY(zoomed > shown);
        QCOMPARE(size->position(), KChartSizeControl::kRest);
        QTest::qWait(250); // a Down step comes at least 100 ms after the last key
        zoomOut->click();
        QVERIFY(client->dayChart()->chart().firstVisible() < zoomed);
        QCOMPARE(size->position(), KChartSizeControl::kRest);
        size->setPosition(40);
        sendAppMessage(client, msg::kResetDayKSize, 0);
        QCOMPARE(size->position(), KChartSizeControl::kRest);
    }

    void dayBarsSavedOnlineShowOffline()
    {
        WriteSetting(QString(), "SaveInfo", "1");
        start(1);
        QTRY_COMPARE_WITH_TIMEOUT(clients().size(), 1, 15000);
        TFormClient* client = clients().first();
        QTRY_VERIFY(m_main->findChild<FeedSession*>()->loggedIn());
        // The first show puts the window on its stored tab, the quotes, which
        // then asks for its page: only then is the day tab below for good.
        QTRY_VERIFY_WITH_TIMEOUT(!requestsWithCode(39).isEmpty(), 10000);
        const STOCK_NAME record = m_main->stockTable().records()[6];
        // Handed over from the quote tab (to the ticks), then the day tab.
        sendAppMessage(client, msg::kShowStockOrFunction, std::intptr_t(&record));
        client->activateTab(FuncTab::DayK);
        // The window may have shown another stock's bars first (the first
        // quote update moves a new window to the day tab): wait for ours.
        QTRY_COMPARE_WITH_TIMEOUT(QByteArray(client->dayChart()->chart().stock().code), record.codeText(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(client->dayChart()->chart().count() > 100, 10000);
        const int bars = client->dayChart()->chart().count();
        // The profit values that follow the bars save them.
        QTRY_VERIFY(QFile::exists(client->dayChart()->chart().DayCacheFile()));
        m_main->close();
        m_main.reset();

        MainWindowOptions options;
        options.prompter = &m_prompter;
        options.credentials = &m_credentials;
        AutoLogin offline;
        offline.offline = true;
        options.autoLogin = offline;
        options.analysisWindowFactory
            = [](AnalysisHost& host, int number) -> QWidget* { return new TFormClient(host, number); };
        m_main = std::make_unique<TFormMainAP>(options);
        m_main->showNormal();
        QTRY_COMPARE_WITH_TIMEOUT(clients().size(), 1, 10000);
        TFormClient* replay = clients().first();
        sendAppMessage(replay, msg::kShowStockOrFunction, std::intptr_t(&record));
        replay->activateTab(FuncTab::DayK);
        QCOMPARE(replay->dayChart()->chart().count(), bars);
        QCOMPARE(QByteArray(replay->dayChart()->chart().stock().code), record.codeText());
    }

    void aFirstTimeWindowMovesToTheDayTabOnTheFirstQuote()
    {
        QVERIFY(C_REGISTER("W0").deleteValue("ActiveFuncKey"));
        start(1);
        QTRY_COMPARE_WITH_TIMEOUT(clients().size(), 1, 15000);
        TFormClient* client = clients().first();
        QTRY_COMPARE_WITH_TIMEOUT(client->activeTab(), FuncTab::DayK, 10000);
        // It shows the quote grid's selected stock there.
        QTRY_VERIFY_WITH_TIMEOUT(client->dayChart()->chart().count() > 100, 10000);
        QCOMPARE(QByteArray(client->dayChart()->chart().stock().code), client->currentStock().codeText());
    }

    void theSixthWindowIsRefused()
    {
        start(1);
        QTRY_COMPARE_WITH_TIMEOUT(clients().size(), 1, 15000);
        for (int i = 0; i < 4; ++i)
            QVERIFY(m_main->openAnalysisWindow());
        QCOMPARE(clients().size(), 5);
        QVERIFY(!m_main->openAnalysisWindow());
        QCOMPARE(clients().size(), 5);
        const QByteArray limit = toWire(QString::fromUtf8("抱歉您最多只能開啟 5 個功能視窗."));
        TOKBottomDlgShowMsg* dialog = m_main->findChild<MainAlerts*>()->dialog();
        QTRY_VERIFY(dialog->labelText() == fromWire(limit) || dialog->queue().contains(limit));
        // Closing one frees its number for the next.
        TFormClient* third = nullptr;
        for (TFormClient* c : clients())
            if (c->WindowNumber() == 2)
                third = c;
        QVERIFY(third);
        third->parentWidget()->close();
        QTRY_COMPARE(clients().size(), 4);
        auto* again = qobject_cast<TFormClient*>(m_main->openAnalysisWindow());
        QVERIFY(again);
        QCOMPARE(again->WindowNumber(), 2);
    }

    void handingOverAStockOnTheQuoteTabShowsTheTicks()
    {
        start(1);
        QTRY_COMPARE_WITH_TIMEOUT(clients().size(), 1, 15000);
        TFormClient* client = clients().first();
        QTRY_COMPARE(client->activeTab(), FuncTab::Quote);
        const STOCK_NAME record = m_main->stockTable().records()[5];
        sendAppMessage(client, msg::kShowStockOrFunction, std::intptr_t(&record));
        QCOMPARE(client->activeTab(), FuncTab::Tick);
        QCOMPARE(QByteArray(client->currentStock().code), record.codeText());
        // The tick request names the stock and the window.
        const QByteArray body = QByteArray::number(record.kind) + ',' + record.subCodeText() + ";0;";
        QTRY_VERIFY(requestBodies(38).contains(body));
        QVERIFY(client->windowTitle().contains(QString::fromLatin1(record.codeText())));
    }

    void functionKeysAndGoingBack()
    {
        start(1);
        QTRY_COMPARE_WITH_TIMEOUT(clients().size(), 1, 15000);
        TFormClient* client = clients().first();
        QTRY_VERIFY(m_main->findChild<FeedSession*>()->loggedIn());
        // After the first show (which puts the window on its stored tab).
        QTRY_VERIFY_WITH_TIMEOUT(!requestsWithCode(39).isEmpty(), 10000);
        const QList<STOCK_NAME> records { m_main->stockTable().records()[0], m_main->stockTable().records()[1] };
        client->setCurrentStock(records.at(0));
        QVERIFY(client->HandleKey(Qt::Key_F5));
        QCOMPARE(client->activeTab(), FuncTab::DayK);
        client->setCurrentStock(records.at(1));
        QVERIFY(client->HandleKey(Qt::Key_F3));
        QCOMPARE(client->activeTab(), FuncTab::FirstMinK);
        // Leaving a minute tab remembers its period for the performance view.
        QVERIFY(client->HandleKey(Qt::Key_F7));
        QVERIFY(client->profitMinute());
        QCOMPARE(client->profitMinutePeriod(), 10);
        // Back: the first minute view of the second stock, then the day view
        // of the first.
        QVERIFY(client->HandleKey(Qt::Key_Escape));
        QTRY_COMPARE(client->activeTab(), FuncTab::FirstMinK);
        QVERIFY(client->HandleKey(Qt::Key_Escape));
        QTRY_COMPARE(client->activeTab(), FuncTab::DayK);
        QCOMPARE(QByteArray(client->currentStock().code), records.at(0).codeText());
        // Requests carried the window number: day data "kind,sub;0;".
        const QByteArray dayBody = QByteArray::number(records.at(0).kind) + ',' + records.at(0).subCodeText() + ";0;";
        QTRY_VERIFY(requestBodies(26).contains(dayBody));
    }

    void keysNeedALogin()
    {
        MainWindowOptions options;
        options.prompter = &m_prompter;
        options.loginAtStart = false;
        TFormMainAP main(options);
        TFormClient client(main, 0);
        QVERIFY(!client.HandleKey(Qt::Key_F5));
        QCOMPARE(client.activeTab(), FuncTab::Quote);
    }

    void closingSavesTheWindowAndClearsItsContent()
    {
        start(1);
        QTRY_COMPARE_WITH_TIMEOUT(clients().size(), 1, 15000);
        TFormClient* client = clients().first();
        QTRY_VERIFY(m_main->findChild<FeedSession*>()->loggedIn());
        QVERIFY(client->HandleKey(Qt::Key_F5));
        const STOCK_NAME record = m_main->stockTable().records()[3];
        client->setCurrentStock(record);
        client->parentWidget()->close();
        QTRY_VERIFY(!requestsWithCode(255).isEmpty());
        QCOMPARE(requestsWithCode(255).last().body, QByteArray("ClearContent;0;"));
        QCOMPARE(ReadSetting("W0", "ActiveStockID"), std::optional<QString>(QString::fromLatin1(record.codeText())));
        QCOMPARE(ReadSetting("W0", "ActiveFuncKey"), std::optional<QString>("0"));
    }
};

QTEST_MAIN(tst_ClientWindow)
#include "tst_clientwindow.moc"
