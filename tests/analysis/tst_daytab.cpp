// The day K tab of the analysis window in the main window, logged in to the
// simulated service: what the chart draws and when, its one view state, the
// mouse and the keys, the readout's texts and the window's stored switches.

#include "analysis/core/C_CIRCLE_SHOW.h"
#include "analysis/ui/DayChartView.h"
#include "analysis/ui/StringGridStockName.h"
#include "analysis/ui/TFormClient.h"
#include "charts/DayChartLayout.h"
#include "feed/core/FeedSession.h"
#include "feed/core/MessageDispatcher.h"
#include "feed/core/StockMaster.h"
#include "feed/core/StockNameTable.h"
#include "feed/ui/TFormMainAP.h"
#include "foundation/C_REGISTER.h"
#include "foundation/Edition.h"
#include "foundation/EditionText.h"
#include "platform/AppMessage.h"
#include "platform/Fonts.h"
#include "platform/widgets/CredentialStore.h"
#include "sim/SimServer.h"
#include "support/FakePrompter.h"
#include "support/SettingsFolder.h"

#include <QAction>
#include <QDir>
#include <QFontMetrics>
#include <QLoggingCategory>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QtEndian>

#include <memory>
#include <set>

using namespace vxap;
using namespace vxap::sim;

namespace {

// Counts the day chart's drawing passes by the line each writes to the
// charts diagnostics.
struct PassCounter {
    static inline int passes = 0;
    static inline QtMessageHandler previous = nullptr;

    PassCounter()
    {
        passes = 0;
        QLoggingCategory::setFilterRules(QStringLiteral("vxap.charts.debug=true"));
        previous = qInstallMessageHandler(handler);
    }
    ~PassCounter()
    {
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
    }
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (context.category && qstrcmp(context.category, "vxap.charts") == 0
            && text.startsWith(QLatin1String("day chart pass")))
            ++passes;
        else if (previous)
            previous(type, context, text);
    }
};

// Sees the window messages 1028 and 1029 on their way to the window.
struct MessageWatch : QObject {
    QList<int> seen;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == AppMessage::eventType())
            seen << static_cast<AppMessage*>(e)->number();
        return false;
    }
};

STOCK_NAME makeStock(const char* code, const char* name, quint16 kind)
{
    STOCK_NAME r = emptyStockName();
    STOCK_NAME::setText(r.code, STOCK_NAME::kSubCodeOffset, code);
    STOCK_NAME::setText(r.subCode(), STOCK_NAME::kSubCodeSize, code);
    STOCK_NAME::setText(r.name, STOCK_NAME::kNameSize, toWire(QString::fromUtf8(name)));
    r.kind = kind;
    r.decimals = 2;
    r.scale = 100;
    return r;
}

// A coded day load (payload code 10, lead 10) of n bars for the stock, the
// last one the forecast bar, with a B on the last real bar.
QByteArray codedLoad(const STOCK_NAME& stock, int n, int base)
{
    QByteArray p(1, char(10));
    p += QByteArray::number(stock.kind) + ',' + stock.subCodeText() + ",2," + QByteArray::number(n) + ';';
    for (int i = 0; i < n; ++i) {
        char time[4];
        qToLittleEndian<qint32>(i == n - 1 ? 0 : 1600000000 + i * 86400, time);
        p.append(time, 4);
        const int close = base + (i * 37) % 400 - 200; // in hundredths
        const auto off = [close](int cents) { return QByteArray::number(close - cents); };
        p += "N" + QByteArray::number(close) + ",O" + off(close - 50) + ",H" + off(close + 150) + ",L"
            + off(close - 250) + ",D" + off(close - 20) + ",A" + off(close - 60) + ",V" + QByteArray::number(1000 + i)
            + (i == n - 2 ? ",SB;" : ";");
    }
    return p;
}

// The coded profit values (lead 20) that draw the chart.
QByteArray codedProfit(const STOCK_NAME& stock)
{
    return QByteArray(1, char(20)) + QByteArray::number(stock.kind) + ',' + stock.subCodeText() + ",A500,B7";
}

// As the main window broadcasts a coded payload.
void route(TFormClient* client, int code, const QByteArray& payload)
{
    const BroadcastPayload view { payload.constData(), int(payload.size()) };
    sendAppMessage(client, msg::kMarketData, std::intptr_t(&view), std::intptr_t((code << 16) | int(payload.size())));
}

