// The transaction chart end to end: the client core asks the simulated
// service for a stock's trades (class 7, code 41, as the analysis window
// words it), a window that routes payload code 14 to the chart's engine
// holds exactly the trades of the service's day, the live steps append the
// new ones, the chart's own older-trade requests fill the gap before them,
// and a request for another stock moves the window's stream to it.

#include "analysis/core/AnalysisRequests.h"
#include "charts/C_TRANSACTION_LIST.h"
#include "feed/core/AnalysisWindows.h"
#include "feed/core/FeedConnection.h"
#include "feed/core/StockNameTable.h"
#include "platform/AppMessage.h"
#include "sim/SimServer.h"
#include "sim/SimTradeDay.h"
#include "support/ClientCore.h"
#include "support/SessionFakes.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>

using namespace vxap;
using namespace vxap::sim;

namespace {

constexpr int kWindow = 2;
constexpr int kLatest = 500; // what the window asks for when its stock changes

// An analysis window reduced to its transaction chart: payload code 14 goes
// to the chart for the window's stock; every payload is noted by its load
// kind and the sub-code its header names ("1:600001").
class TransactionWindow : public QObject {
public:
    C_TRANSACTION_LIST* chart = nullptr;
    STOCK_NAME stock = emptyStockName();
    QList<QByteArray> received;
    int lastFirst = -1; // the index of the first trade of the latest payload

    bool event(QEvent* e) override
    {
        if (e->type() != AppMessage::eventType())
            return QObject::event(e);
        const auto* m = static_cast<AppMessage*>(e);
        const auto* view = m->sentPointer<BroadcastPayload>();
        if (m->number() != msg::kMarketData || !view || int(m->lParam() >> 16) != 14 || !chart)
            return true;
        const QByteArray copy(view->data, view->length); // valid only during the send
        chart->LoadTransactions(copy.constData(), int(copy.size()), stock);
        const QList<QByteArray> header = copy.mid(1).split(',');
        received.append(QByteArray::number(copy.isEmpty() ? -1 : int(copy.at(0))) + ':' + header.value(1));
        lastFirst = header.value(4).toInt();
        return true;
    }
};

// The first difference between the chart's trades [from, to) and the
// service's, or empty.
QString firstDifference(const C_TRANSACTION_LIST& chart, const SimTradeDay& day, int from, int to)
{
    if (chart.capacity() < to)
        return QStringLiteral("capacity %1 for %2 trades").arg(chart.capacity()).arg(to);
    const double divisor = std::pow(10.0, chart.decimals());
    for (int i = from; i < to; ++i) {
        const TransactionRecord& got = chart.records()[std::size_t(i)];
        const SimTrade& want = day.trades().at(i);
        const auto differs = [&](const char* field, double a, double b) {
            return a != b ? QStringLiteral("trade %1 %2: %3, sent %4").arg(i).arg(field).arg(a).arg(b) : QString();
        };
        QStringList d { differs("time", got.time, double(want.time)),
            differs("price", got.price, double(want.price) / divisor),
            differs("bid", got.bid, double(want.bid) / divisor), differs("ask", got.ask, double(want.ask) / divisor),
            differs("volume", got.volume, double(want.volume)),
            differs("cumulative", got.cumulative, double(day.cumulativeBefore(i + 1))) };
        d.removeAll(QString());
        if (!d.isEmpty())
            return d.first();
    }
    return {};
}

} // namespace

class tst_TransactionFeed : public QObject {
    Q_OBJECT

