// The quote board end to end: the client core asks the simulated service for
// the page of the rows on screen (class 7, code 39), the page comes back as
// payload code 5 and the streamed updates as payload code 12 with first
// byte 1, and the board fills exactly the rows it asked for with the
// service's quotes.

#include "analysis/core/AnalysisRequests.h"
#include "analysis/core/C_QUOTE.h"
#include "feed/core/AnalysisWindows.h"
#include "feed/core/FeedConnection.h"
#include "feed/core/FeedSession.h"
#include "feed/core/MessageDispatcher.h"
#include "feed/core/StockNameTable.h"
#include "sim/SimQuotes.h"
#include "sim/SimServer.h"
#include "support/ClientCore.h"
#include "support/SessionFakes.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace vxap;
using namespace vxap::sim;

namespace {

// An analysis window reduced to its quote routing: code 5 loads a page,
// code 12 with first byte 1 updates.
class QuoteWindow : public QObject {
public:
    C_QUOTE* board = nullptr;
    int pages = 0;
    int updates = 0;
    bool event(QEvent* e) override
    {
        if (e->type() != AppMessage::eventType())
            return QObject::event(e);
        const auto* m = static_cast<AppMessage*>(e);
        if (m->number() != msg::kMarketData)
            return true;
        const auto* view = m->sentPointer<BroadcastPayload>();
        const QByteArray copy(view->data, view->length); // valid only during the send
        const int code = int(m->lParam() >> 16);
        if (code == 5) {
            board->LoadPage(copy.constData(), int(copy.size()));
            ++pages;
        } else if (code == 12 && !copy.isEmpty() && copy[0] == 1) {
            board->ApplyUpdate(copy.constData() + 1, int(copy.size() - 1));
            ++updates;
        }
        return true;
    }
};

} // namespace

class tst_QuoteFeed : public QObject {
    Q_OBJECT

    QuoteWindow m_window;
    vxap::test::LoopbackClient m_client;

    bool login() { return m_client.login(); }

private Q_SLOTS:
    void init()
    {
        // The test starts the quote stream itself.
        QVERIFY(m_client.start(&m_window, [](SimServer& server) { server.setLiveRate(0); }));
    }
    void cleanup() { m_client.stop(); }

    void boardGetsThePageAndTheStreamOfItsRows()
    {
        // The client's stock table from the service's own pages.
        const std::unique_ptr<StockNameTable> names = m_client.serviceStockNames();
        const StockNameTable& table = *names;
        QVERIFY(table.count() > 20);

        C_QUOTE board;
        board.setClientSize(QSize(1600, board.rowPitch() * 6)); // five rows
        board.SetList(table.records().data(), table.count());
        QVERIFY(board.SetTopRow(3));
        m_window.board = &board;
        QVERIFY(login());

        const QList<QByteArray> asked = board.VisibleCodes().split(';').mid(0, 5);
        const AnalysisRequest request = codeRequest(5, board.VisibleCodes(), 7);
        m_client.core->connection->SendRequest(request.bytes, request.longForm);
        QTRY_COMPARE_WITH_TIMEOUT(m_window.pages, 1, 5000);
        QCOMPARE(m_client.server->quoteCodes(m_client.server->connectionIds().first()), asked);

        // Exactly the rows on screen hold the service's quotes.
        SimMarket& market = m_client.server->market();
        for (int i = 0; i < table.count(); ++i) {
            const QuoteRow& r = *board.row(i);
            const bool shown = i >= 2 && i < 7;
            QCOMPARE(r.value(QiLast) != 0, shown);
            if (!shown)
                continue;
            const SimQuote* q = market.quote(r.stock.codeText());
            QVERIFY(q);
            const double scale = std::pow(10.0, q->decimals);
            QCOMPARE(r.decimals, q->decimals);
            QCOMPARE(r.value(QiLast), double(q->last) / scale);
            QCOMPARE(r.value(QiPrevClose), double(q->previousClose) / scale);
            QCOMPARE(r.value(QiAsk1 + 18), double(q->asks[4]) / scale); // item 28
            QCOMPARE(r.value(QiVolume), double(q->volume));
        }

        // The stream: once every row has had an update (each changes the
        // volume) the board still mirrors the state.
        QList<double> pageVolumes;
        for (int i = 2; i < 7; ++i)
            pageVolumes << board.row(i)->value(QiVolume);
        const auto everyRowUpdated = [&] {
            for (int i = 2; i < 7; ++i) {
                if (board.row(i)->value(QiVolume) == pageVolumes.at(i - 2))
                    return false;
            }
            return true;
        };
        QSignalSpy sent(m_client.server.get(), &SimServer::quoteUpdateSent);
        m_client.server->setLiveRate(50);
        QTRY_VERIFY_WITH_TIMEOUT(m_window.updates >= 3 && everyRowUpdated(), 5000);
        m_client.server->setLiveRate(0);
        // Updates already on their way still arrive: wait for every one sent.
        QTRY_COMPARE_WITH_TIMEOUT(m_window.updates, int(sent.size()), 5000);
        for (int i = 2; i < 7; ++i) {
            const QuoteRow& r = *board.row(i);
            const SimQuote* q = market.quote(r.stock.codeText());
            const double scale = std::pow(10.0, q->decimals);
            QCOMPARE(r.value(QiLast), double(q->last) / scale);
            QCOMPARE(r.value(QiHigh), double(q->high) / scale);
            QCOMPARE(r.value(QiBid1), double(q->bids[0]) / scale);
            QCOMPARE(r.value(QiBidVolume1), double(q->bidVolumes[0]));
            QCOMPARE(r.value(QiVolume), double(q->volume));
            // The turnover travels in whole multiples of the market's unit.
            const auto unit = SimQuotes::turnoverMultiplier(q->kind, q->market);
            const auto units = q->turnover / unit;
            QCOMPARE(r.value(QiTurnover), double(units * unit));
            QCOMPARE(r.value(QiChange), r.value(QiLast) - r.value(QiPrevClose));
        }
    }
};

QTEST_MAIN(tst_QuoteFeed)
#include "tst_quotefeed.moc"
