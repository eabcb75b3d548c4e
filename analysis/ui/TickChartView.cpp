/*
 * Shows a trend chart that the renderer draws into an off-screen image owned by the widget;
 * painting only copies rectangles of that image to the screen. After the engine changes, redraw()
 * has the renderer draw, then repaints only the region the renderer reports as damaged. A precise
 * timer steps the fading highlight of changed quote values and stops once nothing is pending.
 * Mouse moves and routed keys go to the renderer first; the widget repaints whatever damage they
 * leave.
 */
#include "analysis/ui/TickChartView.h"

#include "analysis/core/C_QUOTE.h"
#include "platform/Fonts.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace vxap {

// Members are built in declaration order, so the image and the chart exist before the renderer
// takes a reference to the chart and a pointer to the image; the 16×16 image only serves until the
// first real resize.
TickChartView::TickChartView(C_TICK_CHART::Mode mode, bool simplifiedEdition, QWidget* parent)
    : QWidget(parent)
    , m_image(16, 16, QImage::Format_RGB32)
    , m_chart(std::make_unique<C_TICK_CHART>(mode, simplifiedEdition))
    , m_renderer(std::make_unique<TickChartRenderer>(*m_chart, &m_image))
{
    setObjectName(mode == C_TICK_CHART::Full ? QStringLiteral("ImageTick") : QStringLiteral("ImageWeightIndex"));
    // The picture covers every pixel it repaints.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, mouseMoveEvent would arrive only while a button is held, and hovering
    // would not select ticks.
    setMouseTracking(true);
    m_image.fill(TickChartRenderer::kBackground);
    m_renderer->setFontFamily(mainFont().family());
    m_highlight.setTimerType(Qt::PreciseTimer);
    m_highlight.setInterval(kHighlightMs);
    connect(&m_highlight, &QTimer::timeout, this, &TickChartView::refreshHighlight);
}

TickChartView::~TickChartView() = default;

void TickChartView::redraw()
{
    m_renderer->setPercentChange(C_QUOTE::percentChangeDisplay());
    m_renderer->draw();
    repaintDamage();
    if (m_renderer->takeFullLoad()) {
        // A new day's quote: its highlight starts fading at once, as if the
        // last step were long past.
        refreshHighlight();
    }
    // The timer starts only when it is idle, so frequent redraws do not keep pushing back its next
    // step.
    if (m_renderer->highlightPending() && !m_highlight.isActive())
        m_highlight.start();
}

void TickChartView::refreshHighlight()
{
    if (m_renderer->refreshQuote())
        repaintDamage();
    // The timer stops when no highlight is left to fade, so it does not keep firing.
    if (!m_renderer->highlightPending())
        m_highlight.stop();
}

bool TickChartView::chartKey(int key)
{
    int pointerMove = 0;
    if (!m_renderer->handleKey(key, &pointerMove))
        return false;
    // The renderer can ask for the pointer to move vertically by pointerMove pixels, so that the
    // pointer stays on the selected tick.
    if (pointerMove != 0)
        QCursor::setPos(QCursor::pos() + QPoint(0, pointerMove));
    repaintDamage();
    return true;
}

void TickChartView::repaintDamage()
{
    const QRegion damage = m_renderer->takeDamage();
    if (!damage.isEmpty())
        update(damage);
}

void TickChartView::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    for (const QRect& r : event->region()) {
        // This covers rectangles outside the image, which happen before the first resize;
        // drawImage then copies only the part that overlaps the image.
        if (!m_image.rect().contains(r))
            p.fillRect(r, QColor(TickChartRenderer::kBackground)); // before the first resize
        p.drawImage(r.topLeft(), m_image, r);
    }
}

void TickChartView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // With an empty size the old image stays, so the renderer never gets a zero-sized target.
    if (width() < 1 || height() < 1)
        return;
    // The renderer is pointed at the new image again and the whole chart is redrawn. update() is
    // then called for the whole widget, because the renderer's damage region may not cover it all.
    m_image = QImage(size(), QImage::Format_RGB32);
    m_image.fill(TickChartRenderer::kBackground);
    m_renderer->setTarget(&m_image);
    redraw();
    update();
}

void TickChartView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_renderer->selectTickAt(true, int(event->position().x()), int(event->position().y())))
        repaintDamage();
}

void TickChartView::mousePressEvent(QMouseEvent* event)
{
    // The press still goes on to QWidget afterwards, so the base handling is not lost.
    if (event->button() == Qt::LeftButton)
        m_renderer->toggleTracking();
    QWidget::mousePressEvent(event);
}

} // namespace vxap
