// The main window's weight strip against the simulated service over
// loopback: the day's points at login, the streamed points after it, the
// strip's file written on close with saving on and read back offline.

#include "analysis/ui/TFormClient.h"
#include "charts/C_WEIGHT_INDEX.h"
#include "feed/ui/TFormMainAP.h"
#include "feed/ui/WeightStripPanel.h"
#include "foundation/C_REGISTER.h"
#include "platform/Fonts.h"
#include "sim/SimServer.h"
#include "sim/SimWeight.h"
#include "support/AnalysisWindowFixture.h"

#include <QFile>
#include <QSplitter>
#include <QTest>
#include <QToolButton>
#include <QtEndian>

using namespace vxap;
using namespace vxap::test;

class tst_WeightStripFeed : public QObject, protected test::AnalysisWindowFixture {
    Q_OBJECT

    C_WEIGHT_INDEX* strip() const
    {
        auto* panel = m_main->findChild<WeightStripPanel*>();
        return panel ? panel->strip() : nullptr;
    }

private Q_SLOTS:
    void initTestCase() { installFontSubstitutions(); }
    void init() { setUpService(); }
    void cleanup() { tearDown(); }

    // The bar between the plots sets their widths: both are drawn again at
    // their new sizes.
    void splitRedrawsBothPlots()
    {
        WriteSetting(QString(), "WeightIndexClose", "0");
        m_server->setWeightRate(1);
        QVERIFY(start(false, QSize(1000, 700)));
        QTRY_COMPARE(strip()->count(), sim::SimWeight::kDayMinutes);
        auto* panel = m_main->findChild<WeightStripPanel*>();
        auto* splitter = panel->findChild<QSplitter*>(QStringLiteral("SplitterWeight"));
        QVERIFY(splitter && splitter->isVisible());
        const int total = splitter->sizes().value(0) + splitter->sizes().value(1);
        for (const int left : { total / 4, total * 3 / 4 }) {
            splitter->setSizes({ left, total - left });
            const QWidget* view0 = panel->findChild<QWidget*>(QStringLiteral("ImageWeight"));
            const QWidget* view1 = panel->findChild<QWidget*>(QStringLiteral("ImageWeight1"));
            QTRY_COMPARE(panel->image(0).size(), view0->size());
            QCOMPARE(panel->image(1).size(), view1->size());
            QCOMPARE(view0->width(), left);
            // The trend line (maroon) and the 鳳 line (blue) across the new widths.
            const auto reaches = [](const QImage& image, QRgb colour) {
                int right = -1;
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x)
                        if (image.pixel(x, y) == colour)
                            right = std::max(right, x);
                return right;
            };
            QVERIFY(reaches(panel->image(0), qRgb(128, 0, 0)) > view0->width() - 50 - 10);
            QVERIFY(reaches(panel->image(1), qRgb(0, 0, 255)) > view1->width() - 50 - 10);
        }
    }

    void streamedPointsSavedAndReadBack()
    {
        WriteSetting(QString(), "SaveInfo", "1");
        WriteSetting(QString(), "WeightIndexClose", "0");
        // Points only when the test steps the stream (the timer's second is
        // far longer than the test).
        m_server->setWeightRate(1);
        std::vector<WeightPoint> received;
        {
            QVERIFY(start());
            QVERIFY(strip());
            QTRY_COMPARE(strip()->count(), sim::SimWeight::kDayMinutes);
            QCOMPARE(strip()->capacity(), sim::SimWeight::kDayMinutes);
            const auto first = sim::SimWeight::point(0);
            QCOMPARE(strip()->points()[0].time, first.time);
            QCOMPARE(strip()->points()[0].trendValue, std::int32_t(first.trend));
            // One more point scrolls the full array by 20 slots.
            m_server->weightStep();
            QTRY_COMPARE(strip()->count(), sim::SimWeight::kDayMinutes - 20 + 1);
            received = strip()->points();
            // The arrows: fewer slots shown down to 30, more up to the array.
            auto* panel = m_main->findChild<WeightStripPanel*>();
            auto* fewer = panel->findChild<QToolButton*>(QStringLiteral("UpDownWeightPrevious"));
            auto* more = panel->findChild<QToolButton*>(QStringLiteral("UpDownWeightNext"));
            QVERIFY(fewer && more);
            for (int i = 0; i < 10; ++i)
                fewer->click();
            QCOMPARE(strip()->pointsShown(), 30);
            more->click();
            QCOMPARE(strip()->pointsShown(), 60);
            for (int i = 0; i < 10; ++i)
                more->click();
            QCOMPARE(strip()->pointsShown(), sim::SimWeight::kDayMinutes);
            // The plots were drawn: the strip's images are not blank.
            const QImage& plot = m_main->findChild<WeightStripPanel*>()->image(0);
            QVERIFY(!plot.isNull());
            m_main->close();
        }
        QFile file(QDir(m_dir->workFolder()).filePath(QStringLiteral("Weight.dat")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.size(), 8 + qint64(received.size()) * 16);
        QCOMPARE(qFromLittleEndian<double>(file.read(8).constData()), 1.02);
        file.close();
        m_main.reset();

        QVERIFY(start(true));
        QVERIFY(strip());
        // Offline: the saved slots, the empty ones after the real points.
        QTRY_COMPARE(strip()->capacity(), sim::SimWeight::kDayMinutes);
        QCOMPARE(strip()->count(), sim::SimWeight::kDayMinutes);
        QVERIFY(strip()->points() == received);
    }
};

QTEST_MAIN(tst_WeightStripFeed)
#include "tst_weightstripfeed.moc"
