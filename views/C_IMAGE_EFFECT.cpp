#include "views/C_IMAGE_EFFECT.h"

#include "foundation/EditionText.h"
#include "platform/Colors.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <limits>

namespace vxap {

namespace {

qint64 monotonicMs()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

// Metrics as a QPainter on any QImage sees them (the images' resolution, not
// the screen's), so measured and painted widths agree.
QFontMetrics imageMetrics(const QFont& font)
{
    static const QImage probe(1, 1, QImage::Format_RGB32);
    return QFontMetrics(font, &probe);
}

// Writes segments one after the other from x = 0 with their top at top,
// stopping once x has passed the image's right edge.
void drawSegments(QPainter& painter, const QList<EffectSegment>& segments, int top)
{
    const QFontMetrics metrics = painter.fontMetrics();
    const int right = painter.device()->width();
    int x = 0;
    for (const EffectSegment& segment : segments) {
        if (x >= right)
            break;
        const QString text = fromWire(segment.text);
        painter.setPen(colorFromTColor(segment.color));
        painter.drawText(QPoint(x, top + metrics.ascent()), text);
        x += metrics.horizontalAdvance(text);
    }
}

// Copies a window of `length` pixels starting at `from` along one axis of
// source into the target, continuing from the source's start whenever its end
// is reached, so the wrap shows no gap.
template <typename Copy>
void copyWrapped(Copy copy, const QImage& source, const QRect& target, qint64 from, Qt::Orientation axis)
{
    const bool horizontal = axis == Qt::Horizontal;
    const int period = horizontal ? source.width() : source.height();
    const int length = horizontal ? target.width() : target.height();
    const int across
        = std::min(horizontal ? target.height() : target.width(), horizontal ? source.height() : source.width());
    int at = int(((from % period) + period) % period);
    for (int done = 0; done < length;) {
        const int part = std::min(period - at, length - done);
        if (horizontal)
            copy(QPoint(target.left() + done, target.top()), QRect(at, 0, part, across));
        else
            copy(QPoint(target.left(), target.top() + done), QRect(0, at, across, part));
        done += part;
        at = 0;
    }
}

// Copies the pixels of source in from to target at `to`, clipped to both:
// row copies, for images of one 32-bit format.
void copyRows(QImage& target, const QPoint& to, const QImage& source, const QRect& from)
{
    const QRect r = from & source.rect();
    const QRect at = QRect(to + (r.topLeft() - from.topLeft()), r.size()) & target.rect();
    if (at.isEmpty())
        return;
    const QPoint src = r.topLeft() + (at.topLeft() - (to + (r.topLeft() - from.topLeft())));
    for (int y = 0; y < at.height(); ++y)
        std::memcpy(target.scanLine(at.top() + y) + qsizetype(at.left()) * 4,
            source.constScanLine(src.y() + y) + qsizetype(src.x()) * 4, std::size_t(at.width()) * 4);
}

} // namespace

C_IMAGE_EFFECT::C_IMAGE_EFFECT(QImage* target, const QRect& rect, QObject* parent)
    : QObject(parent)
    , m_target(target)
    , m_clock(monotonicMs)
{
    SetEffectRect(rect);
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        tick();
        m_timer.start(untilNextTick());
    });
}

C_IMAGE_EFFECT::~C_IMAGE_EFFECT() = default;

void C_IMAGE_EFFECT::SetEffectRect(const QRect& rect)
{
    m_rect = QRect(rect.topLeft(), QSize(std::max(0, rect.width()), std::max(0, rect.height())));
}

void C_IMAGE_EFFECT::SetEffectMode(int mode)
{
    // A pause is only ever released by modes 2 and 4; one left running into
    // mode 0 would freeze the marquee.
    if (mode != m_mode)
        m_paused = false;
    m_mode = mode;
}

void C_IMAGE_EFFECT::setClock(Clock clock)
{
    m_clock = clock ? std::move(clock) : Clock(monotonicMs);
}

QImage C_IMAGE_EFFECT::blankImage(int width, qint64 height) const
{
    if (width <= 0 || height <= 0 || height > std::numeric_limits<int>::max())
        return {};
    QImage image(width, int(height), QImage::Format_RGB32);
    image.fill(m_background); // null when it could not be allocated: nothing is drawn then
    return image;
}

void C_IMAGE_EFFECT::SetEffectText(const QByteArray& text, int lines)
{
    if (text.isEmpty())
        return;
    LayoutKey key { text, lines, m_rect.size(), m_font, m_background };
    if (m_layout == key)
        return;

    const QList<EffectSegment> segments = parseEffectMarkup(text);
    const QFontMetrics metrics = imageMetrics(m_font);
    qint64 width = 0;
    for (const EffectSegment& segment : segments)
        width += metrics.horizontalAdvance(fromWire(segment.text));
    if (width <= 0)
        return;

    // The text is repeated until the line is at least as wide as the
    // rectangle, so a marquee never shows an empty stretch.
    const qint64 copies = std::max<qint64>(1, (m_rect.width() + width - 1) / width);
    if (width * copies > std::numeric_limits<int>::max())
        return;
    QList<EffectSegment> repeated;
    repeated.reserve(segments.size() * copies);
    for (qint64 i = 0; i < copies; ++i)
        repeated.append(segments);

    layoutLineImage(repeated, int(width * copies));
    if (lines >= 1)
        layoutColumnImage(repeated, lines);
    m_layout = std::move(key);
}

