// The name list's prices end to end: the client core sends the packed
// request of the visible rows to the simulated service over loopback, the
// answer comes back as payload code 12 with first byte 2, and the list's
// parser fills exactly the requested rows with the market's prices; the
// market's live steps then stream the rows that changed until the window
// asks for none.

#include "analysis/core/AnalysisRequests.h"
#include "analysis/core/NameListRows.h"
#include "feed/core/AnalysisWindows.h"
#include "feed/core/FeedConnection.h"
#include "feed/core/FeedSession.h"
#include "feed/core/MessageDispatcher.h"
#include "sim/SimNamePrices.h"
#include "sim/SimServer.h"
#include "support/ClientCore.h"
#include "support/NameListFixtures.h"
#include "support/SessionFakes.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace vxap;
using namespace vxap::sim;
using vxap::test::stockRecord;

class tst_NamePricesSim : public QObject {
    Q_OBJECT

    vxap::test::RecordingWindow m_window;
    vxap::test::LoopbackClient m_client;

    bool login() { return m_client.core->loginDemo(m_client.ui); }
    // The code 12 payloads received so far.
    QList<QByteArray> namePricePayloads() const
    {
        QList<QByteArray> out;
        for (const auto& [code, payload] : m_window.received) {
            if (code == 12 && payload.startsWith(char(SimNamePrices::kReplyKind)))
                out << payload;
        }
        return out;
    }
    void send(const QByteArray& text)
    {
        const AnalysisRequest request = codeRequest(13, text, 0);
        QVERIFY(request.longForm);
        m_client.core->connection->SendRequest(request.bytes, request.longForm);
    }
    // The rows hold the market's prices now.
    void compareWithMarket(const NameListRows& rows, const QList<int>& shown)
    {
        SimMarket& market = m_client.server->market();
        for (int row : shown) {
            const STOCK_NAME& r = *rows.record(row);
            const SimQuote* q = market.quoteByKind(r.kind, r.subCodeText());
            QVERIFY(q);
            const double scale = double(SimMarket::scaleOf(q->decimals));
            const NamePriceRow p = rows.priceRow(row);
            QCOMPARE(p.decimals, q->decimals);
            QCOMPARE(p.last, double(q->last) / scale);
            QCOMPARE(p.open, double(q->open) / scale);
            QCOMPARE(p.high, double(q->high) / scale);
            QCOMPARE(p.low, double(q->low) / scale);
            QCOMPARE(p.previousClose, double(q->previousClose) / scale);
            QCOMPARE(p.limitUp, double(q->limitUp) / scale);
            QCOMPARE(p.limitDown, double(q->limitDown) / scale);
        }
    }

private Q_SLOTS:
    void init()
    {
        // The test starts the live steps itself.
        m_window.received.clear();
        QVERIFY(m_client.start(&m_window, [](SimServer& server) { server.setLiveRate(0); }));
    }
    void cleanup() { m_client.stop(); }

    void visibleRowsGetTheServicePrices()
    {
        QVERIFY(login());
        NameListRows rows(true);
        rows.fill({ stockRecord(1, 0, "600000", "PUFA"), stockRecord(1, 0, "600036", "CMB"),
            stockRecord(2, 0, "000001", "PINGAN"), stockRecord(3, 0, "000001", "SHIDX") });
        QVERIFY(rows.setVisibleRows(1, 2));
        send(rows.priceRequestText());
        QTRY_COMPARE_WITH_TIMEOUT(namePricePayloads().size(), 1, 5000);

        const QByteArray payload = namePricePayloads().first();
        QCOMPARE(rows.applyPriceUpdate(payload.constData() + 1, int(payload.size() - 1)), QList<int>({ 1, 2 }));
        compareWithMarket(rows, { 1, 2 });
        if (QTest::currentTestFailed())
            return;
        for (int row : { 1, 2 }) {
            const NamePriceRow p = rows.priceRow(row);
            QVERIFY(p.low <= p.last && p.last <= p.high);
            QVERIFY(p.low <= p.open && p.open <= p.high);
        }
        QCOMPARE(rows.priceRow(0).last, 0.0); // not on screen, not asked for
        QCOMPARE(rows.priceRow(3).last, 0.0);
    }

