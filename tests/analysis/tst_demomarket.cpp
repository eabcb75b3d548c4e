// One market in the demo: the client core logs in to the service `vxap
// --demo` runs, on loopback, and asks for a stock's name-list prices (packed
// class 6 code 2), quotes (code 39) and day chart (code 26). The client's own
// engines take the answers (the name list's rows, the quote board, the day
// chart), and the price each prints for the stock, with the stock's
// decimals, is the same: the name list's price, the quote board's last price
// and the day chart's last close. The market's live steps then move all
// three together.

#include "analysis/core/AnalysisRequests.h"
#include "analysis/core/C_QUOTE.h"
#include "analysis/core/NameListRows.h"
#include "analysis/core/QuoteRow.h"
#include "analysis/ui/NameRowPainter.h"
#include "charts/C_K_CHART.h"
#include "feed/core/AnalysisWindows.h"
#include "feed/core/FeedConnection.h"
#include "feed/core/StockNameTable.h"
#include "foundation/Edition.h"
#include "platform/AppMessage.h"
#include "sim/SimServer.h"
#include "support/ClientCore.h"
#include "support/SessionFakes.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace vxap;
using namespace vxap::sim;

Q_DECLARE_METATYPE(vxap::sim::SimEdition)
Q_DECLARE_METATYPE(vxap::sim::SimDayForm)

namespace {

constexpr int kWindow = 0;
constexpr int kRows = 5; // rows on screen in the name list and the quote board

// An analysis window reduced to the three engines that show a stock's price,
// each given what the window routes to it.
class MarketWindow : public QObject {
public:
    NameListRows* nameList = nullptr;
    C_QUOTE* board = nullptr;
    C_K_CHART* chart = nullptr;
    STOCK_NAME stock = emptyStockName(); // the day chart's stock
    int namePrices = 0; // payload code 12, first byte 2
    int quotePages = 0; // code 5
    int quoteUpdates = 0; // code 12, first byte 1
    int dayLoads = 0; // code 0, or 10 with lead 10 or 100
    int dayUpdates = 0; // code 6, or 10 with lead 12 or 101

    bool event(QEvent* e) override
    {
        if (e->type() != AppMessage::eventType())
            return QObject::event(e);
        const auto* m = static_cast<AppMessage*>(e);
        if (m->number() != msg::kMarketData)
            return true;
        const auto* view = m->sentPointer<BroadcastPayload>();
        const QByteArray copy(view->data, view->length); // valid only during the send
        const char* data = copy.constData();
        const int length = int(copy.size());
        const int lead = length > 0 ? quint8(data[0]) : -1;
        switch (int(m->lParam() >> 16)) {
        // The board draws on the window's next frame: here one follows
        // every payload.
        case 5:
            board->LoadPage(data, length);
            board->tick();
            ++quotePages;
            break;
        case 12:
            if (lead == 1) {
                board->ApplyUpdate(data + 1, length - 1);
                board->tick();
                ++quoteUpdates;
            } else if (lead == 2) {
                nameList->applyPriceUpdate(data + 1, length - 1);
                ++namePrices;
            }
            break;
        case 0:
            chart->LoadDayFull(data, length, stock.codeText());
            ++dayLoads;
            break;
        case 6:
            chart->UpdateDayLive(data, length, stock.codeText());
            ++dayUpdates;
            break;
        case 10:
            if (lead == 10 || lead == 12)
                chart->LoadDayCoded(data + 1, length - 1, lead, stock);
            else if (lead == 100 || lead == 101)
                chart->LoadDayCompact(data + 1, length - 1, lead, stock);
            dayLoads += lead == 10 || lead == 100;
            dayUpdates += lead == 12 || lead == 101;
            break;
        default:
            break;
        }
        return true;
    }
};

} // namespace

class tst_DemoMarket : public QObject {
    Q_OBJECT

    MarketWindow m_window;
    vxap::test::LoopbackClient m_client;
    std::unique_ptr<StockNameTable> m_table;
    std::unique_ptr<NameListRows> m_rows;
    std::unique_ptr<C_QUOTE> m_board;
    std::unique_ptr<C_K_CHART> m_chart;
    int m_first = 0; // the list index of the first row on screen

    void send(const AnalysisRequest& request)
    {
        m_client.core->connection->SendRequest(request.bytes, request.longForm);
    }
    // The prices of list row i as the client prints them: the name list's
    // price cell, the quote board's last-price cell and, for the day
    // chart's stock, the close of its last real bar in the chart's format.
    QString namePrice(int i) const { return priceCellTexts(m_rows->priceRow(i), 0, false).price; }
    QString quotePrice(int i) const
    {
        for (int column = 1; column < m_board->columnCount(); ++column) {
            if (m_board->columnItem(column) == QiLast)
                return QString::fromLatin1(m_board->cellText(column, i + 1).trimmed());
        }
        return {};
    }
    QString dayClose() const
    {
        const auto bars = m_chart->bars();
        return QString::asprintf(m_chart->priceFormat().constData(), bars[bars.size() - 2].close);
    }
    // The market's last price of list row i.
    QString marketPrice(int i) const
    {
        const STOCK_NAME& r = m_rows->records()[std::size_t(i)];
        const SimQuote* q = m_client.server->market().quoteByKind(r.kind, r.subCodeText());
        return q ? QString::fromLatin1(SimQuotes::priceText(q->last, q->decimals)) : QString();
    }
    // The first row on screen whose three prices differ, or empty.
    QString disagreement() const
    {
        for (int i = m_first; i < m_first + kRows; ++i) {
            const STOCK_NAME& r = m_rows->records()[std::size_t(i)];
            const QString market = marketPrice(i);
            QString day;
            if (r.kind == m_window.stock.kind && r.subCodeText() == m_window.stock.subCodeText())
                day = dayClose();
            if (namePrice(i) != market || quotePrice(i) != market || (!day.isEmpty() && day != market))
                return QStringLiteral("%1: name list %2, quote %3, day close %4, market %5")
                    .arg(QString::fromLatin1(r.codeText()), namePrice(i), quotePrice(i), day, market);
        }
        return {};
    }

private Q_SLOTS:
    void cleanup()
    {
        m_client.stop();
        m_window.nameList = nullptr;
        m_window.board = nullptr;
        m_window.chart = nullptr;
        m_window.namePrices = m_window.quotePages = m_window.quoteUpdates = 0;
        m_window.dayLoads = m_window.dayUpdates = 0;
        m_chart.reset();
        m_board.reset();
        m_rows.reset();
        m_table.reset();
    }