void C_IMAGE_EFFECT::layoutLineImage(const QList<EffectSegment>& segments, int width)
{
    m_lineImage = blankImage(width, m_rect.height());
    if (m_lineImage.isNull())
        return;
    QPainter painter(&m_lineImage);
    painter.setFont(m_font);
    drawSegments(painter, segments, (m_rect.height() - painter.fontMetrics().height()) / 2);
}

void C_IMAGE_EFFECT::layoutColumnImage(const QList<EffectSegment>& segments, int lines)
{
    m_columnImage = blankImage(m_rect.width(), qint64(m_rect.height()) * lines);
    if (m_columnImage.isNull())
        return;
    QPainter painter(&m_columnImage);
    painter.setFont(m_font);
    const int firstTop = (m_rect.height() - painter.fontMetrics().height()) / 2;
    const QList<QList<EffectSegment>> columns = columnLines(segments, lines);
    for (qsizetype k = 0; k < columns.size(); ++k)
        drawSegments(painter, columns[k], firstTop + m_rect.height() * int(k));
}

void C_IMAGE_EFFECT::tick()
{
    const qint64 now = m_clock();
    if (pausesOnLines() && m_paused && now - m_pauseStart > kPauseMs)
        m_paused = false;
    if (m_lastStep && now - *m_lastStep < m_interval)
        return;
    m_lastStep = now;
    step();
    // A line has arrived: hold it. The next tick redraws it at once.
    if (pausesOnLines() && !m_paused && m_rect.height() > 0 && m_offset % m_rect.height() == 0) {
        m_paused = true;
        m_pauseStart = now;
        m_lastStep.reset();
    }
}

int C_IMAGE_EFFECT::untilNextTick() const
{
    const qint64 now = m_clock();
    qint64 wait = 0;
    // A line that has just arrived is drawn once at once; then nothing
    // changes until its pause ends.
    if (pausesOnLines() && m_paused)
        wait = m_lastStep ? m_pauseStart + kPauseMs + 1 - now : 0;
    else if (m_lastStep)
        wait = *m_lastStep + m_interval - now;
    return int(std::clamp<qint64>(wait, kTimerPeriodMs, kPauseMs + 1));
}

bool C_IMAGE_EFFECT::drawable() const
{
    return m_lineImage.width() > kUnsetImageWidth && m_columnImage.width() > kUnsetImageWidth && !m_rect.isEmpty()
        && (m_mode == ScrollLeft || pausesOnLines());
}

void C_IMAGE_EFFECT::step()
{
    if (!drawable())
        return;
    repaint();
    if (!m_paused)
        move();
}

void C_IMAGE_EFFECT::repaint()
{
    if (!drawable())
        return;
    const bool marquee = m_mode == ScrollLeft;
    if (m_target && !m_target->isNull()) {
        const QImage& source = marquee ? m_lineImage : m_columnImage;
        const Qt::Orientation axis = marquee ? Qt::Horizontal : Qt::Vertical;
        if (source.format() == m_target->format() && source.depth() == 32) {
            // Many times a second: rows copied, no painter set up each time.
            QImage& target = *m_target;
            copyWrapped([&](const QPoint& to, const QRect& from) { copyRows(target, to, source, from); }, source,
                m_rect, m_offset, axis);
        } else {
            QPainter painter(m_target);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            copyWrapped([&](const QPoint& to, const QRect& from) { painter.drawImage(to, source, from); }, source,
                m_rect, m_offset, axis);
        }
        Q_EMIT painted(m_rect);
    }
}

void C_IMAGE_EFFECT::move()
{
    const qint64 height = m_rect.height();
    const qint64 offset = m_offset;
    // In the rolling modes a step never passes a line boundary, so every
    // line gets its pause whatever the step.
    const qint64 nextLineDown = (offset / height + 1) * height;
    switch (m_mode) {
    case ScrollLeft:
        m_offset = int((offset + m_step) % m_lineImage.width());
        break;
    case RollUp: {
        const qint64 next = std::min(offset + m_step, nextLineDown);
        m_offset = next >= m_columnImage.height() ? 0 : int(next);
        break;
    }
    case RollUpDown:
        if (m_goingDown) {
            m_offset = int(std::min(offset + m_step, nextLineDown));
            if (m_offset + height >= m_columnImage.height())
                m_goingDown = false;
        } else {
            const qint64 lineAbove = offset > 0 ? (offset - 1) / height * height : 0;
            m_offset = int(std::max(offset - m_step, lineAbove));
            if (m_offset <= 0)
                m_goingDown = true;
        }
        break;
    }
}

} // namespace vxap
