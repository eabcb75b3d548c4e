// The weight-index strip: the point array, its payload and file, and the
// drawing of its two plots.
#include "charts/C_WEIGHT_INDEX.h"

#include "charts/NamedColors.h"
#include "feed/core/DataFiles.h"
#include "platform/Fonts.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vxap {

namespace {

// The file begins with an 8-byte double tag that is not scrambled; the records follow it.
constexpr int kTagSize = 8;
// The plot is the image width minus this space.
constexpr int kLabelSpace = 50; // right of the plot: the level labels

QFont stripFont(int points)
{
    QFont f(QStringLiteral("Comic Sans MS"));
    // Integer arithmetic: 8 points gives 10 pixels and 7 gives 9.
    f.setPixelSize(points + points / 3); // points at 96 dpi
    f.setFixedPitch(true);
    return f;
}

QFont legendFont()
{
    QFont f = mainFont();
    f.setPixelSize(12); // size 9 at 96 dpi
    return f;
}

// Text with its top-left corner at (x, y).
void textOut(QPainter& p, int x, int y, const QString& text)
{
    // drawText places text by its baseline, so the ascent is added to put the top at y.
    p.drawText(x, y + p.fontMetrics().ascent(), text);
}

int textHeight(const QPainter& p, const QString& text)
{
    // The font's line height is returned only when the text has a non-empty box; a result of 0
    // makes DrawStrip stop.
    return p.fontMetrics().boundingRect(text).height() > 0 ? p.fontMetrics().height() : 0;
}

} // namespace

// 16 bytes, four little-endian int32 values in the order time, trend, dragon, phoenix.
void WeightPoint::toBytes(char* out) const
{
    qToLittleEndian<std::int32_t>(time, out);
    qToLittleEndian<std::int32_t>(trendValue, out + 4);
    qToLittleEndian<std::int32_t>(dragonValue, out + 8);
    qToLittleEndian<std::int32_t>(phoenixValue, out + 12);
}

WeightPoint WeightPoint::fromBytes(const char* in)
{
    return { qFromLittleEndian<std::int32_t>(in), qFromLittleEndian<std::int32_t>(in + 4),
        qFromLittleEndian<std::int32_t>(in + 8), qFromLittleEndian<std::int32_t>(in + 12) };
}

// The file name depends on the edition. The 1×1 work image is replaced by one of the target's size
// on the first draw.
C_WEIGHT_INDEX::C_WEIGHT_INDEX(QImage* image0, QImage* image1, bool simplifiedEdition, const QString& workFolder)
    : m_images { image0, image1 }
    , m_fileName(simplifiedEdition ? QStringLiteral("CWeight.dat") : QStringLiteral("Weight.dat"))
    , m_workFolder(workFolder)
    , m_simplified(simplifiedEdition)
    , m_workImage(1, 1, QImage::Format_RGB32)
{
}

C_WEIGHT_INDEX::~C_WEIGHT_INDEX()
{
    // The strip is saved on destruction only when m_saveInfo is set.
    if (m_saveInfo)
        SaveStrip();
}

QString C_WEIGHT_INDEX::filePath() const
{
    return QDir(m_workFolder).filePath(m_fileName);
}

void C_WEIGHT_INDEX::EnsureCapacity(int n)
{
    // The array only grows, and growing drops every point: the slots are zeroed and the count goes
    // to 0. The shown width is set to the whole array only while it is still 0.
    if (m_capacity >= n || m_workImage.isNull())
        return;
    m_points.assign(std::size_t(n), WeightPoint {});
    m_capacity = n;
    if (m_pointsShown == 0)
        m_pointsShown = n;
    m_count = 0;
}

void C_WEIGHT_INDEX::AppendPoint(const WeightPoint& point)
{
    if (m_capacity <= 0 || m_workImage.isNull())
        return;
    // A full array drops its oldest d points: half of a capacity up to 40, else 20. For example,
    // capacity 10 keeps the 5 newest and the new point lands in slot 5.
    if (m_count >= m_capacity) {
        // Halving a one-slot array drops nothing: at least one slot goes, so
        // the point always lands inside the array.
        const int d = std::max(1, m_capacity <= 40 ? m_capacity / 2 : 20);
        std::move(m_points.begin() + d, m_points.begin() + m_count, m_points.begin());
        m_count -= d;
    }
    m_points[std::size_t(m_count)] = point;
    if (m_count < m_capacity)
        ++m_count;
}

