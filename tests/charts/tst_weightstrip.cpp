// The weight-index strip: its scrolling array, the arrows, the payload, the
// strip's file and the two plots it draws.
#include "charts/C_WEIGHT_INDEX.h"

#include "feed/core/DataFiles.h"
#include "platform/Fonts.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace vxap;

// This registration lets WeightPoint be a QTest data column and a QFETCH target.
Q_DECLARE_METATYPE(WeightPoint)

namespace {

// A kind 1 payload of n entries: entry i at time start + 60 i with the
// values trend(i), dragon(i) = trend + 5, phoenix(i) = -trend.
QByteArray fullPayload(int n, int start = 9 * 3600, int base = 0, int slope = 3)
{
    // The layout is little-endian: one kind byte, an int16 entry count, then 10-byte entries. Each
    // entry holds an int32 time and the int16 trend, dragon and phoenix values. The count is cast
    // to int16, so n must stay within that range.
    QByteArray b(3 + 10 * n, '\0');
    b[0] = 1;
    qToLittleEndian<std::int16_t>(std::int16_t(n), b.data() + 1);
    for (int i = 0; i < n; ++i) {
        char* e = b.data() + 3 + 10 * i;
        const auto trend = std::int16_t(base + slope * i);
        qToLittleEndian<std::int32_t>(start + 60 * i, e);
        qToLittleEndian<std::int16_t>(trend, e + 4);
        qToLittleEndian<std::int16_t>(std::int16_t(trend + 5), e + 6);
        qToLittleEndian<std::int16_t>(std::int16_t(-trend), e + 8);
    }
    return b;
}

// Counts the pixels that exactly match the colour. A null rectangle means the whole image, and
// QRect bottom and right are inclusive.
int countColour(const QImage& image, QRgb colour, QRect area = {})
{
    if (area.isNull())
        area = image.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

} // namespace

class TestWeightStrip : public QObject {
    Q_OBJECT

    QImage m_image0 { 300, 100, QImage::Format_RGB32 };
    QImage m_image1 { 200, 100, QImage::Format_RGB32 };

private Q_SLOTS:
    void initTestCase() { installFontSubstitutions(); }

