// The scrolling text effect, judged by the pictures it paints on a canvas:
// markup colors, the marquee's repetition and seamless wrap, the rolling
// lines with their 5 s pauses, freezing and resuming, pacing, and the inputs
// that must draw nothing. A fake clock drives every step.

#include "views/C_IMAGE_EFFECT.h"

#include "foundation/Edition.h"
#include "foundation/EditionText.h"
#include "platform/Fonts.h"

#include <QDir>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace vxap;

namespace {

const QRgb kMarker = qRgb(255, 0, 255); // canvas outside the effect
const QColor kStatusGrey(0xd4, 0xd0, 0xc8); // the status bar's background

// Segment text in the edition's code page, wrapped in a color tag.
QByteArray tagged(const char* bbggrr, const char* utf8)
{
    return "</C" + QByteArray(bbggrr) + "/>" + toWire(QString::fromUtf8(utf8));
}

const QByteArray kRedGreen = tagged("0000FF", "RED") + tagged("008000", "GREEN");
const QByteArray kTwoLines = tagged("0000FF", "RED  ") + tagged("008000", "GREEN  ");

// The main window's font: its main font at size 11, bold.
QFont statusFont()
{
    QFont font = editionMainFont(editions().simplifiedEdition);
    font.setPointSize(11);
    font.setBold(true);
    return font;
}

// A canvas with one effect on it, a fake clock and every painted frame.
struct Bench {
    QImage canvas { 360, 40, QImage::Format_ARGB32_Premultiplied };
    qint64 now = 0;
    std::unique_ptr<C_IMAGE_EFFECT> effect;
    QList<QImage> frames;

    explicit Bench(const QRect& rect = QRect(20, 8, 300, 24))
    {
        canvas.fill(kMarker);
        effect = std::make_unique<C_IMAGE_EFFECT>(&canvas, rect);
        effect->setClock([this] { return now; });
        effect->setFont(statusFont());
        effect->SetEffectBackground(kStatusGrey);
        QObject::connect(
            effect.get(), &C_IMAGE_EFFECT::painted, [this](const QRect& r) { frames.append(canvas.copy(r)); });
    }
    // Ticks every tickMs for ms milliseconds.
    void run(qint64 ms, int tickMs = C_IMAGE_EFFECT::kTimerPeriodMs)
    {
        for (const qint64 end = now + ms; now < end; now += tickMs)
            effect->tick();
    }
    QImage shot() const { return canvas.copy(effect->effectRect()); }
};

// Saves a picture for a look by eye when VXAP_PICTURE_DIR is set.
void keepPicture(const QImage& image, const QString& name)
{
    const QString dir = qEnvironmentVariable("VXAP_PICTURE_DIR");
    if (!dir.isEmpty())
        image.scaled(image.size() * 3).save(QDir(dir).filePath(name + ".png"));
}

// The named ink a pixel is close to: K black, R red, G green, B blue, or 0.
char inkOf(QRgb pixel)
{
    static const struct {
        char name;
        QRgb rgb;
    } inks[] = { { 'K', qRgb(0, 0, 0) }, { 'R', qRgb(255, 0, 0) }, { 'G', qRgb(0, 128, 0) }, { 'B', qRgb(0, 0, 255) } };
    for (const auto& ink : inks) {
        const int d = qAbs(qRed(pixel) - qRed(ink.rgb)) + qAbs(qGreen(pixel) - qGreen(ink.rgb))
            + qAbs(qBlue(pixel) - qBlue(ink.rgb));
        if (d < 90)
            return ink.name;
    }
    return 0;
}

// The inks met from left to right, one letter per run of columns of the same
// ink (blank columns do not break a run): "RG" for a red word, then a green one.
QByteArray inkSequence(const QImage& image)
{
    QByteArray sequence;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (const char ink = inkOf(image.pixel(x, y))) {
                if (!sequence.endsWith(ink))
                    sequence += ink;
                break;
            }
        }
    }
    return sequence;
}

bool sameColumn(const QImage& a, int xa, const QImage& b, int xb)
{
    for (int y = 0; y < a.height(); ++y) {
        if (a.pixel(xa, y) != b.pixel(xb, y))
            return false;
    }
    return true;
}

