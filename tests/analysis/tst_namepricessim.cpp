// The name list's prices end to end: the client core sends the packed
// request of the visible rows to the simulated service over loopback, the
// answer comes back as payload code 12 with first byte 2, and the list's
// parser fills exactly the requested rows with the service's prices.

#include "analysis/core/AnalysisRequests.h"
#include "analysis/core/NameListRows.h"
#include "feed/core/AnalysisWindows.h"
#include "feed/core/FeedConnection.h"
#include "feed/core/FeedSession.h"
#include "feed/core/MessageDispatcher.h"
#include "sim/SimNamePrices.h"
#include "sim/SimServer.h"
#include "support/NameListFixtures.h"
#include "support/ClientCore.h"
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

    bool login()
    {
        return m_client.core->loginDemo(m_client.ui);
    }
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

private Q_SLOTS:
    void init() { QVERIFY(m_client.start(&m_window)); }
    void cleanup() { m_client.stop(); }

    void visibleRowsGetTheServicePrices()
    {
        QVERIFY(login());
        NameListRows rows(true);
        rows.fill({ stockRecord(1, 0, "600000", "PUFA"), stockRecord(1, 0, "600036", "CMB"),
            stockRecord(2, 0, "000001", "PINGAN"), stockRecord(3, 0, "000001", "SHIDX") });
        QVERIFY(rows.setVisibleRows(1, 2));
        const AnalysisRequest request = codeRequest(13, rows.priceRequestText(), 0);
        QVERIFY(request.longForm);
        m_client.core->connection->SendRequest(request.bytes, request.longForm);
        QTRY_COMPARE_WITH_TIMEOUT(namePricePayloads().size(), 1, 5000);

        const QByteArray payload = namePricePayloads().first();
        QCOMPARE(rows.applyPriceUpdate(payload.constData() + 1, int(payload.size() - 1)), QList<int>({ 1, 2 }));
        const SimNamePrices reference; // same seed, first step: what the server sent
        for (int row : { 1, 2 }) {
            const STOCK_NAME& r = *rows.record(row);
            const SimNamePrices::Quote q = reference.quote(r.kind, r.subCodeText());
            const NamePriceRow p = rows.priceRow(row);
            QCOMPARE(p.last, q.last / 100.0);
            QCOMPARE(p.previousClose, q.previousClose / 100.0);
            QCOMPARE(p.limitUp, q.limitUp / 100.0);
            QCOMPARE(p.limitDown, q.limitDown / 100.0);
            QVERIFY(p.low <= p.last && p.last <= p.high);
            QVERIFY(p.low <= p.open && p.open <= p.high);
        }
        QCOMPARE(rows.priceRow(0).last, 0.0); // not on screen, not asked for
        QCOMPARE(rows.priceRow(3).last, 0.0);
    }

    void answersOnlyValidCodes()
    {
        SimNamePrices prices;
        QVERIFY(prices.answer("0;").isEmpty());
        QVERIFY(prices.answer("0;x,600000;1,;1,a b;").isEmpty());
        const QByteArray one = prices.answer("0;1,600000;");
        QVERIFY(one.startsWith("\x02"
                               "E1,A600000,B2,N"));
        QVERIFY(one.endsWith(';'));
        QCOMPARE(prices.step(), 3); // every answer moves the market
    }
};

QTEST_GUILESS_MAIN(tst_NamePricesSim)
#include "tst_namepricessim.moc"