    // A full strip fed one more entry drops min(capacity / 2, 20) of its oldest points before
    // appending. For example, 30 - 15 + 1 = 16 and 270 - 20 + 1 = 251. A payload larger than the
    // capacity replaces the array and grows it, but pointsShown keeps its first value. Five new
    // points into a full 10 drop exactly 5.
    void scrolling_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("firstTime"); // entry index (of the first payload) in slot 0
        QTest::newRow("270 then one: 20 dropped") << 270 << 1 << 270 << 251 << 20;
        QTest::newRow("30 then one: 15 dropped") << 30 << 1 << 30 << 16 << 15;
        QTest::newRow("40 then one: 20 dropped") << 40 << 1 << 40 << 21 << 20;
        QTest::newRow("41 then one: 20 dropped") << 41 << 1 << 41 << 22 << 20;
        // With one slot, the new point replaces the old one.
        QTest::newRow("one slot then one") << 1 << 1 << 1 << 1 << -1;
        QTest::newRow("larger payload restarts") << 10 << 12 << 12 << 12 << -1;
        QTest::newRow("smaller payload appends") << 10 << 5 << 10 << 10 << 5;
    }
    void scrolling()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(int, capacity);
        QFETCH(int, count);
        QFETCH(int, firstTime);
        C_WEIGHT_INDEX strip(&m_image0, &m_image1, false, QString());
        // The first payload starts at time 0, so entry i has time 60 i. The second starts at
        // 100000, which keeps the two apart in the slot checks.
        const QByteArray a = fullPayload(first, 0);
        strip.TakeWeightPayload(a.constData(), int(a.size()));
        QCOMPARE(strip.capacity(), first);
        QCOMPARE(strip.pointsShown(), first);
        QCOMPARE(strip.count(), first);
        const QByteArray b = fullPayload(second, 100000);
        strip.TakeWeightPayload(b.constData(), int(b.size()));
        QCOMPARE(strip.capacity(), capacity);
        QCOMPARE(strip.pointsShown(), first);
        QCOMPARE(strip.count(), count);
        // Slot 0 holds the oldest kept point (or one of the second payload),
        // the last filled slot the newest.
        QCOMPARE(strip.points()[0].time, firstTime >= 0 ? 60 * firstTime : 100000);
        QCOMPARE(strip.points()[std::size_t(count - 1)].time, 100000 + 60 * (second - 1));
    }

    void payloadKinds_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("count");
        QTest::addColumn<WeightPoint>("last");
        // Kind 0 entries are 6 bytes, an int32 time and an int16 trend. Byte 0 is already the kind
        // 0 and bytes 1..2 give a count of 2. Dragon and phoenix come back as 0.
        QByteArray kind0(3 + 12, '\0');
        qToLittleEndian<std::int16_t>(2, kind0.data() + 1);
        qToLittleEndian<std::int32_t>(100, kind0.data() + 3);
        qToLittleEndian<std::int16_t>(-7, kind0.data() + 7);
        qToLittleEndian<std::int32_t>(160, kind0.data() + 9);
        qToLittleEndian<std::int16_t>(-300, kind0.data() + 13);
        QTest::newRow("kind 0: trend only") << kind0 << 2 << WeightPoint { 160, -300, 0, 0 };
        QByteArray kind2 = fullPayload(3);
        kind2[0] = 2;
        QTest::newRow("kind 2 stores nothing") << kind2 << 0 << WeightPoint {};
        // 28 bytes leave room for two whole 10-byte entries of the four announced. The last kept
        // entry, index 1, has time 60, trend 3, dragon 8 and phoenix -3.
        QTest::newRow("truncated: whole entries only")
            << fullPayload(4, 0).left(3 + 25) << 2 << WeightPoint { 60, 3, 8, -3 };
        // Two bytes are shorter than the 3-byte header, so nothing is stored.
        QTest::newRow("header cut") << QByteArray("\x01\x05", 2) << 0 << WeightPoint {};
    }
    void payloadKinds()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, count);
        QFETCH(WeightPoint, last);
        C_WEIGHT_INDEX strip(&m_image0, &m_image1, false, QString());
        strip.TakeWeightPayload(payload.constData(), int(payload.size()));
        QCOMPARE(strip.count(), count);
        if (count > 0)
            QVERIFY(strip.points()[std::size_t(count - 1)] == last);
    }

    // Each narrowing click removes 30 shown points and each widening click adds 30, held within
    // 30..capacity. For example, 100 goes to 70, 40 and then 30 (clamped), and widening gives 60.
    // A capacity below 30 stays the shown count.
    void pointsShown_data()
    {
        QTest::addColumn<int>("capacity");
        QTest::addColumn<QList<bool>>("clicks");
        QTest::addColumn<int>("shown");
        QTest::newRow("left stops at 30") << 200 << QList<bool>(10, false) << 30;
        QTest::newRow("right stops at capacity") << 200 << QList<bool> { false, false, true, true, true } << 200;
        QTest::newRow("left once") << 200 << QList<bool> { false } << 170;
        QTest::newRow("below 30: capacity") << 20 << QList<bool> { false } << 20;
        QTest::newRow("clamped at 30, then wider") << 100 << QList<bool> { false, false, false, true } << 60;
    }
    void pointsShown()
    {
        QFETCH(int, capacity);
        QFETCH(QList<bool>, clicks);
        QFETCH(int, shown);
        C_WEIGHT_INDEX strip(&m_image0, &m_image1, false, QString());
        strip.EnsureCapacity(capacity);
        for (bool wider : clicks)
            strip.ChangePointsShown(wider);
        QCOMPARE(strip.pointsShown(), shown);
    }

    // The all-negative row returns k + 1 = 3 levels. The through-zero row returns those five less
    // the one that truncates to 0.
    void levelsAreNeverZero_data()
    {
        QTest::addColumn<qint64>("max");
        QTest::addColumn<double>("step");
        QTest::addColumn<int>("k");
        QTest::addColumn<QList<qint64>>("levels");
        // 100 - 2*50 - 5 = -5 truncates to 0: left out.
        QTest::newRow("through zero") << qint64(100) << 50.0 << 4 << QList<qint64> { 90, 40, -50, -100 };
        QTest::newRow("small range") << qint64(12) << 3.0 << 4 << QList<qint64> { 10 };
        QTest::newRow("all negative") << qint64(-20) << 20.0 << 2 << QList<qint64> { -20, -40, -60 };
    }
    void levelsAreNeverZero()
    {
        QFETCH(qint64, max);
        QFETCH(double, step);
        QFETCH(int, k);
        QFETCH(QList<qint64>, levels);
        const std::vector<std::int64_t> got = C_WEIGHT_INDEX::levelValues(max, step, k);
        // The std::int64_t vector is copied into a QList<qint64> so that QCOMPARE can print both
        // sides.
        QCOMPARE(QList<qint64>(got.begin(), got.end()), levels);
    }

    void fileRoundTrip()
    {
        QTemporaryDir dir;
        {
            // Built with the flag true, the strip uses the file name CWeight.dat.
            // setSaveInfo(true) makes it write the file when destroyed.
            C_WEIGHT_INDEX strip(&m_image0, &m_image1, true, dir.path());
            strip.setSaveInfo(true);
            strip.EnsureCapacity(5);
            const QByteArray a = fullPayload(3);
            strip.TakeWeightPayload(a.constData(), int(a.size()));
            QCOMPARE(strip.fileName(), QStringLiteral("CWeight.dat"));
        } // saved on destruction
        QFile file(dir.filePath("CWeight.dat"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The file is an 8-byte double tag of 1.02, then 16 bytes for each of the 5 slots, filled
        // or not.
        QCOMPARE(bytes.size(), 8 + 5 * 16);
        QCOMPARE(qFromLittleEndian<double>(bytes.constData()), 1.02);

        C_WEIGHT_INDEX back(&m_image0, &m_image1, true, dir.path());
        QVERIFY(back.LoadStrip());
        // The empty slots come back as points after the real ones.
        QCOMPARE(back.capacity(), 5);
        QCOMPARE(back.count(), 5);
        QCOMPARE(back.pointsShown(), 5);
        // Slot 2 is payload entry 2: time 9:00 plus 120 s, trend 2 * 3 = 6, dragon 11 and phoenix
        // -6.
        QVERIFY((back.points()[2] == WeightPoint { 9 * 3600 + 120, 6, 11, -6 }));
        QVERIFY(back.points()[4] == WeightPoint {});
    }

    void savingOffWritesNothing()
    {
        QTemporaryDir dir;
        {
            C_WEIGHT_INDEX strip(&m_image0, &m_image1, false, dir.path());
            const QByteArray a = fullPayload(3);
            strip.TakeWeightPayload(a.constData(), int(a.size()));
        }
        // Weight.dat is the name the bad-file test writes for a strip built with the flag false.
        QVERIFY(!QFile::exists(dir.filePath("Weight.dat")));
    }

    void badFileLeavesStrip_data()
    {
        QTest::addColumn<QByteArray>("content");
        // A valid-looking file is the 1.02 tag followed by two 16-byte records of 0x11 bytes. Each
        // bad row breaks it in one way: a different tag, a trailing partial record, no records at
        // all, a cut tag, or no bytes.
        QByteArray good(8 + 2 * 16, '\x11');
        qToLittleEndian<double>(1.02, good.data());
        QByteArray wrongTag = good;
        qToLittleEndian<double>(1.04, wrongTag.data());
        QTest::newRow("wrong tag") << wrongTag;
        QTest::newRow("partial record") << good.left(8 + 16 + 5);
        QTest::newRow("tag only") << good.left(8);
        QTest::newRow("shorter than the tag") << good.left(5);
        QTest::newRow("empty") << QByteArray();
    }
    void badFileLeavesStrip()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        QFile file(dir.filePath("Weight.dat"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        C_WEIGHT_INDEX strip(&m_image0, &m_image1, false, dir.path());
        const QByteArray a = fullPayload(40);
        strip.TakeWeightPayload(a.constData(), int(a.size()));
        // A failed LoadStrip must leave the capacity, count and every point from the 40-entry
        // payload untouched.
        const std::vector<WeightPoint> before = strip.points();
        QVERIFY(!strip.LoadStrip());
        QCOMPARE(strip.capacity(), 40);
        QCOMPARE(strip.count(), 40);
        QVERIFY(strip.points() == before);
    }

    // Loading a 10-slot file into a 100-slot strip shrinks the capacity to 10, and pointsShown is
    // cut down with it so that it never exceeds the capacity.
    void smallerFileKeepsShownWithinCapacity()
    {
        QTemporaryDir dir;
        {
            C_WEIGHT_INDEX small(&m_image0, &m_image1, false, dir.path());
            small.EnsureCapacity(10);
            QVERIFY(small.SaveStrip());
        }
        C_WEIGHT_INDEX strip(&m_image0, &m_image1, false, dir.path());
        strip.EnsureCapacity(100);
        QVERIFY(strip.LoadStrip());
        QCOMPARE(strip.capacity(), 10);
        QCOMPARE(strip.pointsShown(), 10);
    }

    void drawsBothPlotsAndLegend()
    {
        m_image0.fill(Qt::black);
        m_image1.fill(Qt::black);
        C_WEIGHT_INDEX strip(&m_image0, &m_image1, false, QString());
        // Half the slots filled, the trend rising through zero.
        strip.EnsureCapacity(60);
        // The strip is counted right after TakeWeightPayload with no DrawStrip call, so taking a
        // payload draws both plots. The trend runs from -40 to 47 in steps of 3.
        const QByteArray a = fullPayload(30, 9 * 3600, -40, 3);
        strip.TakeWeightPayload(a.constData(), int(a.size()));
        const QRgb maroon = qRgb(128, 0, 0), red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), yellow = qRgb(255, 255, 0);
        // Plot 0 is 250 pixels wide. Only 30 of the 60 slots are filled, so the line stays left of
        // x 125 and the check past 128 allows a small margin.
        const int plotWidth0 = m_image0.width() - 50;
        // Plot 0: the maroon line in the left half of the plot only (the
        // array is half full), the legend on yellow at the top left.
        QVERIFY(countColour(m_image0, maroon, QRect(0, 30, plotWidth0 / 2, 40)) > 20);
        QCOMPARE(countColour(m_image0, maroon, QRect(plotWidth0 / 2 + 3, 0, plotWidth0 / 2 - 3, 100)), 0);
        QVERIFY(countColour(m_image0, yellow, QRect(0, 0, 80, 16)) > 50);
        QCOMPARE(countColour(m_image0, red, QRect(0, 20, plotWidth0, 60)), 0);
        // Plot 1 on its own (narrower) target: red and blue lines.
        QVERIFY(countColour(m_image1, red, QRect(0, 40, 75, 50)) > 10);
        QVERIFY(countColour(m_image1, blue, QRect(0, 40, 75, 50)) > 10);
        QVERIFY(countColour(m_image1, yellow, QRect(0, 0, 40, 48)) > 50);
        // The label column holds no line colour.
        QCOMPARE(countColour(m_image1, blue, QRect(m_image1.width() - 49, 48, 49, 52)), 0);
    }

    // Hour lines: silver columns where the hour changes between neighbouring
    // slots, the one before the window included.
    void hourLines_data()
    {
        // The payload starts 60 * changeSlot seconds before 10:00, so slot changeSlot is the first
        // at 10:00. Narrowing once shows the slots 30..59.
        QTest::addColumn<bool>("narrower"); // 30 of the 60 slots shown
        QTest::addColumn<int>("changeSlot"); // first slot of the new hour
        QTest::addColumn<int>("lineX"); // -1: no hour line
        // Sixty slots over 250 pixels put slot 10 at 10 * 250 / 60 = 41.
        QTest::newRow("inside the window") << false << 10 << 10 * 250 / 60;
        // The change falls between the hidden slot 29 and visible slot 30, so that comparison
        // draws a line at x 0.
        QTest::newRow("at the first visible slot") << true << 30 << 0;
        // A change between slots 28 and 29 lies wholly before the window, so no line is drawn.
        QTest::newRow("before the window") << true << 29 << -1;
    }
    void hourLines()
    {
        QFETCH(bool, narrower);
        QFETCH(int, changeSlot);
        QFETCH(int, lineX);
        C_WEIGHT_INDEX strip(&m_image0, &m_image1, false, QString());
        const QByteArray a = fullPayload(60, 10 * 3600 - 60 * changeSlot, -40, 3);
        strip.TakeWeightPayload(a.constData(), int(a.size()));
        if (narrower)
            strip.ChangePointsShown(false);
        strip.DrawStrip(0);
        const QRgb silver = qRgb(192, 192, 192);
        // Below the legend, above the time labels: a vertical line fills
        // most of its column, the dotted level lines only a few pixels.
        const auto column = [&](int x) { return countColour(m_image0, silver, QRect(x, 20, 1, 55)); };
        for (int x = 0; x < m_image0.width() - 50; ++x) {
            if (x == lineX)
                QVERIFY2(column(x) > 35, qPrintable(QString::number(column(x))));
            else
                QVERIFY2(column(x) < 15, qPrintable(QStringLiteral("x %1: %2").arg(x).arg(column(x))));
        }
    }

    void flatRangeKeepsPicture()
    {
        m_image0.fill(Qt::black);
        C_WEIGHT_INDEX strip(&m_image0, &m_image1, false, QString());
        // A slope of 0 makes every trend 7, so there is no range to scale. The picture stays all
        // black.
        const QByteArray a = fullPayload(10, 9 * 3600, 7, 0);
        strip.TakeWeightPayload(a.constData(), int(a.size()));
        QCOMPARE(countColour(m_image0, qRgb(0, 0, 0)), m_image0.width() * m_image0.height());
    }
};

// The strip tests draw text and use fonts, so they run under a GUI application object.
QTEST_MAIN(TestWeightStrip)
#include "tst_weightstrip.moc"