    void liveStepsStreamTheChangedRowsUntilStopped()
    {
        QVERIFY(login());
        NameListRows rows(true);
        rows.fill({ stockRecord(1, 0, "600000", "PUFA"), stockRecord(1, 0, "600036", "CMB"),
            stockRecord(2, 0, "000001", "PINGAN"), stockRecord(3, 0, "000001", "SHIDX") });
        QVERIFY(rows.setVisibleRows(0, 4));
        send(rows.priceRequestText());
        QTRY_COMPARE_WITH_TIMEOUT(namePricePayloads().size(), 1, 5000);
        const QByteArray answer = namePricePayloads().first();
        rows.applyPriceUpdate(answer.constData() + 1, int(answer.size() - 1));
        const QList<double> answered { rows.priceRow(0).last, rows.priceRow(1).last, rows.priceRow(2).last,
            rows.priceRow(3).last };

        SimServer& server = *m_client.server;
        QSignalSpy streamed(&server, &SimServer::namePriceUpdateSent);
        server.setLiveRate(50);
        QTRY_VERIFY_WITH_TIMEOUT(streamed.size() >= 5, 5000);
        server.setLiveRate(0);
        // Updates already on their way still arrive: wait for every one sent.
        QTRY_COMPARE_WITH_TIMEOUT(namePricePayloads().size(), 1 + int(streamed.size()), 5000);
        int changedRecords = 0;
        for (const QByteArray& update : namePricePayloads().mid(1)) {
            // Only the rows that changed in a step: never all four every time.
            changedRecords += int(update.count(';'));
            rows.applyPriceUpdate(update.constData() + 1, int(update.size() - 1));
        }
        QVERIFY(changedRecords < 4 * int(streamed.size()));
        compareWithMarket(rows, { 0, 1, 2, 3 });
        if (QTest::currentTestFailed())
            return;
        QVERIFY(rows.priceRow(0).last != answered.at(0) || rows.priceRow(1).last != answered.at(1)
            || rows.priceRow(2).last != answered.at(2) || rows.priceRow(3).last != answered.at(3));

        // A list without prices asks for none: the steps go on without it.
        QSignalSpy requests(&server, &SimServer::requestReceived);
        send(QByteArray());
        QTRY_VERIFY_WITH_TIMEOUT(!requests.isEmpty(), 5000);
        const int before = int(streamed.size());
        const qint64 steps = server.market().steps();
        server.setLiveRate(50);
        QTRY_VERIFY_WITH_TIMEOUT(server.market().steps() >= steps + 5, 5000);
        server.setLiveRate(0);
        QCOMPARE(int(streamed.size()), before);
    }

    void answersOnlyValidCodes()
    {
        const SimStockTable table(SimEdition::Simplified, SimStockTable::kDefaultCount, 1);
        SimMarket market(table, 1);
        QVERIFY(SimNamePrices::parse("0;").valid);
        QVERIFY(SimNamePrices::parse("0;").stocks.isEmpty());
        QVERIFY(!SimNamePrices::parse("x;1,600000;").valid);
        QVERIFY(SimNamePrices::parse("0;x,600000;1,;1,a b;70000,600000;1,600000,1;").stocks.isEmpty());
        const SimNamePrices::Request request = SimNamePrices::parse("3;1,600000;1,NOSUCH;");
        QCOMPARE(request.window, 3);
        QCOMPARE(request.stocks.size(), 2);
        // Stocks the market does not have get no record.
        const QByteArray one = SimNamePrices::payload(market, request.stocks);
        QVERIFY(one.startsWith("\x02"
                               "E1,A600000,B2,N"));
        QCOMPARE(one.count(';'), 1);
        QVERIFY(SimNamePrices::payload(market, { { 1, "NOSUCH" } }).isEmpty());
        // Before any step nothing changed.
        QVERIFY(SimNamePrices::payload(market, request.stocks, true).isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_NamePricesSim)
#include "tst_namepricessim.moc"