// after shows before moved left by `by` pixels.
bool movedLeft(const QImage& before, const QImage& after, int by)
{
    for (int x = 0; x + by < before.width(); ++x) {
        if (!sameColumn(after, x, before, x + by))
            return false;
    }
    return true;
}

// The smallest horizontal period of a picture (its width when it has none).
int periodOf(const QImage& image)
{
    for (int p = 1; p < image.width(); ++p) {
        bool periodic = true;
        for (int x = 0; periodic && x + p < image.width(); ++x)
            periodic = sameColumn(image, x, image, x + p);
        if (periodic)
            return p;
    }
    return image.width();
}

QList<int> offsets(int from, int to)
{
    QList<int> list;
    for (int o = from; o != to; o += from < to ? 1 : -1)
        list << o;
    return list << to;
}

} // namespace

class tst_ImageEffect : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        installFontSubstitutions();
        setEditions(parseEditionSwitches({ "vxap" }, "en_US"));
    }

    void markupColors_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QByteArray>("inks");

        QTest::newRow("red word then green word") << kRedGreen << 40 << QByteArray("RG");
        QTest::newRow("untagged text is black, a tag without digits too")
            << QByteArray("Hi") + tagged("FF0000", "Lo") + "</C/>Ok" << 300 << QByteArray("KBK");
        // Every copy looks the same: the untagged start of the second copy
        // stays black rather than taking the color before it.
        QTest::newRow("each copy starts black")
            << QByteArray("A") + tagged("FF0000", "B") << 300 << QByteArray("KBKBKB");
    }
    void markupColors()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, width);
        QFETCH(QByteArray, inks);
        Bench bench(QRect(20, 8, width, 24));
        bench.effect->SetEffectText(text, 2);
        bench.effect->tick();

        const QImage shot = bench.shot();
        keepPicture(shot, QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
        QVERIFY2(inkSequence(shot).startsWith(inks), inkSequence(shot).constData());
        // Background where there is no ink; the canvas around is untouched.
        QCOMPARE(shot.pixel(0, 0), kStatusGrey.rgb());
        QCOMPARE(shot.pixel(width - 1, 23), kStatusGrey.rgb());
        QImage around = bench.canvas.convertToFormat(QImage::Format_RGB32);
        QPainter(&around).fillRect(bench.effect->effectRect(), QColor(kMarker));
        QImage marker(around.size(), QImage::Format_RGB32);
        marker.fill(kMarker);
        QCOMPARE(around, marker);
    }

    // Chinese text arrives in the edition's code page and must look exactly
    // like the same text drawn by hand in the same font, vertically centred.
    void codePageText_data()
    {
        QTest::addColumn<bool>("simplified");
        QTest::addColumn<QString>("text");
        QTest::newRow("Traditional, Big5") << false << QString::fromUtf8("漲跌平盤");
        QTest::newRow("Simplified, GBK") << true << QString::fromUtf8("涨跌平盘");
    }
    void codePageText()
    {
        QFETCH(bool, simplified);
        QFETCH(QString, text);
        setEditions(
            parseEditionSwitches(simplified ? QStringList { "vxap" } : QStringList { "vxap", "TAIWAN" }, "en_US"));
        Bench bench(QRect(20, 8, 40, 24)); // narrower than the text: one copy shows
        bench.effect->SetEffectText("</C0000FF/>" + toCodePage(text, simplified), 2);
        bench.effect->tick();
        setEditions(parseEditionSwitches({ "vxap" }, "en_US"));

        QImage expected(40, 24, QImage::Format_RGB32);
        expected.fill(kStatusGrey);
        QPainter painter(&expected);
        painter.setFont(bench.effect->font());
        painter.setPen(Qt::red);
        const QFontMetrics metrics = painter.fontMetrics();
        painter.drawText(QPoint(0, (24 - metrics.height()) / 2 + metrics.ascent()), text);
        painter.end();

        const QImage shot = bench.shot().convertToFormat(QImage::Format_RGB32);
        keepPicture(shot, simplified ? "gbk" : "big5");
        QCOMPARE(inkSequence(shot), QByteArray("R"));
        QCOMPARE(shot, expected);
    }

    // "AB" is far narrower than the rectangle: it is repeated across it, and
    // every later frame is the first one moved left by the steps taken, also
    // across the wrap at the line image's end, whatever the step.
    void shortTextFillsAndWrapsWithoutGap_data()
    {
        QTest::addColumn<int>("step");
        QTest::newRow("step 1") << 1;
        QTest::newRow("step 7") << 7;
    }
    void shortTextFillsAndWrapsWithoutGap()
    {
        QFETCH(int, step);
        Bench bench;
        bench.effect->SetEffectInterval(0);
        bench.effect->SetEffectStep(step);
        bench.effect->SetEffectText("AB", 2);
        bench.run(800 * 5);

        QCOMPARE(bench.frames.size(), 800);
        const QImage& first = bench.frames.first();
        keepPicture(first, "ab_first");
        QVERIFY(inkSequence(first) == "K");
        const int period = periodOf(first);
        QVERIFY2(period > 10 && period < first.width() / 4, QByteArray::number(period).constData());
        for (int k = 1; k < bench.frames.size(); ++k) {
            const QImage& frame = bench.frames[k];
            for (int x = 0; x < frame.width(); ++x) {
                if (!sameColumn(frame, x, first, (x + k * step) % period))
                    QFAIL(qPrintable(QStringLiteral("frame %1, column %2").arg(k).arg(x)));
            }
        }
    }

    // A line of the column image looks exactly like the same text in the
    // marquee.
    void columnLineDrawnLikeMarquee()
    {
        const QRect narrow(20, 8, 30, 24); // shows part of the first word only
        Bench marquee(narrow);
        Bench rolling(narrow);
        rolling.effect->SetEffectMode(C_IMAGE_EFFECT::RollUp);
        for (Bench* bench : { &marquee, &rolling }) {
            bench->effect->SetEffectText(kTwoLines, 2);
            bench->effect->tick();
        }
        QCOMPARE(rolling.frames.last(), marquee.frames.last());
    }

    // Two lines rolling with a step every millisecond: each line stands still
    // for exactly 5000 ms; mode 2 rolls on through the wrap, mode 4 turns back.
    // A step that does not divide the line height still stops at every line.
    void rollingLinesPause_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("step");
        QTest::addColumn<QList<int>>("path");
        const int up = C_IMAGE_EFFECT::RollUp;
        const int upDown = C_IMAGE_EFFECT::RollUpDown;
        QTest::newRow("mode 2 rolls up") << up << 1 << offsets(1, 47) + offsets(0, 24);
        QTest::newRow("mode 4 rolls up and down") << upDown << 1 << offsets(1, 24) + offsets(23, 0) + offsets(1, 24);
        QTest::newRow("mode 2, step 5") << up << 5 << QList<int> { 5, 10, 15, 20, 24, 29, 34, 39, 44, 0, 5 };
        QTest::newRow("mode 4, step 5") << upDown << 5 << QList<int> { 5, 10, 15, 20, 24, 19, 14, 9, 4, 0, 5 };
    }
    void rollingLinesPause()
    {
        QFETCH(int, mode);
        QFETCH(int, step);
        QFETCH(QList<int>, path);
        Bench bench; // 24 px high: the column image is 48 px high
        bench.effect->SetEffectMode(mode);
        bench.effect->SetEffectStep(step);
        bench.effect->SetEffectInterval(0);
        bench.effect->SetEffectText(kTwoLines, 2);

        struct Stay {
            int offset;
            qint64 ms = 0;
            QImage picture;
        };
        QList<Stay> stays;
        const qint64 end = bench.now + 2 * 5000 + 200;
        for (; bench.now < end; ++bench.now) {
            bench.effect->tick();
            if (stays.isEmpty() || stays.last().offset != bench.effect->offset())
                stays.append(Stay { bench.effect->offset(), 0, {} });
            if (++stays.last().ms == 2) // drawn by the tick after the move
                stays.last().picture = bench.shot();
        }

        QList<int> visited;
        for (const Stay& stay : std::as_const(stays))
            visited << stay.offset;
        QCOMPARE(visited.mid(0, path.size()), path);
        for (qsizetype i = 0; i < path.size() - 1; ++i) {
            const Stay& stay = stays[i];
            const bool lineArrived = stay.offset % 24 == 0;
            QCOMPARE(stay.ms, lineArrived ? 5000 : 1);
            if (lineArrived) {
                keepPicture(stay.picture, QStringLiteral("mode%1_line%2").arg(mode).arg(stay.offset / 24));
                QCOMPARE(inkSequence(stay.picture), stay.offset == 0 ? QByteArray("R") : QByteArray("G"));
            }
        }
    }

    // With a real interval and 5 ms ticks the pause is released by the first
    // tick after 4999 ms and the roll resumes within one interval.
    void pauseWithInterval()
    {
        Bench bench;
        bench.effect->SetEffectMode(C_IMAGE_EFFECT::RollUp);
        bench.effect->SetEffectText(kTwoLines, 2);
        while (bench.effect->offset() != 24)
            bench.run(5);
        const qsizetype arrived = bench.frames.size();
        bench.run(5); // the arrived line is shown at once, not an interval later
        QCOMPARE(bench.frames.size(), arrived + 1);
        bench.run(4990); // up to 4995 ms after the line arrived
        QCOMPARE(bench.effect->offset(), 24);
        const QImage held = bench.frames.last();
        bench.run(33 + 5); // 5000 ms: released, and one interval to step
        QCOMPARE(bench.effect->offset(), 25);
        QCOMPARE(inkSequence(held), QByteArray("G"));
    }

    // On a canvas of its own format the text is copied row by row; the
    // picture is the painter's, across the wrap too.
    void rowCopiesDrawWhatThePainterDraws_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("marquee") << int(C_IMAGE_EFFECT::ScrollLeft);
        QTest::newRow("rolling lines") << int(C_IMAGE_EFFECT::RollUpDown);
    }
    void rowCopiesDrawWhatThePainterDraws()
    {
        QFETCH(int, mode);
        Bench painted; // its canvas is of another format than the text images
        Bench copied;
        copied.canvas = QImage(painted.canvas.size(), QImage::Format_RGB32);
        copied.canvas.fill(kMarker);
        for (Bench* b : { &painted, &copied }) {
            b->effect->SetEffectMode(mode);
            b->effect->SetEffectStep(7);
            b->effect->SetEffectText(kRedGreen, 2);
        }
        for (int i = 0; i < 120; ++i) {
            painted.effect->step();
            copied.effect->step();
            QCOMPARE(copied.effect->offset(), painted.effect->offset());
            QCOMPARE(copied.canvas, painted.canvas.convertToFormat(QImage::Format_RGB32));
        }
    }

    // The timer wakes when a step is due, not every 5 ms: an interval after
    // the last step, at once for a line that has just arrived, then not
    // before the line's pause ends.
    void wakesOnlyWhenAStepIsDue()
    {
        Bench bench;
        bench.effect->SetEffectMode(C_IMAGE_EFFECT::RollUp);
        bench.effect->SetEffectText(kTwoLines, 2);
        bench.effect->tick();
        QCOMPARE(bench.effect->untilNextTick(), 33);
        while (bench.effect->offset() != 24) {
            bench.now += bench.effect->untilNextTick();
            bench.effect->tick();
        }
        // The second line has arrived: its pause starts.
        QVERIFY(bench.effect->paused());
        QCOMPARE(bench.effect->untilNextTick(), C_IMAGE_EFFECT::kTimerPeriodMs);
        bench.now += 5;
        bench.effect->tick(); // drawn once
        QCOMPARE(bench.effect->untilNextTick(), 5000 - 5);
        bench.now += 5000 - 5;
        bench.effect->tick(); // released, one step
        QVERIFY(!bench.effect->paused());
        QCOMPARE(bench.effect->offset(), 25);
        QCOMPARE(bench.effect->untilNextTick(), 33);
        bench.now += 20;
        QCOMPARE(bench.effect->untilNextTick(), 13);
        bench.now += 12;
        QCOMPARE(bench.effect->untilNextTick(), C_IMAGE_EFFECT::kTimerPeriodMs); // never sooner
    }

    // The column image is laid out from the repeated text too: a one-line
    // text narrower than the rectangle fills the second line as well.
    void shortTextFillsBothLines()
    {
        Bench bench;
        bench.effect->SetEffectMode(C_IMAGE_EFFECT::RollUp);
        bench.effect->SetEffectText(tagged("0000FF", "UP  "), 2);
        while (bench.effect->offset() != 24)
            bench.run(5);
        bench.run(5);
        QCOMPARE(inkSequence(bench.frames.last()), QByteArray("R"));
    }

    void stepZeroFreezesAndResumes()
    {
        Bench bench;
        bench.effect->SetEffectText(kRedGreen + "  more text", 2);
        bench.run(500);
        const QImage lastMoving = bench.frames.last();

        bench.effect->SetEffectStep(0); // the mouse enters the status bar
        const qsizetype frozenFrom = bench.frames.size();
        bench.run(2000);
        QVERIFY(bench.frames.size() > frozenFrom + 10); // still repainted
        const QImage frozen = bench.frames.last();
        for (qsizetype i = frozenFrom; i < bench.frames.size(); ++i)
            QCOMPARE(bench.frames[i], frozen);
        QVERIFY(movedLeft(lastMoving, frozen, 1)); // held one step on, where it was going

        bench.effect->SetEffectStep(1); // and leaves it
        const qsizetype resumedFrom = bench.frames.size();
        bench.run(100);
        QCOMPARE(bench.frames[resumedFrom], frozen);
        QVERIFY(movedLeft(frozen, bench.frames[resumedFrom + 1], 1));
    }

    void intervalPacesSteps_data()
    {
        QTest::addColumn<int>("interval");
        QTest::newRow("panel 1, 14 ms") << 14;
        QTest::newRow("panel 0, 33 ms") << 33;
        QTest::newRow("default") << -1;
    }
    void intervalPacesSteps()
    {
        QFETCH(int, interval);
        Bench bench;
        if (interval >= 0)
            bench.effect->SetEffectInterval(interval);
        else
            interval = 33;
        bench.effect->SetEffectText(kRedGreen, 2);
        bench.run(1000);
        const qsizetype steps = bench.frames.size();
        QVERIFY2(steps >= 1000 / (interval + C_IMAGE_EFFECT::kTimerPeriodMs) && steps <= 1000 / interval + 1,
            QByteArray::number(steps).constData());
        QCOMPARE(qsizetype(bench.effect->offset()), steps); // one pixel per step
    }

    void whatIsDrawn_data()
    {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("draws");

        const QRect rect(20, 8, 300, 24);
        QTest::newRow("mode 0 draws") << rect << kRedGreen << 2 << 0 << true;
        QTest::newRow("mode 2 draws") << rect << kRedGreen << 2 << 2 << true;
        QTest::newRow("mode 4 draws") << rect << kRedGreen << 2 << 4 << true;
        QTest::newRow("mode 3 draws nothing") << rect << kRedGreen << 2 << 3 << false;
        QTest::newRow("mode 1 draws nothing") << rect << kRedGreen << 2 << 1 << false;
        QTest::newRow("mode -1 draws nothing") << rect << kRedGreen << 2 << -1 << false;
        QTest::newRow("zero-width rectangle") << QRect(20, 8, 0, 24) << kRedGreen << 2 << 0 << false;
        QTest::newRow("negative width counts as 0") << QRect(20, 8, -50, 24) << kRedGreen << 2 << 0 << false;
        QTest::newRow("negative height counts as 0") << QRect(20, 8, 300, -5) << kRedGreen << 2 << 0 << false;
        QTest::newRow("10 px wide: nothing") << QRect(20, 8, 10, 24) << kRedGreen << 2 << 0 << false;
        QTest::newRow("11 px wide draws") << QRect(20, 8, 11, 24) << kRedGreen << 2 << 0 << true;
        QTest::newRow("empty text") << rect << QByteArray() << 2 << 0 << false;
        QTest::newRow("text of tags only") << rect << QByteArray("</C0000FF/></C008000/>") << 2 << 0 << false;
        QTest::newRow("no column image (0 lines)") << rect << kRedGreen << 0 << 0 << false;
    }
    void whatIsDrawn()
    {
        QFETCH(QRect, rect);
        QFETCH(QByteArray, text);
        QFETCH(int, lines);
        QFETCH(int, mode);
        QFETCH(bool, draws);
        Bench bench(rect);
        bench.effect->SetEffectMode(mode);
        bench.effect->SetEffectText(text, lines);
        const QImage before = bench.canvas;
        bench.run(300);
        QCOMPARE(!bench.frames.isEmpty(), draws);
        QCOMPARE(bench.canvas != before, draws);
    }

    // The main window hands its texts over again on every repaint.
    void laterTexts()
    {
        Bench bench;
        bench.effect->SetEffectText(kRedGreen + "  more text", 2);
        bench.run(300);
        for (const QByteArray& again : { kRedGreen + "  more text", QByteArray() }) {
            const QImage before = bench.frames.last();
            bench.effect->SetEffectText(again, 2); // the same text, or an empty one: nothing changes
            bench.run(35);
            QVERIFY(movedLeft(before, bench.frames.last(), 1));
        }
        bench.effect->SetEffectText(tagged("008000", "NEW NEWS"), 2);
        bench.run(35);
        QCOMPARE(inkSequence(bench.frames.last()), QByteArray("G"));
    }

    // Handing the same text after the rectangle or the colors changed lays
    // it out again for them.
    void relayoutForNewInputs_data()
    {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QColor>("background");
        QTest::newRow("wider rectangle") << QRect(20, 8, 340, 24) << kStatusGrey;
        QTest::newRow("taller rectangle") << QRect(20, 4, 300, 32) << kStatusGrey;
        QTest::newRow("new background") << QRect(20, 8, 300, 24) << QColor(Qt::white);
    }
    void relayoutForNewInputs()
    {
        QFETCH(QRect, rect);
        QFETCH(QColor, background);
        Bench bench;
        bench.effect->SetEffectMode(C_IMAGE_EFFECT::RollUp);
        bench.effect->SetEffectText(kTwoLines, 2);
        bench.run(100);
        bench.effect->SetEffectRect(rect);
        bench.effect->SetEffectBackground(background);
        bench.effect->SetEffectText(kTwoLines, 2);
        bench.run(100);
        const QImage shot = bench.shot();
        QCOMPARE(shot.size(), rect.size());
        QCOMPARE(shot.pixel(rect.width() - 1, rect.height() - 1), background.rgb());
        QCOMPARE(shot.pixel(rect.width() - 1, 0), background.rgb());
    }

    // Leaving mode 2 in the middle of a pause must not leave the marquee frozen.
    void modeChangeEndsPause()
    {
        Bench bench;
        bench.effect->SetEffectMode(C_IMAGE_EFFECT::RollUp);
        bench.effect->SetEffectText(kTwoLines, 2);
        while (!bench.effect->paused())
            bench.run(5);
        bench.effect->SetEffectMode(C_IMAGE_EFFECT::ScrollLeft);
        const qsizetype from = bench.frames.size();
        bench.run(100);
        QVERIFY(bench.frames.size() >= from + 2);
        QVERIFY(movedLeft(bench.frames[from], bench.frames[from + 1], 1));
    }

    // The effect's own timer paints without anyone calling tick().
    void timerDrivesSteps()
    {
        Bench bench;
        bench.effect->setClock({}); // the real clock
        bench.effect->SetEffectText(kRedGreen, 2);
        QSignalSpy painted(bench.effect.get(), &C_IMAGE_EFFECT::painted);
        bench.effect->start();
        QVERIFY(bench.effect->isRunning());
        QVERIFY(painted.wait(2000));
        QCOMPARE(painted.first().first().toRect(), QRect(20, 8, 300, 24));
        bench.effect->stop();
        QVERIFY(!bench.effect->isRunning());
    }
};

QTEST_MAIN(tst_ImageEffect)
#include "tst_imageeffect.moc"