void C_WEIGHT_INDEX::TakeWeightPayload(const char* data, int length)
{
    // Byte 0 is the kind: 1 means 10-byte entries (time, trend, dragon, phoenix) and 0 means
    // 6-byte entries (time, trend, with dragon and phoenix left 0). Bytes 1–2 hold the entry
    // count.
    if (data && length >= 3 && (data[0] == 0 || data[0] == 1)) {
        const bool full = data[0] == 1;
        // The count is a signed int16; a negative count reads no entries.
        const int n = qFromLittleEndian<std::int16_t>(data + 1);
        const int entrySize = full ? 10 : 6;
        EnsureCapacity(n);
        // A payload shorter than it says gives only the entries it holds.
        const int available = std::min(n, (length - 3) / entrySize);
        for (int i = 0; i < available; ++i) {
            const char* e = data + 3 + i * entrySize;
            WeightPoint p;
            p.time = qFromLittleEndian<std::int32_t>(e);
            p.trendValue = qFromLittleEndian<std::int16_t>(e + 4);
            if (full) {
                p.dragonValue = qFromLittleEndian<std::int16_t>(e + 6);
                p.phoenixValue = qFromLittleEndian<std::int16_t>(e + 8);
            }
            AppendPoint(p);
        }
    }
    // Both plots are redrawn even when the payload is rejected.
    DrawStrip(0);
    DrawStrip(1);
}

void C_WEIGHT_INDEX::ChangePointsShown(bool wider)
{
    m_pointsShown += wider ? kStepShown : -kStepShown;
    // An array smaller than one step shows every slot; otherwise the width stays between one step
    // and the capacity.
    if (m_capacity < kStepShown)
        m_pointsShown = m_capacity;
    else
        m_pointsShown = std::clamp(m_pointsShown, kStepShown, m_capacity);
}

