// The name list widget: rows drawn with their state bars, price cells and
// candles (checked on rendered pixels), activation, Page Up/Down, Space,
// the visible-row signal, the blink tick, and price updates drawn on the
// frame clock.

#include "analysis/core/FrameClock.h"
#include "analysis/ui/StringGridStockName.h"
#include "foundation/Edition.h"
#include "support/NameListFixtures.h"
#include "support/OnScreen.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace vxap;
using vxap::test::stockRecord;

Q_DECLARE_METATYPE(vxap::STOCK_NAME)

namespace {
constexpr int kRowHeight = 20;

std::vector<STOCK_NAME> fiveStocks()
{
    return { stockRecord(1, 0, "600000", "PUFA", 7), stockRecord(1, 0, "600036", "CMB", 5),
        stockRecord(1, 0, "600100", "SOFT", 1), stockRecord(2, 0, "000001", "PINGAN", 0),
        stockRecord(3, 0, "000001", "SHIDX", 8) };
}

bool near(QRgb a, QColor b, int tolerance = 40)
{
    return qAbs(qRed(a) - b.red()) <= tolerance && qAbs(qGreen(a) - b.green()) <= tolerance
        && qAbs(qBlue(a) - b.blue()) <= tolerance;
}

// The paint events of a widget and the part each repaints.
struct PaintWatch : QObject {
    int paints = 0;
    QRegion region;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            ++paints;
            region += static_cast<QPaintEvent*>(e)->region();
        }
        return false;
    }
};

using test::onScreen;

QImage render(StringGridStockName& grid, const QString& name)
{
    QImage image = grid.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString dir = QDir::temp().filePath(QStringLiteral("vxap-namelist"));
    QDir().mkpath(dir);
    image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    return image;
}
} // namespace

class tst_StockNameListView : public QObject {
    Q_OBJECT

    std::unique_ptr<StringGridStockName> m_grid;

private Q_SLOTS:
    void init()
    {
        EditionSwitches e;
        e.simplifiedEdition = true;
        setEditions(e);
        m_grid = std::make_unique<StringGridStockName>();
        m_grid->setRowHeight(kRowHeight);
        m_grid->resize(260, kRowHeight * 3 + 2 * m_grid->frameWidth());
        m_grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
        m_grid->fillNameList(fiveStocks());
    }
    void cleanup() { m_grid.reset(); }

    void stateBarAndRowColors()
    {
        m_grid->setCurrentRow(4); // keep the frame away from rows 0..1
        m_grid->setCurrentRow(0);
        m_grid->setCurrentRow(2);
        const QImage image = render(*m_grid, QStringLiteral("statebars"));
        const int mid0 = kRowHeight / 2;
        // Row 0, state 7 ("B"): a yellow bar at the left; row 1, state 5
        // ("U"): black with a filled white square at the edge.
        QVERIFY2(near(image.pixel(4, mid0), Qt::yellow), "yellow bar of a B row");
        QVERIFY(near(image.pixel(4, kRowHeight + 15), Qt::black)); // below the square
        QVERIFY(near(image.pixel(2, kRowHeight + mid0), Qt::white));
        // The background alternates: row 0 0xEBEBEB, row 1 0xE6E6E6, with a
        // 0xD2D2D2 line at each row's bottom.
        QCOMPARE(image.pixel(image.width() - 4, 3), qRgb(0xEB, 0xEB, 0xEB));
        QCOMPARE(image.pixel(image.width() - 4, kRowHeight + 3), qRgb(0xE6, 0xE6, 0xE6));
        QCOMPARE(image.pixel(image.width() - 4, kRowHeight - 1), qRgb(0xD2, 0xD2, 0xD2));
        // Row text of a B row is red, of a U row blue.
        bool red = false, blue = false;
        for (int x = 12; x < 120; ++x) {
            for (int y = 2; y < kRowHeight - 2; ++y) {
                const QRgb p0 = image.pixel(x, y);
                const QRgb p1 = image.pixel(x, kRowHeight + y);
                red |= qRed(p0) > 180 && qGreen(p0) < 90 && qBlue(p0) < 90;
                blue |= qBlue(p1) > 180 && qRed(p1) < 90 && qGreen(p1) < 90;
            }
        }
        QVERIFY(red);
        QVERIFY(blue);
        // The selected row (2) has a frame, the others not.
        const int frameY = 2 * kRowHeight + 1;
        QVERIFY(near(image.pixel(image.width() / 2, frameY), m_grid->colors().selectedFrame, 30));
        QVERIFY(!near(image.pixel(image.width() / 2, 1), m_grid->colors().selectedFrame, 60));
    }

