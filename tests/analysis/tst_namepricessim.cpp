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
#include "foundation/Edition.h"
#include "foundation/SettingsStore.h"
#include "sim/SimNamePrices.h"
#include "sim/SimServer.h"
#include "support/NameListFixtures.h"
#include "support/ClientCore.h"
#include "support/SessionFakes.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace vxap;
using namespace vxap::sim;
using vxap::test::stockRecord;

class tst_NamePricesSim : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SimServer> m_server;
    std::unique_ptr<vxap::test::ClientCore> m_core;
    AnalysisWindows m_windows;
    vxap::test::RecordingWindow m_window;
    vxap::test::FakeSessionUi m_ui;

    bool login()
    {
        return m_core->loginDemo(m_ui);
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
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        setSettingsLocation(settingsLocationInDir(m_dir->path()));
        setEditions(parseEditionSwitches({ "vxap" }, "zh_CN"));
        m_windows.setChildSource([this] { return QList<QObject*> { &m_window }; });
        m_server = std::make_unique<SimServer>();
        QVERIFY(m_server->listen());
        m_core = std::make_unique<vxap::test::ClientCore>(&m_windows, &m_ui);
        m_core->session->setFixedTarget({ QStringLiteral("127.0.0.1"), m_server->port() });
    }
    void cleanup()
    {
        m_core.reset();
        m_server.reset();
        m_dir.reset();
    }

    void visibleRowsGetTheServicePrices()
    {
        QVERIFY(login());
        NameListRows rows(true);
        rows.fill({ stockRecord(1, 0, "600000", "PUFA"), stockRecord(1, 0, "600036", "CMB"),
            stockRecord(2, 0, "000001", "PINGAN"), stockRecord(3, 0, "000001", "SHIDX") });
        QVERIFY(rows.setVisibleRows(1, 2));
        const AnalysisRequest request = codeRequest(13, rows.priceRequestText(), 0);
        QVERIFY(request.longForm);
        m_core->connection->SendRequest(request.bytes, request.longForm);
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