void mouseMove(QWidget* w, QPoint at)
{
    QMouseEvent e(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// The bars the last pass gave the magnified step, by their time.
std::set<qint32> magnifiedBars(DayChartView* view)
{
    std::set<qint32> times;
    const auto geometry = view->renderer().geometry();
    const int step = 2 * view->chart().magnifierLevel();
    for (std::size_t i = 0; i < geometry.size(); ++i)
        if (step > 0 && geometry[i].step == step)
            times.insert(view->chart().bars()[i].barTime);
    return times;
}

} // namespace

class tst_DayTab : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SettingsFolder> m_dir;
    std::unique_ptr<SimServer> m_server;
    std::unique_ptr<TFormMainAP> m_main;
    test::FakePrompter m_prompter;
    MemoryCredentialStore m_credentials;

    TFormClient* client() const
    {
        const QList<QMdiSubWindow*> subs = m_main->findChild<QMdiArea*>(QStringLiteral("MdiArea"))->subWindowList();
        return subs.isEmpty() ? nullptr : qobject_cast<TFormClient*>(subs.first()->widget());
    }
    // The main window at its default size with one analysis window, logged
    // in; the window is on the quote tab and has asked for its page.
    TFormClient* start()
    {
        MainWindowOptions options;
        options.prompter = &m_prompter;
        options.fixedTarget = ServerTarget { "127.0.0.1", m_server->port() };
        options.credentials = &m_credentials; // never the desktop's keychain
        AutoLogin demo;
        demo.account = "demo";
        demo.password = "demo1234";
        options.autoLogin = demo;
        options.analysisWindowFactory
            = [](AnalysisHost& host, int number) -> QWidget* { return new TFormClient(host, number); };
        m_main = std::make_unique<TFormMainAP>(options);
        m_main->showNormal();
        if (!QTest::qWaitFor([this] { return client() && m_main->findChild<FeedSession*>()->loggedIn(); }, 15000))
            return nullptr;
        m_main->findChild<QMdiArea*>(QStringLiteral("MdiArea"))->subWindowList().first()->showMaximized();
        if (!QTest::qWaitFor([this] { return !requests(39).isEmpty(); }, 10000))
            return nullptr;
        return client();
    }
    QList<SimRequest> requests(int code) const
    {
        QList<SimRequest> found;
        for (int id : m_server->connectionIds())
            for (const SimRequest& r : m_server->requests(id))
                if (r.code == code)
                    found << r;
        return found;
    }
    // Shows the stock on the day tab and waits until its bars are drawn
    // with the last real bar selected.
    bool showDay(TFormClient* c, const STOCK_NAME& record)
    {
        sendAppMessage(c, msg::kShowStockOrFunction, std::intptr_t(&record)); // to the tick tab
        if (!c->HandleKey(Qt::Key_F5))
            return false;
        DayChartView* view = c->dayChart();
        return QTest::qWaitFor(
            [&] {
                return QByteArray(view->chart().stock().code) == record.codeText() && view->chart().count() > 100
                    && view->renderer().drawn() && view->renderer().selectedBar() == view->chart().count() - 2;
            },
            10000);
    }
    const STOCK_NAME& record(int i) const { return m_main->stockTable().records()[std::size_t(i)]; }

private Q_SLOTS:
    void initTestCase() { installFontSubstitutions(); }
    void init()
    {
        m_dir = std::make_unique<test::SettingsFolder>();
        WriteSetting(QString(), "ActiveWindows", "1");
        WriteSetting("W0", "ActiveFuncKey", "5");
        setEditions(parseEditionSwitches({ "vxap", "TAIWAN" }, "zh_TW"));
        m_server = std::make_unique<SimServer>();
        m_server->setEdition(SimEdition::Traditional);
        SimStockTableSettings stocks;
        stocks.format = SimStockFormat::Paged237;
        m_server->setStockTable(stocks);
        QVERIFY(m_server->listen());
        m_prompter = test::FakePrompter();
        m_prompter.answer = true;
    }
    void cleanup()
    {
        m_main.reset();
        m_server.reset();
        m_dir.reset();
    }

    // A stock's load (the bars, the energies, the profit values) is drawn
    // once, when the profit values arrive.
    void aStockLoadIsDrawnOnce()
    {
        // No live steps: a live update of the last bar is a drawing of its own.
        m_server->setLiveRate(0);
        TFormClient* c = start();
        QVERIFY(c);
        MessageWatch watch;
        c->installEventFilter(&watch);
        PassCounter counter;
        int atBars = -1;
        connect(c, &TFormClient::payloadRouted, this, [&](Route route) {
            if (route == Route::DayKLoad)
                atBars = PassCounter::passes;
        });
        sendAppMessage(c, msg::kShowStockOrFunction, std::intptr_t(&record(4)));
        QVERIFY(c->HandleKey(Qt::Key_F5));
        QTRY_VERIFY_WITH_TIMEOUT(watch.seen.contains(msg::kMarketData1028), 10000);
        QVERIFY(atBars >= 0);
        QVERIFY(watch.seen.contains(msg::kMarketData1029));
        QCOMPARE(PassCounter::passes - atBars, 1);
        QCOMPARE(c->dayChart()->renderer().selectedBar(), c->dayChart()->chart().count() - 2);
    }

    // The service's live ticks on today's bar: each redraws the columns it
    // touched and the texts that changed, repaints only those, and leaves
    // the picture a whole pass over the same bars would give.
    void liveTicksRedrawTheirColumns()
    {
        m_server->setLiveRate(0);
        TFormClient* c = start();
        QVERIFY(c);
        QVERIFY(showDay(c, record(4)));
        DayChartView* view = c->dayChart();
        int ticks = 0, partial = 0;
        QRegion damage; // what the partial passes asked the view to repaint
        connect(c, &TFormClient::payloadRouted, this, [&](Route route) {
            if (route != Route::DayKExtra)
                return;
            ++ticks;
            DayChartRenderer& live = view->renderer();
            if (live.lastPassPartial()) {
                ++partial;
                damage += live.lastPassDamage();
            }
            // A fresh renderer draws the engine's bars in one whole pass.
            QImage image(view->image().size(), QImage::Format_RGB32);
            std::vector<DayBar> bars(view->chart().bars().begin(), view->chart().bars().end());
            K_CHAR_FRAME_INFO info = view->chart().frameInfo();
            DayChartViewState state = view->chart().viewState();
            DayChartRenderer fresh(&image);
            fresh.setPalette(live.palette());
            fresh.setSimplifiedEdition(view->chart().simplifiedEdition());
            fresh.setFontFamily(mainFont().family());
            DayChartInput in;
            in.bars = &bars;
            in.info = &info;
            in.view = &state;
            in.stock = [chart = &view->chart()] { return chart->readoutStock(); };
            fresh.setInput(in);
            QVERIFY(fresh.DrawChart());
            // The price area may carry the moving overlay: its clean frame
            // is compared, the rest of the picture as it stands.
            const QRect price(0, info.priceAreaTop, info.chartWidth, info.priceAreaHeight);
            QImage shown = view->image();
            QImage whole = image;
            {
                QPainter a(&shown), b(&whole);
                a.fillRect(price, Qt::black);
                b.fillRect(price, Qt::black);
            }
            QCOMPARE(shown, whole);
            QCOMPARE(live.cleanCopy(), fresh.cleanCopy());
        });
        m_server->setLiveRate(20);
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= 6, 10000);
        m_server->setLiveRate(0);
        QVERIFY(partial >= 3);
        // Only the last columns, the title line and the readout column are
        // painted again: the left of the chart below the title line is not.
        const K_CHAR_FRAME_INFO& info = view->chart().frameInfo();
        const QRect leftHalf(0, info.titleHeight + 1, info.chartWidth / 2, info.imageHeight - info.titleHeight - 1);
        QVERIFY(!damage.isEmpty());
        QVERIFY(!damage.intersects(leftHalf));
    }

    // A full load is not drawn until its profit values come: meanwhile the
    // picture stays as it was and nothing on it can be pointed at, whatever
    // the load did to the bars the picture was drawn from.
    void aLoadNotDrawnYetLeavesThePictureAlone()
    {
        TFormClient* c = start();
        QVERIFY(c);
        QVERIFY(showDay(c, record(4)));
        DayChartView* view = c->dayChart();
        const QImage before = view->image().copy();
        const QStringList readout = view->renderer().readoutText();
        const int selected = view->renderer().selectedBar();

        route(c, 10, codedLoad(c->currentStock(), 400, 5000)); // more bars: a new array
        QCOMPARE(view->chart().count(), 400);
        QCOMPARE(view->image(), before);
        const auto geometry = view->renderer().geometry();
        mouseMove(view, QPoint(int(geometry[std::size_t(selected - 30)].centre), 100));
        QVERIFY(c->HandleKey(Qt::Key_Home));
        view->animationStep();
        QCOMPARE(view->renderer().selectedBar(), selected);
        QCOMPARE(view->renderer().readoutText(), readout);
        QCOMPARE(view->image(), before);

        route(c, 10, codedProfit(c->currentStock()));
        QCOMPARE(view->renderer().selectedBar(), 398);
        QVERIFY(view->image() != before);
        QVERIFY(view->renderer().readoutText().contains(QStringLiteral("獲利額:500")));
        view->image().save(QDir::temp().filePath("vxap-day-tab-reloaded.png"));
    }

    // The magnifier and the selection are the engine's: a full load resets
    // the magnifier the picture uses, and an older page moves its window
    // with the bars.
    void oneMagnifierOneSelection()
    {
        TFormClient* c = start();
        QVERIFY(c);
        QVERIFY(showDay(c, record(4)));
        DayChartView* view = c->dayChart();
        for (int i = 0; i < 3; ++i)
            QVERIFY(c->HandleKey(Qt::Key_Comma));
        QCOMPARE(view->chart().magnifierLevel(), 3);
        QCOMPARE(view->renderer().magnifierLevel(), 3);
        QCOMPARE(int(magnifiedBars(view).size()), 12); // the selected bar, ten before it, the forecast bar

        // Another stock's load: every bar of the picture the same width again.
        QVERIFY(showDay(c, record(5)));
        QCOMPARE(view->renderer().magnifierLevel(), 0);
        const auto geometry = view->renderer().geometry();
        for (int i = view->chart().firstVisible(); i < view->chart().count(); ++i)
            QCOMPARE(geometry[std::size_t(i)].step, geometry.back().step);

        // Magnified again, then older bars asked for and put in front.
        for (int i = 0; i < 3; ++i)
            QVERIFY(c->HandleKey(Qt::Key_Comma));
        const std::set<qint32> magnified = magnifiedBars(view);
        QCOMPARE(int(magnified.size()), 12);
        const int asked = int(requests(129).size());
        const int loaded = view->chart().count();
        QVERIFY(c->HandleKey(Qt::Key_Down));
        QTRY_COMPARE(int(requests(129).size()), asked + 1);
        QTRY_VERIFY_WITH_TIMEOUT(view->chart().count() > loaded, 10000);
        QCOMPARE(view->chart().selectedBar(), view->chart().count() - 2);
        QCOMPARE(magnifiedBars(view), magnified);
        view->image().save(QDir::temp().filePath("vxap-day-tab-magnified.png"));
    }

    // A key turns the mouse's selection off, a click on the chart back on.
    void aClickTurnsMouseTrackingBackOn_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("left") << int(Qt::Key_Left);
        QTest::newRow("home") << int(Qt::Key_Home);
        QTest::newRow("end") << int(Qt::Key_End);
        QTest::newRow("plus") << int(Qt::Key_Plus);
        QTest::newRow("minus") << int(Qt::Key_Minus);
    }
    void aClickTurnsMouseTrackingBackOn()
    {
        QFETCH(int, key);
        TFormClient* c = start();
        QVERIFY(c);
        QVERIFY(showDay(c, record(4)));
        DayChartView* view = c->dayChart();
        const int last = view->chart().count() - 2;
        const auto centre
            = [view](int bar) { return QPoint(int(view->renderer().geometry()[std::size_t(bar)].centre), 100); };
        mouseMove(view, centre(last - 20));
        QCOMPARE(view->renderer().selectedBar(), last - 20);

        QVERIFY(c->HandleKey(key));
        QVERIFY(!view->renderer().tracking());
        const int byKey = view->renderer().selectedBar();
        mouseMove(view, centre(last - 30));
        QCOMPARE(view->renderer().selectedBar(), byKey);

        QTest::mouseClick(view, Qt::LeftButton, {}, centre(last - 30));
        QVERIFY(view->renderer().tracking());
        mouseMove(view, centre(last - 40));
        QCOMPARE(view->renderer().selectedBar(), last - 40);
        // A second click turns it off again.
        QTest::mouseClick(view, Qt::LeftButton, {}, centre(last - 40));
        mouseMove(view, centre(last - 50));
        QCOMPARE(view->renderer().selectedBar(), last - 40);
    }

    // The readout names the market, the code and the stock.
    void theReadoutNamesTheMarket()
    {
        TFormClient* c = start();
        QVERIFY(c);
        const STOCK_NAME& stock = record(4);
        QVERIFY(showDay(c, stock));
        const QStringList lines = c->dayChart()->renderer().readoutText();
        QVERIFY(!lines.isEmpty());
        QCOMPARE(int(stock.kind), 96); // a listed stock: the market "市"
        QCOMPARE(lines.first(),
            QStringLiteral("市 ") + QString::fromLatin1(stock.codeText()) + u' ' + fromWire(stock.nameText()));
        const C_K_CHART& chart = c->dayChart()->chart();
        QCOMPARE(lines.at(1), fromWire(QByteArray(chart.bars()[std::size_t(chart.count() - 2)].dateText)));
    }

    // The storage and bar-trend modes stored with the window reach the chart,
    // the mode panels and the chart's volume panel change them and the energy
    // percent, and the window keeps what they chose.
    void theWindowsStoredModesReachTheChart()
    {
        WriteSetting("W0", "ShowStorageMark", "1");
        WriteSetting("W0", "ShowBarTrend", "1");
        WriteSetting("W0", "StockEnergyCount", "3");
        WriteSetting("W0", "StockBarTrendCount", "6"); // modulo 5: 1
        TFormClient* c = start();
        QVERIFY(c);
        QVERIFY(showDay(c, record(4)));
        DayChartView* view = c->dayChart();
        QCOMPARE(int(view->chart().switches().storageMode), 3);
        QCOMPARE(int(view->chart().switches().barTrendMode), 1);
        QStringList lines = view->renderer().readoutText();
        const auto has = [&lines](const char* label) {
            return std::any_of(lines.cbegin(), lines.cend(),
                [label](const QString& l) { return l.startsWith(QString::fromUtf8(label)); });
        };
        QVERIFY(has("多空趨勢:"));
        QVERIFY(has("庫存能量:") && has("庫存平均:"));
        QVERIFY(!has("庫存動向:"));

        // The mode menus, each shown with its pane.
        auto* storage = c->findChild<QToolButton*>(QStringLiteral("SpeedButtonEnergyAvg"));
        auto* trend = c->findChild<QToolButton*>(QStringLiteral("SpeedButtonTrend"));
        QVERIFY(storage && trend && storage->isVisible() && trend->isVisible());
        QVERIFY(storage->menu()->findChild<QAction*>(QStringLiteral("MenuEnergyTrend"))->isChecked());
        storage->menu()->findChild<QAction*>(QStringLiteral("MenuEnergyMoveTrend"))->trigger();
        trend->menu()->findChild<QAction*>(QStringLiteral("MenuItemHeadFundusTrend"))->trigger();
        QCOMPARE(int(view->chart().switches().storageMode), 4);
        QCOMPARE(int(view->chart().switches().barTrendMode), 0);
        lines = view->renderer().readoutText();
        QVERIFY(has("頭底動向:") && has("庫存動向:") && has("庫存能量:"));

        // The energy percent pane: its scale runs from -100 to 100 with a
        // solid zero line across the chart.
        auto* percent = view->findChild<QToolButton*>(QStringLiteral("SpeedButtonShowEnergyPercent"));
        QVERIFY(percent && percent->isVisible() && !percent->isChecked());
        const K_CHAR_FRAME_INFO& info = view->chart().frameInfo();
        const auto zeroLine = [&] {
            const int bottom = info.priceAreaTop + info.priceAreaHeight - 1;
            const int y = px(bottom - 100 * (info.volumePaneHeight - 1) / 200.0);
            int dark = 0;
            for (int x = 0; x < info.chartWidth; ++x)
                dark += qGray(view->image().pixel(x, y)) < 40 ? 1 : 0;
            return dark;
        };
        const int before = zeroLine();
        percent->click();
        QVERIFY(view->chart().switches().showEnergyPercent);
        QVERIFY(percent->isChecked());
        view->image().save(QDir::temp().filePath("vxap-day-tab-modes.png"));
        QVERIFY2(zeroLine() > info.chartWidth * 3 / 4 && zeroLine() > before, qPrintable(QString::number(zeroLine())));

        c->parentWidget()->close();
        QCOMPARE(ReadSetting("W0", "StockEnergyCount"), std::optional<QString>("4"));
        QCOMPARE(ReadSetting("W0", "StockBarTrendCount"), std::optional<QString>("0"));
    }

    // "=" is the plus of the main keyboard: the price line moves up a pixel.
    // Space restarts the readout's pages, here the option hint of the index
    // future.
    void equalsAndSpaceReachTheChart()
    {
        TFormClient* c = start();
        QVERIFY(c);
        QVERIFY(showDay(c, record(4)));
        DayChartView* view = c->dayChart();
        const K_CHAR_FRAME_INFO& info = view->chart().frameInfo();
        const int y = info.priceAreaTop + 50;
        mouseMove(view, QPoint(10, y));
        QCOMPARE(view->renderer().lastMouseY(), y);
        QVERIFY(c->HandleKey(Qt::Key_Equal));
        QCOMPARE(view->renderer().lastMouseY(), y - 1);

        qint64 clock = 1000;
        view->renderer().setClock([&clock] { return clock; });
        const STOCK_NAME future = makeStock("A001", "台指", 4);
        c->setCurrentStock(future);
        route(c, 10, codedLoad(future, 120, 1600000));
        route(c, 10, codedProfit(future));
        QCOMPARE(view->chart().displayCode(), QByteArray("A001"));
        const auto page = [view] { return view->renderer().readoutText().join(u'\n'); };
        QVERIFY(page().contains(QStringLiteral("獲利率:7%")));
        clock += DayChartRenderer::kReadoutPageMs;
        view->animationStep();
        QVERIFY2(page().contains(QStringLiteral("選擇權:")), qPrintable(page()));
        QTest::keyClick(c, Qt::Key_Space);
        QVERIFY2(page().contains(QStringLiteral("獲利率:7%")), qPrintable(page()));
        // Space reaches it from the name list too.
        clock += DayChartRenderer::kReadoutPageMs;
        view->animationStep();
        QVERIFY(page().contains(QStringLiteral("選擇權:")));
        QTest::keyClick(c->nameList(), Qt::Key_Space);
        QVERIFY2(page().contains(QStringLiteral("獲利率:7%")), qPrintable(page()));
    }

    // The window's pacer sleeps while nothing on the day tab moves (only
    // the name list's blink tick wakes it, twice a second), runs at once when
    // the mouse moves, and stops while the window is minimised, in the MDI
    // area or as a whole.
    void thePacerRestsWhileNothingMoves()
    {
        m_server->setLiveRate(0); // no live passes
        TFormClient* c = start();
        QVERIFY(c);
        QVERIFY(showDay(c, record(4)));
        C_CIRCLE_SHOW* pacer = c->findChild<C_CIRCLE_SHOW*>();
        QVERIFY(pacer);
        DayChartView* view = c->dayChart();
        view->chart().switches().headFundusMarks = false;
        view->chart().switches().buySellMarks = false;
        view->redraw();
        QTRY_VERIFY(pacer->running() && pacer->currentIntervalMs() > 100);
        mouseMove(view, QPoint(view->width() / 3, view->chart().frameInfo().priceAreaTop + 40));
        QVERIFY(pacer->running());
        QVERIFY(pacer->currentIntervalMs() <= C_CIRCLE_SHOW::kMinSleepMs);
        QTRY_VERIFY(pacer->currentIntervalMs() > 100);

        QMdiSubWindow* sub = m_main->findChild<QMdiArea*>(QStringLiteral("MdiArea"))->subWindowList().first();
        sub->showMinimized();
        QTRY_VERIFY(!pacer->running());
        sub->showMaximized();
        QTRY_VERIFY(pacer->running());

        m_main->showMinimized();
        QTRY_VERIFY(!pacer->running());
        m_main->showNormal();
        QTRY_VERIFY(pacer->running());
    }

    // At the main window's default size the readout column holds its texts:
    // none runs past the right edge.
    void theReadoutHoldsItsTexts()
    {
        TFormClient* c = start();
        QVERIFY(c);
        QVERIFY(showDay(c, record(4)));
        DayChartView* view = c->dayChart();
        const K_CHAR_FRAME_INFO& info = view->chart().frameInfo();
        const QImage image = view->image();
        image.save(QDir::temp().filePath("vxap-day-tab-default-size.png"));
        const QFontMetrics metrics(dayChartFont(mainFont().family(), image.width(), image.height()));
        const QStringList lines = view->renderer().readoutText();
        QVERIFY(lines.size() > 8);
        for (const QString& line : lines)
            QVERIFY2(metrics.horizontalAdvance(line) <= info.readoutWidth - 2, qPrintable(line));
        // Nothing but the column's background at its right edge.
        for (int y = info.titleHeight; y < image.height(); ++y)
            QVERIFY2(image.pixel(image.width() - 1, y) == qRgb(0, 0, 0), qPrintable(QString::number(y)));
        QVERIFY(info.chartWidth >= image.width() / 2);
    }
};

QTEST_MAIN(tst_DayTab)
#include "tst_daytab.moc"