    void priceCellAndCandle()
    {
        const QByteArray update = "E1,A600000,B2,N1100,O100,H-50,L150,R50;" // up: open 10.00 < last 11.00
                                  "E1,A600036,B2,N900,O-100,H-200,L0,R-50;"; // down: open 10.00 > last 9.00
        m_grid->applyPriceUpdate(update.constData(), int(update.size()));
        m_grid->setPricesShown(true);
        m_grid->setCurrentRow(2);
        const QImage image = render(*m_grid, QStringLiteral("prices"));
        const int candleX = image.width() - 7 - 2 - 1 + 3; // centre of the candle box
        auto columnHas = [&](int row, const QColor& color) {
            for (int y = row * kRowHeight + 2; y < (row + 1) * kRowHeight - 2; ++y) {
                for (int x = candleX - 3; x <= candleX + 3; ++x) {
                    if (near(image.pixel(x, y), color, 30))
                        return true;
                }
            }
            return false;
        };
        QVERIFY2(columnHas(0, m_grid->colors().candleUp), "up candle");
        QVERIFY(!columnHas(0, m_grid->colors().candleDown));
        QVERIFY2(columnHas(1, m_grid->colors().candleDown), "down candle");
        QVERIFY(!columnHas(1, m_grid->colors().candleUp));
        // Row 1's low is 9.00 = last, open 10.00 at the top of the body: the
        // body reaches from the open's height to the row's bottom margin.
        // Row 2 has no prices: no candle, no price text.
        QVERIFY(!columnHas(2, m_grid->colors().candleUp) && !columnHas(2, m_grid->colors().candleDown));
        // The price cell of the up row is drawn in the list's up color.
        bool upText = false;
        for (int x = 40; x < candleX - 6; ++x) {
            for (int y = 3; y < kRowHeight - 3; ++y)
                upText |= near(image.pixel(x, y), m_grid->colors().priceUp, 60);
        }
        QVERIFY(upText);
    }