    TransactionWindow m_window;
    vxap::test::LoopbackClient m_client;
    std::unique_ptr<StockNameTable> m_table;
    std::unique_ptr<C_TRANSACTION_LIST> m_chart;
    void send(const QByteArray& text, int window = kWindow)
    {
        const AnalysisRequest request = codeRequest(15, text, window);
        m_client.core->connection->SendRequest(request.bytes, request.longForm);
    }
    const SimTradeDay& dayOf(const STOCK_NAME& stock)
    {
        return m_client.server->intraday(stock.kind, stock.subCodeText())->tradeDay();
    }
    // The window's stock changes: the chart is reset and asks for the
    // latest trades; true once they are loaded.
    bool showStock(const STOCK_NAME& stock)
    {
        m_window.stock = stock;
        m_chart->reset();
        m_chart->setWaiting(true);
        const qsizetype before = m_window.received.size();
        send(C_TRANSACTION_LIST::requestText(stock, -1, kLatest));
        return QTest::qWaitFor([&] { return m_window.received.size() > before && !m_chart->waiting(); }, 10000);
    }
    // A stock of the kind with decimals.
    STOCK_NAME stockOfKind(int kind, int skip = 0) const
    {
        for (const STOCK_NAME& r : m_table->records()) {
            if (r.kind == kind && r.decimals >= 2 && skip-- == 0)
                return r;
        }
        return emptyStockName();
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_client.start(&m_window, vxap::test::pagedStillMarket));
        m_table = m_client.serviceStockNames();
        m_chart = std::make_unique<C_TRANSACTION_LIST>(true);
        m_window.chart = m_chart.get();
        m_window.received.clear();
        QVERIFY(m_client.login());
    }
    void cleanup()
    {
        m_client.stop();
        m_window.chart = nullptr;
        m_chart.reset();
        m_table.reset();
    }

    void fullLoadIsTheLatestTrades()
    {
        const STOCK_NAME stock = stockOfKind(1);
        QVERIFY(stock.kind == 1);
        QVERIFY(showStock(stock));
        const SimTradeDay& day = dayOf(stock);
        const int all = day.count();
        QVERIFY(all > 3000);
        QCOMPARE(m_window.received, QList<QByteArray> { "1:" + stock.subCodeText() });
        QCOMPARE(m_chart->capacity(), all);
        QCOMPARE(m_chart->lastIndex(), all - 1);
        QCOMPARE(m_chart->closeTime(), SimTradeDay::kStockClose);
        QVERIFY(!m_chart->records()[std::size_t(all - kLatest - 1)].loaded());
        const QString difference = firstDifference(*m_chart, day, all - kLatest, all);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void liveStepsAppendTheirTrades()
    {
        const STOCK_NAME stock = stockOfKind(2);
        QVERIFY(showStock(stock));
        const SimTradeDay& day = dayOf(stock);
        const int loaded = day.count();
        QSignalSpy sent(m_client.server.get(), &SimServer::transactionUpdateSent);
        for (int step = 0; step < 5; ++step)
            m_client.server->stepOnce();
        QCOMPARE(sent.size(), 5); // every step trades
        QTRY_COMPARE_WITH_TIMEOUT(m_window.received.size(), 1 + 5, 5000);
        QCOMPARE(m_window.received.last(), "2:" + stock.subCodeText());
        QVERIFY(day.count() > loaded + 5);
        QCOMPARE(m_chart->lastIndex(), day.count() - 1);
        const QString difference = firstDifference(*m_chart, day, loaded - kLatest, day.count());
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void olderFillsCloseTheGap()
    {
        const STOCK_NAME stock = stockOfKind(1);
        QVERIFY(showStock(stock));
        const SimTradeDay& day = dayOf(stock);
        const int first = day.count() - kLatest;
        // The trade list scrolled to the trade before the first loaded one:
        // the chart asks for the hundred from it and the hundred before.
        const QList<QByteArray> requests = m_chart->olderTradeRequests(first - 1);
        QCOMPARE(requests.size(), 2);
        for (const QByteArray& text : requests)
            send(text);
        QTRY_COMPARE_WITH_TIMEOUT(m_window.received.size(), 3, 5000);
        QCOMPARE(m_window.received.mid(1), QList<QByteArray>(2, "3:" + stock.subCodeText()));
        QVERIFY(!m_chart->fillPending());
        QVERIFY(!m_chart->records()[std::size_t(first - 1 - C_TRANSACTION_LIST::kFillCount - 1)].loaded());
        const QString difference
            = firstDifference(*m_chart, day, first - 1 - C_TRANSACTION_LIST::kFillCount, day.count());
        QVERIFY2(difference.isEmpty(), qPrintable(difference));

        // From the start of the day: the whole morning in pieces.
        for (int start = 0; start < first; start += SimTradeDay::kMaxTradesPerPayload)
            send(C_TRANSACTION_LIST::requestText(stock, start, SimTradeDay::kMaxTradesPerPayload));
        const qsizetype pieces = (first + SimTradeDay::kMaxTradesPerPayload - 1) / SimTradeDay::kMaxTradesPerPayload;
        QTRY_COMPARE_WITH_TIMEOUT(m_window.received.size(), 3 + pieces, 5000);
        const QString whole = firstDifference(*m_chart, day, 0, day.count());
        QVERIFY2(whole.isEmpty(), qPrintable(whole));
    }

    void requestsThatGetNoAnswer_data()
    {
        QTest::addColumn<QByteArray>("text"); // %1 kind, %2 sub-code, %3 the day's trade count
        QTest::newRow("start past the end") << QByteArray("1;%1;%2;%3;100;");
        QTest::newRow("no trades asked") << QByteArray("1;%1;%2;0;0;");
        QTest::newRow("negative count") << QByteArray("1;%1;%2;0;-5;");
        QTest::newRow("start before -1") << QByteArray("1;%1;%2;-2;100;");
        QTest::newRow("start not a number") << QByteArray("1;%1;%2;x;100;");
        QTest::newRow("count missing") << QByteArray("1;%1;%2;0;");
        QTest::newRow("empty sub-code") << QByteArray("1;%1;;0;100;");
        QTest::newRow("unknown stock") << QByteArray("1;%1;NOSUCH;0;100;");
        QTest::newRow("leading field not 1") << QByteArray("2;%1;%2;0;100;");
        QTest::newRow("nothing") << QByteArray("");
    }
    void requestsThatGetNoAnswer()
    {
        QFETCH(QByteArray, text);
        const STOCK_NAME stock = stockOfKind(1);
        QVERIFY(showStock(stock));
        const int all = dayOf(stock).count();
        text.replace("%1", QByteArray::number(stock.kind))
            .replace("%2", stock.subCodeText())
            .replace("%3", QByteArray::number(all));
        send(text);
        // Answers come in the order asked: the fill after it is the next.
        send(C_TRANSACTION_LIST::requestText(stock, all - 1, 100));
        QTRY_COMPARE_WITH_TIMEOUT(m_window.received.size(), 2, 5000);
        QCOMPARE(m_window.received.last(), "3:" + stock.subCodeText());
        QCOMPARE(m_window.lastFirst, all - 1);
        QCOMPARE(m_chart->lastIndex(), all - 1);
    }

    // Each window of a connection streams the stock it asked for last.
    void anotherStockTakesOverTheStream()
    {
        const STOCK_NAME first = stockOfKind(1);
        const STOCK_NAME second = stockOfKind(1, 1);
        const STOCK_NAME other = stockOfKind(2);
        QVERIFY(second.kind == 1 && second.subCodeText() != first.subCodeText() && other.kind == 2);
        constexpr int kOtherWindow = kWindow + 3;
        send(C_TRANSACTION_LIST::requestText(other, -1, kLatest), kOtherWindow);
        QVERIFY(showStock(first));
        QVERIFY(showStock(second));
        QCOMPARE(m_chart->stock().subCodeText(), second.subCodeText());
        const SimTradeDay& day = dayOf(second);
        const int loaded = day.count();
        m_window.received.clear();
        m_client.server->stepOnce();
        m_client.server->stepOnce();
        // This window's new stock and the other window's stock stream, the
        // window's first stock no longer.
        QTRY_COMPARE_WITH_TIMEOUT(m_window.received.size(), 4, 5000);
        const QByteArray mine = "2:" + second.subCodeText();
        const QByteArray others = "2:" + other.subCodeText();
        QCOMPARE(m_window.received, (QList<QByteArray> { mine, others, mine, others }));
        QCOMPARE(m_chart->lastIndex(), day.count() - 1);
        const QString difference = firstDifference(*m_chart, day, loaded - kLatest, day.count());
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
};

QTEST_GUILESS_MAIN(tst_TransactionFeed)
#include "tst_transactionfeed.moc"
