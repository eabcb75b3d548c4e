// The analysis window's rules without widgets: the request bytes of every
// kind, the routing of coded payloads, the view history, the per-window
// settings and the animation pacing.

#include "analysis/core/AnalysisRequests.h"
#include "analysis/core/C_CIRCLE_SHOW.h"
#include "analysis/core/ClientWindowSettings.h"
#include "analysis/core/TabRouting.h"
#include "analysis/core/ViewHistory.h"
#include "feed/core/RequestCodec.h"
#include "foundation/C_REGISTER.h"
#include "foundation/Edition.h"
#include "foundation/PayloadCodec.h"
#include "platform/AppMessage.h"
#include "support/ZlibBytes.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace vxap;

// Needed so FuncTab and Route can serve as QTest data columns and QFETCH targets in routing().
Q_DECLARE_METATYPE(vxap::FuncTab)
Q_DECLARE_METATYPE(vxap::Route)

namespace {
// s is zero-filled and at most 15 bytes are copied, so both the code and the sub-code written 16
// bytes further on keep a zero after them.
STOCK_NAME stock(const char* code, const char* subCode, quint16 kind)
{
    STOCK_NAME s {};
    std::strncpy(s.code, code, 15);
    std::strncpy(s.code + 16, subCode, 15);
    s.kind = kind;
    return s;
}
// The head values become raw bytes before the text: {7, 26, ' '} with "2;" gives the bytes 7, 26,
// 32, '2', ';'.
QByteArray bytes(std::initializer_list<int> head, const char* body)
{
    QByteArray b;
    for (int c : head)
        b.append(char(c));
    return b + body;
}

// Counts the blink-tick AppMessages it receives; returning true for every event marks each one as
// handled.
class Counter : public QObject {
public:
    int blinks = 0;
    bool event(QEvent* e) override
    {
        if (e->type() == AppMessage::eventType() && static_cast<AppMessage*>(e)->number() == msg::kBlinkTick)
            ++blinks;
        return true;
    }
};
} // namespace

class tst_AnalysisCore : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