    void oneStockOnePriceBeforeAndAfterLiveSteps_data()
    {
        QTest::addColumn<SimEdition>("edition");
        QTest::addColumn<SimDayForm>("dayForm");
        QTest::newRow("simplified demo") << SimEdition::Simplified << SimDayForm::Full;
        QTest::newRow("traditional demo") << SimEdition::Traditional << SimDayForm::Full;
        QTest::newRow("coded day charts") << SimEdition::Simplified << SimDayForm::Coded;
        QTest::newRow("compact day charts") << SimEdition::Simplified << SimDayForm::Compact;
    }
    void oneStockOnePriceBeforeAndAfterLiveSteps()
    {
        QFETCH(SimEdition, edition);
        QFETCH(SimDayForm, dayForm);
        const bool simplified = edition == SimEdition::Simplified;
        QVERIFY(m_client.start(&m_window, [&](SimServer& server) {
            server.setUpDemo(edition);
            server.setDayForm(dayForm);
            server.setLiveRate(0); // the test takes the steps itself
        }));
        setEditions(parseEditionSwitches({ "vxap", simplified ? "CHINA" : "TAIWAN" }, simplified ? "zh_CN" : "zh_TW"));
        SimServer& server = *m_client.server;

        // The client's stock table from the service's pages; five of its
        // stocks on screen, the middle one on the day chart.
        m_table = m_client.serviceStockNames(simplified);
        const std::vector<STOCK_NAME> records(m_table->records().begin(), m_table->records().end());
        QVERIFY(records.size() > 40);
        m_first = 30;
        const STOCK_NAME stock = records[std::size_t(m_first) + 2];
        QCOMPARE(int(stock.decimals), 2);

        m_rows = std::make_unique<NameListRows>(simplified);
        m_rows->fill(records);
        QVERIFY(m_rows->setVisibleRows(m_first, kRows));
        m_board = std::make_unique<C_QUOTE>();
        m_board->setClientSize(QSize(1600, m_board->rowPitch() * (kRows + 1)));
        m_board->SetList(records.data(), int(records.size()));
        QVERIFY(m_board->SetTopRow(m_first + 1));
        m_chart = std::make_unique<C_K_CHART>(nullptr, simplified);
        m_chart->setStockTable(m_table.get());
        m_window.nameList = m_rows.get();
        m_window.board = m_board.get();
        m_window.chart = m_chart.get();
        m_window.stock = stock;
        QVERIFY(m_client.login());

        // The three requests a window sends for its list and its stock.
        send(codeRequest(13, m_rows->priceRequestText(), kWindow));
        send(codeRequest(5, m_board->VisibleCodes(), kWindow));
        send(stockRequest(0, stock, kWindow));
        QTRY_VERIFY_WITH_TIMEOUT(m_window.namePrices == 1 && m_window.quotePages == 1 && m_window.dayLoads == 1, 10000);
        QCOMPARE(m_chart->displayCode(), stock.codeText());
        const QString before = namePrice(m_first + 2);
        QVERIFY(!before.isEmpty());
        QVERIFY2(disagreement().isEmpty(), qPrintable(disagreement()));

        // Live steps until the stock's price moved and each engine has had
        // updates; then every update sent has to arrive.
        QSignalSpy namesSent(&server, &SimServer::namePriceUpdateSent);
        QSignalSpy quotesSent(&server, &SimServer::quoteUpdateSent);
        QSignalSpy daysSent(&server, &SimServer::dayUpdateSent);
        server.setLiveRate(50);
        QTRY_VERIFY_WITH_TIMEOUT(namePrice(m_first + 2) != before && m_window.dayUpdates > 0
                && m_window.quoteUpdates > 0 && m_window.namePrices > 1,
            10000);
        server.setLiveRate(0);
        QTRY_VERIFY_WITH_TIMEOUT(m_window.namePrices == 1 + namesSent.size()
                && m_window.quoteUpdates == quotesSent.size() && m_window.dayUpdates == daysSent.size(),
            10000);
        QVERIFY2(disagreement().isEmpty(), qPrintable(disagreement()));
        QCOMPARE(dayClose(), marketPrice(m_first + 2));
    }
};

QTEST_MAIN(tst_DemoMarket)
#include "tst_demomarket.moc"