    // Price updates repaint only the price cells of the rows they changed,
    // at most once per frame however many arrive, and only on a frame tick;
    // the screen then shows what a full repaint of the list draws.
    void priceUpdatesRepaintTheirRowsOncePerFrame()
    {
        m_grid->fillNameList(fiveStocks());
        m_grid->setPricesShown(true);
        m_grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
        FrameClock* clock = m_grid->frameClock();
        QTRY_VERIFY(!clock->running());
        QCoreApplication::processEvents(); // the first paint
        PaintWatch watch;
        m_grid->viewport()->installEventFilter(&watch);
        const qint64 frames = clock->frameCount();
        // Ten updates of the second row, each handled by the event loop.
        for (int n = 0; n < 10; ++n) {
            const QByteArray update
                = "E1,A600036,B2,N" + QByteArray::number(1000 + n) + ",R" + QByteArray::number(n) + ';';
            m_grid->applyPriceUpdate(update.constData(), int(update.size()));
            QCoreApplication::processEvents();
        }
        QTRY_VERIFY(!clock->running());
        QVERIFY(watch.paints >= 1);
        QVERIFY2(watch.paints <= clock->frameCount() - frames,
            qPrintable(QStringLiteral("%1 paints in %2 frames").arg(watch.paints).arg(clock->frameCount() - frames)));
        QVERIFY(!watch.region.isEmpty());
        QVERIFY(m_grid->rowRect(1).contains(watch.region.boundingRect()));
        QCOMPARE(m_grid->rows().priceRow(1).last, 10.09);
        QCOMPARE(
            onScreen(m_grid->viewport()), m_grid->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32));
        // An update of a row that is not on screen repaints nothing.
        watch.paints = 0;
        const QByteArray hidden = "E3,A000001,B2,N1000;";
        m_grid->applyPriceUpdate(hidden.constData(), int(hidden.size()));
        QVERIFY(!clock->running());
    }

    void candleNeedsConsistentPrices()
    {
        // last above high: no candle.
        const QByteArray update = "E1,A600000,B2,N1100,O100,H100,L150;";
        m_grid->applyPriceUpdate(update.constData(), int(update.size()));
        m_grid->setPricesShown(true);
        const QImage image = render(*m_grid, QStringLiteral("nocandle"));
        const int candleX = image.width() - 7;
        for (int y = 2; y < kRowHeight - 2; ++y) {
            QVERIFY(!near(image.pixel(candleX, y), m_grid->colors().candleUp, 30));
            QVERIFY(!near(image.pixel(candleX, y), m_grid->colors().candleDown, 30));
        }
    }

    void activationAndKeys()
    {
        QSignalSpy activated(m_grid.get(), &StringGridStockName::rowActivated);
        QSignalSpy clicked(m_grid.get(), &StringGridStockName::rowClicked);
        QSignalSpy space(m_grid.get(), &StringGridStockName::spacePressed);
        const QPoint row1 = m_grid->rowRect(1).center();
        QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, row1);
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(activated.size(), 0);
        QCOMPARE(m_grid->currentRow(), 1);
        QVERIFY(m_grid->toolTip().contains(QStringLiteral("1600036")) == false);
        QVERIFY(m_grid->toolTip().contains(QStringLiteral("0600036")));
        QTest::mouseDClick(m_grid->viewport(), Qt::LeftButton, {}, row1);
        QCOMPARE(activated.size(), 1);
        QCOMPARE(activated.last().at(0).value<STOCK_NAME>().codeText(), QByteArray("0600036"));
        QTest::keyClick(m_grid.get(), Qt::Key_Return);
        QCOMPARE(activated.size(), 2);
        QTest::keyClick(m_grid.get(), Qt::Key_Space);
        QCOMPARE(space.size(), 1);

        m_grid->setSingleClick(true);
        QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, m_grid->rowRect(0).center());
        QCOMPARE(activated.size(), 3);
        QCOMPARE(m_grid->toolTip().left(10), QString::fromUtf8("双击此列，查看此商品"));
    }

    void pageDownOnTheLastRowDoesNothing()
    {
        QSignalSpy activated(m_grid.get(), &StringGridStockName::rowActivated);
        QVERIFY(m_grid->setCurrentRow(3));
        QVERIFY(m_grid->showAdjacent(+1));
        QCOMPARE(activated.size(), 1);
        QCOMPARE(m_grid->currentRow(), 4);
        QVERIFY(!m_grid->showAdjacent(+1));
        QCOMPARE(activated.size(), 1);
        QCOMPARE(m_grid->currentRow(), 4);
        // The selected row was scrolled into view.
        QVERIFY(m_grid->rowRect(4).bottom() <= m_grid->viewport()->height());
    }

    void visibleRowsAskForPrices()
    {
        QSignalSpy visible(m_grid.get(), &StringGridStockName::visibleRowsChanged);
        m_grid->verticalScrollBar()->setValue(1); // no prices shown: no request
        QCOMPARE(visible.size(), 0);
        m_grid->setPricesShown(true);
        QCOMPARE(visible.size(), 1);
        QCOMPARE(m_grid->priceRequestText(), QByteArray("1,600036;1,600100;2,000001;"));
        m_grid->verticalScrollBar()->setValue(2);
        QCOMPARE(visible.size(), 2);
        QCOMPARE(m_grid->priceRequestText(), QByteArray("1,600100;2,000001;3,000001;"));
        m_grid->viewport()->update();
        QCOMPARE(visible.size(), 2);
        m_grid->forcePriceRequest();
        QCOMPARE(visible.size(), 3);
    }

    void blinkTick()
    {
        bool shared = false;
        m_grid->setSharedPriceSwitch([&shared] { return shared; });
        QSignalSpy layout(m_grid.get(), &StringGridStockName::layoutRequested);
        m_grid->blinkTick(false);
        m_grid->blinkTick(false);
        QCOMPARE(m_grid->blinkCount(), 2);
        QCOMPARE(layout.size(), 0);
        shared = true;
        m_grid->blinkTick(false);
        QVERIFY(m_grid->pricesShown());
        QCOMPARE(layout.size(), 1);
        QCOMPARE(m_grid->titleText(), QString::fromUtf8("名称     现价     涨跌"));
        m_grid->blinkTick(true);
        QCOMPARE(layout.size(), 2);
        QCOMPARE(m_grid->blinkCount(), 2);
    }

    void texts()
    {
        QCOMPARE(StringGridStockName::titleText(false, false), QString::fromUtf8("狀態  代號  名稱"));
        QCOMPARE(StringGridStockName::titleText(true, false), QString::fromUtf8("名稱     現價     漲跌"));
        QCOMPARE(StringGridStockName::titleText(false, true), QString::fromUtf8("状态  代号  名称"));
        QCOMPARE(StringGridStockName::hintText(false, false), QString::fromUtf8("雙擊此列,查看此商品"));
        QCOMPARE(StringGridStockName::hintText(true, false), QString::fromUtf8("單擊此列,查看此商品"));
        QCOMPARE(StringGridStockName::hintText(true, true), QString::fromUtf8("单击此列,查看此商品"));
    }
};

QTEST_MAIN(tst_StockNameListView)
#include "tst_stocknamelistview.moc"