private Q_SLOTS:
    // QTest runs init before each test function, so every test gets a new, empty settings
    // directory and never sees another test's writes.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        setSettingsLocation(settingsLocationInDir(m_dir->path()));
        // Every test runs with editions parsed from the same switches and locale.
        setEditions(parseEditionSwitches({ "vxap", "TAIWAN" }, "zh_TW"));
    }

    void requestBytes_data()
    {
        QTest::addColumn<QByteArray>("built");
        QTest::addColumn<QByteArray>("expected");
        const STOCK_NAME tsmc = stock("2330", "2330", 96);
        // class 7, code, a blank for the length byte, the body.
        QTest::newRow("stock 0: day data") << stockRequest(0, tsmc, 2).bytes << bytes({ 7, 26, ' ' }, "96,2330;2;");
        QTest::newRow("stock 3: messages") << stockRequest(3, tsmc, 2).bytes << bytes({ 7, 37, ' ' }, "96,2330;2;");
        QTest::newRow("stock 4: ticks") << stockRequest(4, tsmc, 0).bytes << bytes({ 7, 38, ' ' }, "96,2330;0;");
        QTest::newRow("stock 9: weight strip") << stockRequest(9, tsmc, 4).bytes << bytes({ 7, 40, ' ' }, "4;96,2330;");
        QTest::newRow("stock 16: minute profit")
            << stockRequest(16, tsmc, 1, 20).bytes << bytes({ 7, 42, ' ' }, "96,2330,1,20,");
        // Kind 5 of stockRequest and code 6 of codeRequest build no bytes at all.
        QTest::newRow("stock 5: nothing") << stockRequest(5, tsmc, 1).bytes << QByteArray();
        QTest::newRow("code 0") << codeRequest(0, "2330", 3).bytes << bytes({ 7, 26, ' ' }, "2330;3;");
        // Codes 1 and 2 share request code 30 and differ only in the minute field, 10 against 20.
        QTest::newRow("code 1: first minute")
            << codeRequest(1, "2330", 3, 10).bytes << bytes({ 7, 30, ' ' }, "2330;3;10;");
        QTest::newRow("code 2: second minute")
            << codeRequest(2, "2330", 3, 20).bytes << bytes({ 7, 30, ' ' }, "2330;3;20;");
        QTest::newRow("code 3: messages") << codeRequest(3, "2330", 0).bytes << bytes({ 7, 37, ' ' }, "2330;0;");
        QTest::newRow("code 4: ticks") << codeRequest(4, "2330", 0).bytes << bytes({ 7, 38, ' ' }, "2330;0;");
        QTest::newRow("code 5: quote page")
            << codeRequest(5, "2330;2317;", 1).bytes << bytes({ 7, 39, ' ' }, "1;2330;2317;");
        QTest::newRow("code 9: strip by text") << codeRequest(9, "X", 1).bytes << bytes({ 7, 40, ' ' }, "1;X;");
        // Code 11 maps to request code 129.
        QTest::newRow("code 11: more history") << codeRequest(11, "1", 2).bytes << bytes({ 7, 129, ' ' }, "1;2;");
        // The text given already ends in ';' and one more is added, so the body ends in ";;".
        QTest::newRow("code 15: transactions")
            << codeRequest(15, "1;96;2330;-1;500;", 2).bytes << bytes({ 7, 41, ' ' }, "2;1;96;2330;-1;500;;");
        QTest::newRow("code 6: nothing") << codeRequest(6, "x", 2).bytes << QByteArray();
        // Clearing uses request code 255 with a fixed word in front of the number.
        QTest::newRow("clear content") << clearContentRequest(4).bytes << bytes({ 7, 255, ' ' }, "ClearContent;4;");
    }
    // Compares the whole byte string, including the three head bytes.
    void requestBytes()
    {
        QFETCH(QByteArray, built);
        QFETCH(QByteArray, expected);
        QCOMPARE(built, expected);
    }

    // The quote page's codes are cut to whole codes that fit the short form
    // with the window number in front.
    void quotePageFitsTheShortForm()
    {
        // Each code is a six-digit number (100000 plus the byte count so far) and a ';', which
        // makes 7 bytes. The loop stops at 37 codes, 259 bytes, and 252 bytes hold 36 whole codes.
        QByteArray codes;
        while (codes.size() < 255)
            codes += QByteArray::number(100000 + codes.size()) + ';'; // 7 bytes a code
        // Window 4 adds "4;", so the body is 2 + 252 = 254 bytes.
        const AnalysisRequest r = codeRequest(5, codes.left(252), 4); // as the grid's 256-byte text keeps it
        const QByteArray body = r.bytes.mid(3);
        QVERIFY(!r.bytes.isEmpty());
        QVERIFY(body.size() <= 255);
        QVERIFY(body.startsWith("4;"));
        QVERIFY(body.endsWith(';'));
        // The codes after the window number are the text's own codes, in their original order.
        QVERIFY(codes.startsWith(body.mid(2)));
        QCOMPARE(body.size(), 2 + 252);
        // One code more than fits is left out whole.
        const AnalysisRequest longer = codeRequest(5, codes.left(259), 12);
        // With window 12, the full 259 bytes would make 3 + 259 = 262, which is past 255. So the
        // 37th code is dropped, leaving 3 + 252 = 255 bytes.
        QCOMPARE(longer.bytes.mid(3), "12;" + codes.left(252));
    }

    void namePriceRequestIsPackedLongForm()
    {
        // Code 13 switches to the long form: class 6, code 2, a two-byte little-endian length, the
        // compressed body and a two-byte CRC.
        const AnalysisRequest r = codeRequest(13, "96,2330;96,2317;", 3);
        QVERIFY(r.longForm);
        QCOMPARE(quint8(r.bytes.at(0)), quint8(6));
        QCOMPARE(quint8(r.bytes.at(1)), quint8(2));
        // The length counts only the compressed body: the total size minus 2 head bytes, 2 length
        // bytes and 2 CRC bytes.
        const int packedLength = quint8(r.bytes.at(2)) | (quint8(r.bytes.at(3)) << 8);
        QCOMPARE(packedLength, int(r.bytes.size()) - 6);
        // The body inflates back to the window number and the text.
        const auto plain = test::zlibUncompress(QByteArrayView(r.bytes).sliced(4, packedLength), 1000);
        QVERIFY(plain);
        QCOMPARE(*plain, QByteArray("3;96,2330;96,2317;"));
        // The CRC sits little-endian in the last two bytes and covers only the compressed body,
        // starting at byte 4.
        const quint16 crc = quint16(quint8(r.bytes.at(r.bytes.size() - 2)) | (quint8(r.bytes.back()) << 8));
        QCOMPARE(crc, Crc16(r.bytes.constData() + 4, packedLength));
    }

    // firstByte is the payload's first byte. For code 12 it picks a quote update (1) or name
    // prices (2), and any other value is dropped.
    void routing_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("firstByte");
        QTest::addColumn<FuncTab>("tab");
        QTest::addColumn<Route>("route");
        QTest::newRow("day data on the message tab is dropped") << 0 << 0 << FuncTab::Msg << Route::Drop;
        QTest::newRow("day data on the day tab") << 0 << 0 << FuncTab::DayK << Route::DayKLoad;
        QTest::newRow("day data, performance without its engine") << 0 << 0 << FuncTab::Trading << Route::Drop;
        QTest::newRow("quote update on the quote tab") << 12 << 1 << FuncTab::Quote << Route::QuoteUpdate;
        QTest::newRow("quote update elsewhere") << 12 << 1 << FuncTab::Tick << Route::Drop;
        QTest::newRow("name prices on any tab") << 12 << 2 << FuncTab::DayK << Route::NamePriceUpdate;
        QTest::newRow("code 12 other kind") << 12 << 3 << FuncTab::Quote << Route::Drop;
        QTest::newRow("quote page") << 5 << 0 << FuncTab::Quote << Route::QuotePage;
        QTest::newRow("quote page elsewhere") << 5 << 0 << FuncTab::DayK << Route::Drop;
        QTest::newRow("first minute") << 1 << 0 << FuncTab::FirstMinK << Route::FirstMinKLoad;
        QTest::newRow("first minute data on the second tab") << 1 << 0 << FuncTab::SecondMinK << Route::Drop;
        QTest::newRow("decision on the day tab") << 10 << 10 << FuncTab::DayK << Route::DayKDecision;
        QTest::newRow("extra on the day tab") << 6 << 0 << FuncTab::DayK << Route::DayKExtra;
        QTest::newRow("ticks") << 4 << 0 << FuncTab::Tick << Route::TickLoad;
        QTest::newRow("messages") << 3 << 0 << FuncTab::Msg << Route::MessageLoad;
        QTest::newRow("transactions without the chart") << 14 << 0 << FuncTab::Tick << Route::Drop;
        QTest::newRow("unknown code") << 13 << 0 << FuncTab::Quote << Route::Drop;
    }
    void routing()
    {
        QFETCH(int, code);
        QFETCH(int, firstByte);
        QFETCH(FuncTab, tab);
        QFETCH(Route, route);
        // EngineSet {} turns every engine off, so day data on the trading tab and transactions are
        // dropped.
        QCOMPARE(routeTabPayload(code, char(firstByte), tab, EngineSet {}), route);
    }

    // With these engines on, code 14 reaches the transaction chart from the quote tab, and day
    // data on the trading tab goes to the trading load.
    void transactionsGoToTheChartOnAnyTab()
    {
        EngineSet engines;
        engines.transaction = true;
        QCOMPARE(routeTabPayload(14, 1, FuncTab::Quote, engines), Route::TransactionLoad);
        engines.trading = true;
        QCOMPARE(routeTabPayload(0, 0, FuncTab::Trading, engines), Route::TradingDayLoad);
    }

    // Taken for "2;data" in window 2. Not taken for another window, for "12;x" in window 1, for a
    // payload with no number, or for an empty one.
    void weightPayloadNamesItsWindow_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("window");
        QTest::addColumn<bool>("taken");
        QTest::newRow("own window") << QByteArray("2;data") << 2 << true;
        QTest::newRow("other window") << QByteArray("3;data") << 2 << false;
        QTest::newRow("two digits") << QByteArray("12;x") << 1 << false;
        QTest::newRow("no number") << QByteArray(";x") << 0 << false;
        QTest::newRow("empty") << QByteArray() << 0 << false;
    }
    void weightPayloadNamesItsWindow()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, window);
        QFETCH(bool, taken);
        QCOMPARE(weightPayloadForWindow(payload.constData(), int(payload.size()), window), taken);
    }

    // Fifty-one adds against a limit of 50 keep only the latest fifty, in the order they were
    // added.
    void historyKeepsFiftyAndGoesBack()
    {
        ViewHistory history;
        for (int i = 0; i < 51; ++i)
            history.add(stock(QByteArray::number(1000 + i).constData(), "x", 1), 5);
        QCOMPARE(history.size(), 50);
        QCOMPARE(QByteArray(history.entries().first().stock.code), QByteArray("1001")); // 1000 dropped

        ViewHistory h;
        const STOCK_NAME a = stock("A01", "A01", 1), b = stock("B02", "B02", 1);
        h.add(a, 0);
        h.add(b, 4);
        // b on the tick tab is on screen: skipped, a on the day tab comes back.
        const auto back = h.back(b, 4);
        QVERIFY(back);
        QCOMPARE(QByteArray(back->stock.code), QByteArray("A01"));
        QCOMPARE(back->kind, 0);
        // Going back from b used up both entries: b, which is on screen, and a, the one returned.
        QCOMPARE(h.size(), 0);
        // The only entry, on screen: nothing happens and it stays.
        h.add(a, 0);
        // back() with only the on-screen entry returns nothing and keeps that entry.
        QVERIFY(!h.back(a, 0));
        QCOMPARE(h.size(), 1);
    }

    // Each row writes one raw value into group W3 and then loads window 3. The rows show the
    // fallbacks: a width below 200 becomes 200, a first minute of 0 or 61 becomes 10, a non-number
    // second minute becomes 20, an unknown ShowTrend becomes 0, and an energy count of 7 reads as
    // 2.
    void windowSettings_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("expected");
        QTest::newRow("narrow width") << "Width"
                                      << "150"
                                      << "width" << 200;
        QTest::newRow("width 201 kept") << "Width"
                                        << "201"
                                        << "width" << 201;
        QTest::newRow("first minute 0") << "FirstMinute"
                                        << "0"
                                        << "firstMinute" << 10;
        QTest::newRow("first minute 61") << "FirstMinute"
                                         << "61"
                                         << "firstMinute" << 10;
        QTest::newRow("first minute 5") << "FirstMinute"
                                        << "5"
                                        << "firstMinute" << 5;
        QTest::newRow("second minute junk") << "SecondMinute"
                                            << "abc"
                                            << "secondMinute" << 20;
        QTest::newRow("trend long") << "ShowTrend"
                                    << "2"
                                    << "showTrend" << 2;
        QTest::newRow("trend other") << "ShowTrend"
                                     << "7"
                                     << "showTrend" << 0;
        QTest::newRow("energy count modulo") << "StockEnergyCount"
                                             << "7"
                                             << "stockEnergyCount" << 2;
    }
    void windowSettings()
    {
        QFETCH(QString, value);
        QFETCH(QString, text);
        QFETCH(QString, field);
        QFETCH(int, expected);
        QVERIFY(WriteSetting("W3", value, text));
        const ClientWindowSettings s = ClientWindowSettings::load(3);
        // An unset width reads as -1, so it cannot be taken for a stored value.
        const QHash<QString, int> fields { { "width", s.width.value_or(-1) }, { "firstMinute", s.firstMinute },
            { "secondMinute", s.secondMinute }, { "showTrend", s.showTrend },
            { "stockEnergyCount", s.stockEnergyCount } };
        QCOMPARE(fields.value(field), expected);
    }

    // The defaults are read from the empty settings directory that init provides.
    void windowSettingsDefaultsAndRoundTrip()
    {
        ClientWindowSettings s = ClientWindowSettings::load(1);
        QVERIFY(s.maximized);
        QVERIFY(s.showVol && s.showDecision && s.showEnergy && !s.showBSInfo);
        QCOMPARE(s.showTrend, 1);
        QVERIFY(!s.activeFuncKey);
        s.maximized = false;
        s.width = 640;
        // A key of 0 must come back as a stored 0, distinct from no key at all.
        s.activeFuncKey = 0;
        s.activeStockId = "2330";
        s.save(1);
        const ClientWindowSettings back = ClientWindowSettings::load(1);
        QVERIFY(!back.maximized);
        QCOMPARE(back.width, std::optional<int>(640));
        QCOMPARE(back.activeFuncKey, std::optional<int>(0));
        QCOMPARE(back.activeStockId, QByteArray("2330"));
        QCOMPARE(ReadSetting("W1", "ActiveStockID"), std::optional<QString>("2330"));
        // Another maximised window makes this one maximised too.
        QVERIFY(ClientWindowSettings::load(1, true).maximized);
    }

    // The pause follows the step's own time: a 75 ms step gives 75, a 2 ms step is raised to 10,
    // and a 4000 ms step is held to 1000.
    void animationPacesItselfByTheStepTime_data()
    {
        QTest::addColumn<int>("stepMs");
        QTest::addColumn<int>("pause");
        QTest::newRow("quick step") << 2 << 10;
        QTest::newRow("medium step") << 75 << 75;
        QTest::newRow("slow step") << 4000 << 1000;
    }
    void animationPacesItselfByTheStepTime()
    {
        QFETCH(int, stepMs);
        QFETCH(int, pause);
        qint64 clock = 0;
        C_CIRCLE_SHOW circle;
        // The fake clock moves only while the step runs, so each step measures exactly stepMs.
        circle.setClock([&clock] { return clock; });
        circle.setStep([&clock, stepMs] {
            clock += stepMs;
            return 0;
        });
        QCOMPARE(circle.runStep(), pause);
    }

    // 100 steps 20 ms apart cover 2 s, and four ticks mean one every 500 ms.
    void blinkTickAtMostEveryHalfSecond()
    {
        qint64 clock = 0;
        Counter window;
        C_CIRCLE_SHOW circle;
        circle.setWindow(&window);
        circle.setClock([&clock] { return clock; });
        for (int i = 0; i < 100; ++i) {
            circle.runStep();
            clock += 20; // 2 s in all
        }
        // The ticks arrive as events, so they are counted only after processEvents delivers them.
        QCoreApplication::processEvents();
        QCOMPARE(window.blinks, 4);
    }
};

// Creates a QCoreApplication as main, with no widgets.
QTEST_GUILESS_MAIN(tst_AnalysisCore)
#include "tst_analysiscore.moc"
