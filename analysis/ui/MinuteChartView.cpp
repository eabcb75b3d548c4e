/*
 * Holds a minute chart engine and its renderer around one image. Each drawing pass of the engine
 * goes through the renderer into the image and schedules a repaint, and paintEvent only copies the
 * damaged region of the image. Resizing replaces the image and redraws; mouse moves and routed
 * keys change the selected bar.
 */
#include "analysis/ui/MinuteChartView.h"

#include "analysis/ui/ChartImagePaint.h"
#include "charts/ChartPalette.h"
#include "platform/Fonts.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace vxap {

MinuteChartView::MinuteChartView(int period, bool simplifiedEdition, QWidget* parent)
    : QWidget(parent)
    , m_image(16, 16, QImage::Format_RGB32)
    , m_topPanel(new QWidget(this))
{
    setObjectName(period == 20 ? QStringLiteral("Image2MinK") : QStringLiteral("Image1MinK"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    m_image.fill(Qt::black);
    m_topPanel->setObjectName(QStringLiteral("PanelToolbarMinK"));
    m_topPanel->setFixedHeight(kTopPanelHeight);
    m_topPanel->setAutoFillBackground(true);
    // The engine and the renderer keep the image's address, so the image is built first, and the
    // renderer, which reads the engine, after it.
    m_chart = std::make_unique<C_K_CHART_MIN>(&m_image, period, simplifiedEdition);
    m_renderer = std::make_unique<MinuteChartRenderer>(*m_chart, &m_image);
    m_renderer->setPalette(readChartPalette());
    m_renderer->setFontFamily(mainFont().family());
    m_renderer->setTopPanelHeight(kTopPanelHeight);
    // Loads, storage values and the chart's own scrolling all end here.
    m_chart->setDrawPass([this] {
        m_renderer->draw();
        update();
    });
}

MinuteChartView::~MinuteChartView() = default;

void MinuteChartView::setPalette(const ChartPalette& palette)
{
    m_renderer->setPalette(palette);
    redraw();
}

void MinuteChartView::redraw()
{
    m_chart->RedrawMinute();
}

bool MinuteChartView::chartKey(int key)
{
    if (!m_renderer->HandleKey(key))
        return false;
    // The keys move the mouse pointer itself onto the bar they select.
    if (underMouse())
        QCursor::setPos(mapToGlobal(QPoint(m_renderer->pointerX(), m_renderer->pointerY())));
    update();
    return true;
}

void MinuteChartView::setSwitches(const KChartSwitches& s)
{
    KChartSwitches& sw = m_renderer->switches();
    sw = s;
    // Paired day switches fold into one: auxiliary marks alone, for example, turn the buy/sell
    // marks on and the auxiliary switch off.
    sw.buySellMarks = s.buySellMarks || s.auxiliaryMarks;
    sw.trend = s.trend || s.longTrend;
    sw.longTrend = false;
    sw.auxiliaryMarks = false;
    sw.showVolume = false; // no volume pane
    sw.showEnergyPercent = false;
    redraw();
}

void MinuteChartView::paintEvent(QPaintEvent* event)
{
    paintChartImage(this, event->region(), m_image);
}

void MinuteChartView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_topPanel->setGeometry(0, 0, width(), kTopPanelHeight);
    // A zero-sized widget keeps the old image; the top strip has already been fitted.
    if (width() < 1 || height() < 1)
        return;
    // Assigning to the member keeps its address, so the pointers that the engine and the renderer
    // hold still reach the new image.
    m_image = QImage(size(), QImage::Format_RGB32);
    m_image.fill(Qt::black);
    redraw();
}

void MinuteChartView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_renderer->SelectBarAt(true, int(event->position().x()), int(event->position().y())))
        update();
}

} // namespace vxap