bool C_WEIGHT_INDEX::SaveStrip() const
{
    // Without slots or a work folder nothing is written.
    if (m_capacity <= 0 || m_workFolder.isEmpty())
        return false;
    // Every slot is written, including the zeroed ones past the count.
    QByteArray bytes(kTagSize + qsizetype(m_capacity) * WeightPoint::kRecordSize, '\0');
    qToLittleEndian<double>(kFileTag, bytes.data());
    for (int i = 0; i < m_capacity; ++i)
        m_points[std::size_t(i)].toBytes(bytes.data() + kTagSize + qsizetype(i) * WeightPoint::kRecordSize);
    DataFiles::scramble(bytes.data() + kTagSize, bytes.size() - kTagSize);
    // QSaveFile writes to a temporary file and replaces the old one only on commit, so a failed
    // write leaves the old file in place.
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

bool C_WEIGHT_INDEX::LoadStrip()
{
    bool loaded = false;
    QFile file(filePath());
    const qint64 size = file.size();
    // The file must be larger than the tag, within DataFiles::kMaxFileSize, and hold whole 16-byte
    // records.
    if (!m_workFolder.isEmpty() && file.open(QIODevice::ReadOnly) && size > kTagSize && size <= DataFiles::kMaxFileSize
        && (size - kTagSize) % WeightPoint::kRecordSize == 0) {
        QByteArray bytes = file.read(size);
        if (bytes.size() == size && qFromLittleEndian<double>(bytes.constData()) == kFileTag) {
            const int records = int((size - kTagSize) / WeightPoint::kRecordSize);
            DataFiles::unscramble(bytes.data() + kTagSize, size - kTagSize);
            // Zeroing the capacity makes EnsureCapacity size the array to the file's record count,
            // even when that count is smaller.
            m_capacity = 0;
            EnsureCapacity(records);
            // A file with fewer slots than were shown shows them all.
            m_pointsShown = std::min(m_pointsShown, m_capacity);
            for (int i = 0; i < records; ++i)
                AppendPoint(
                    WeightPoint::fromBytes(bytes.constData() + kTagSize + qsizetype(i) * WeightPoint::kRecordSize));
            loaded = true;
        }
    }
    // Both plots are redrawn whether or not the file loaded.
    DrawStrip(0);
    DrawStrip(1);
    return loaded;
}

// Each level steps down from max and subtracts a tenth of a step, then is cut toward zero to a
// multiple of 10; zero is left out. For example, max 95, step 20 and k 3 give 90, 70, 50, 30.
std::vector<std::int64_t> C_WEIGHT_INDEX::levelValues(std::int64_t max, double step, int k)
{
    std::vector<std::int64_t> levels;
    for (int j = 0; j <= k; ++j) {
        const auto v = std::int64_t(double(max) - j * step - 0.1 * step) / 10 * 10;
        if (v != 0)
            levels.push_back(v);
    }
    return levels;
}

void C_WEIGHT_INDEX::DrawStrip(int plot)
{
    // Plot 0 is the trend line; plot 1 holds the dragon and phoenix lines.
    if ((plot != 0 && plot != 1) || m_capacity <= 0 || m_workImage.isNull())
        return;
    QImage* target = m_images[plot];
    if (!target || target->isNull())
        return;
    const int width = target->width();
    const int height = target->height();
    if (m_workImage.size() != target->size())
        m_workImage = QImage(target->size(), QImage::Format_RGB32);
    m_workImage.fill(namedcolor::kWhite);
    QPainter p(&m_workImage);
    p.setFont(stripFont(8));
    m_plotWidth = width - kLabelSpace;
    // One text line at the bottom is kept for the hour labels.
    m_plotHeight = height - p.fontMetrics().height();

    // The shown points are the last pointsShown slots. When none of them is filled, the function
    // returns before the copy at its end, so the target keeps its previous picture, as it does on
    // every later return.
    const int s = m_capacity - m_pointsShown;
    if (m_count <= s)
        return;
    // max and min start from the plot's first value: trend, or phoenix for plot 1.
    const auto firstValue = [&](const WeightPoint& w) { return plot == 0 ? w.trendValue : w.phoenixValue; };
    std::int64_t max = firstValue(m_points[std::size_t(s)]);
    std::int64_t min = max;
    // Pixels per slot across the shown width, so a partly filled window leaves the right side
    // empty.
    const double xs = double(m_plotWidth) / m_pointsShown;

    p.setFont(stripFont(7));
    p.setPen(QPen(QColor(namedcolor::kBlack), 1));
    for (int i = s; i < m_count; ++i) {
        const WeightPoint& w = m_points[std::size_t(i)];
        if (plot == 0) {
            max = std::max<std::int64_t>(max, w.trendValue);
            min = std::min<std::int64_t>(min, w.trendValue);
        } else {
            max = std::max<std::int64_t>({ max, w.dragonValue, w.phoenixValue });
            min = std::min<std::int64_t>({ min, w.dragonValue, w.phoenixValue });
        }
        // The same pass that finds max and min marks each change of hour with a line and a label.
        // The minutes of the label are 00 or 30, taken from the point's half hour.
        if (i > 0 && w.time / 3600 != m_points[std::size_t(i - 1)].time / 3600) {
            const int x = int((i - s) * xs);
            p.setPen(QPen(QColor(namedcolor::kSilver), 1));
            p.drawLine(x, 0, x, m_plotHeight);
            const int hour = (w.time % 86400) / 3600;
            const int minute = ((w.time % 3600) / 1800) * 30;
            const QString label = QString::asprintf(" %02d:%02d", hour, minute);
            p.setPen(QColor(namedcolor::kBlack));
            textOut(p, x - p.fontMetrics().horizontalAdvance(label) / 2, m_plotHeight, label);
        }
    }

    p.setFont(stripFont(8));
    const int lineHeight = textHeight(p, QStringLiteral("0"));
    // A flat series or a missing line height leaves nothing to scale.
    if (max == min || lineHeight <= 0 || m_plotHeight / lineHeight <= 0)
        return;
    const double span = double(max - min);
    const double ys = m_plotHeight / span;
    // k is the number of text lines that fit the plot's height, and step is the value each of them
    // spans.
    const int k = m_plotHeight / lineHeight;
    const double step = span / k;

    // Level lines: multiples of 10, never 0 (the zero line has its own).
    for (const std::int64_t v : levelValues(max, step, k)) {
        // Values are measured down from max, which sits at y = 0.
        const int y = int(double(max - v) * ys);
        p.setPen(QPen(QColor(namedcolor::kSilver), 1, Qt::DotLine));
        p.drawLine(0, y, width, y);
        // Positive levels are labelled in red and negative ones in green.
        p.setPen(QColor(v > 0 ? namedcolor::kRed : namedcolor::kGreen));
        textOut(p, m_plotWidth + 15, int(y - 0.3 * lineHeight), QString::number(v));
    }

    // The zero line is drawn only when 0 lies within the plot's range.
    const int y0 = int(double(max) * ys);
    if (y0 >= 0 && y0 <= m_plotHeight) {
        p.setPen(QPen(QColor(namedcolor::kGray), 1));
        p.drawLine(0, y0, m_plotWidth, y0);
        p.setPen(QColor(namedcolor::kBlack));
        textOut(p, m_plotWidth + 2, y0 - lineHeight / 2, QStringLiteral("0"));
    }

    const auto drawLine = [&](auto value, QRgb colour) {
        p.setPen(QPen(QColor(colour), 1));
        // Each line starts at x = 0 with the first shown slot.
        QPoint last(0, int(std::fabs(double(max - value(m_points[std::size_t(s)])) * ys)));
        for (int i = s + 1; i < m_count; ++i) {
            const QPoint next(int((i - s) * xs), int(std::fabs(double(max - value(m_points[std::size_t(i)])) * ys)));
            p.drawLine(last, next);
            last = next;
        }
    };
    if (plot == 0) {
        drawLine([](const WeightPoint& w) { return w.trendValue; }, namedcolor::kMaroon);
    } else {
        drawLine([](const WeightPoint& w) { return w.dragonValue; }, namedcolor::kRed);
        drawLine([](const WeightPoint& w) { return w.phoenixValue; }, namedcolor::kBlue);
    }

    // Legend on a yellow text background.
    p.setFont(legendFont());
    // Opaque mode gives the legend text its yellow background.
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(QColor(namedcolor::kYellow));
    const int l9 = textHeight(p, QStringLiteral("1"));
    if (plot == 0) {
        p.setPen(QPen(QColor(namedcolor::kMaroon), 3));
        textOut(p, 0, 0, m_simplified ? QStringLiteral("多空趋势线") : QStringLiteral("多空趨勢線"));
    } else {
        // Each legend row is a mark in the line's colour; the dragon and phoenix rows are followed
        // by a short stroke of that colour, and the last row has none.
        const auto row = [&](const QString& mark, QRgb colour, int y, bool stroke) {
            p.setPen(QPen(QColor(colour), 3));
            textOut(p, 0, y, mark + QStringLiteral("  "));
            if (stroke) {
                const int w = p.fontMetrics().horizontalAdvance(mark);
                p.drawLine(w + 2, y + l9 / 2, 2 * w - 3, y + l9 / 2);
            }
        };
        row(m_simplified ? QStringLiteral("龙") : QStringLiteral("龍"), namedcolor::kRed, 0, true);
        row(m_simplified ? QStringLiteral("凤") : QStringLiteral("鳳"), namedcolor::kBlue, l9, true);
        row(m_simplified ? QStringLiteral("线") : QStringLiteral("線"), namedcolor::kBlack, 2 * l9, false);
    }
    // The painter must end before the work image is copied; the copy keeps the target separate
    // from the work image.
    p.end();
    *target = m_workImage.copy();
}

} // namespace vxap
