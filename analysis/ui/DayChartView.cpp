#include "analysis/ui/DayChartView.h"

#include "charts/ChartHelpers.h"
#include "charts/DayMarks.h"
#include "platform/Fonts.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QWheelEvent>

namespace vxap {

KChartSizeControl::KChartSizeControl(QWidget* parent)
    : QWidget(parent)
    , m_down(new QToolButton(this))
    , m_up(new QToolButton(this))
{
    setObjectName(QStringLiteral("UpDownKchartSize"));
    m_down->setArrowType(Qt::LeftArrow);
    m_up->setArrowType(Qt::RightArrow);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton* b : { m_down, m_up }) {
        b->setFixedSize(18, 14);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
        layout->addWidget(b);
    }
    connect(m_down, &QToolButton::clicked, this, [this] {
        --m_position;
        Q_EMIT stepped(false);
    });
    connect(m_up, &QToolButton::clicked, this, [this] {
        ++m_position;
        Q_EMIT stepped(true);
    });
    adjustSize();
}

DayChartView::DayChartView(bool simplifiedEdition, QWidget* parent)
    : QWidget(parent)
    , m_image(16, 16, QImage::Format_RGB32)
    , m_size(new KChartSizeControl(this))
    , m_simplified(simplifiedEdition)
{
    setObjectName(QStringLiteral("ImageDayK"));
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    m_image.fill(Qt::black);
    m_chart = std::make_unique<C_K_CHART>(&m_image, simplifiedEdition);
    m_renderer = std::make_unique<DayChartRenderer>(&m_image);
    m_renderer->setPalette(readChartPalette());
    m_renderer->setSimplifiedEdition(simplifiedEdition);
    m_renderer->setFontFamily(mainFont().family());
    m_chart->setDrawPass([this] {
        // A load may have moved the view; the keys move it afterwards.
        m_firstVisible = m_chart->firstVisible();
        updateInput();
        m_renderer->DrawChart();
    });
    m_chart->setSelectBar([this](int) { m_renderer->selectLastBar(); });
    updateInput();
    // In the title band's free space at the left.
    m_size->move(2, 1);
    connect(m_size, &KChartSizeControl::stepped, this, [this](bool up) {
        chartKey(up ? Qt::Key_Up : Qt::Key_Down);
        m_size->setPosition(KChartSizeControl::kRest);
    });
}

DayChartView::~DayChartView() = default;

void DayChartView::updateInput()
{
    DayChartInput input;
    input.bars = m_chart->mutableBars();
    input.info = &m_chart->frameInfo();
    input.firstVisible = &m_firstVisible;
    input.decimals = m_chart->decimals();
    input.stock.displayCode = m_chart->displayCode();
    input.stock.name = m_chart->displayName();
    input.stock.hasDisplayCode = !input.stock.displayCode.isEmpty();
    input.stock.numericCode = m_chart->isNumericCode();
    input.stock.warrantLike = m_chart->isWarrantLike();
    input.stock.futures = m_chart->isFutures();
    input.profitAmount = m_chart->profitAmount();
    input.profitRate = m_chart->profitRate();
    m_renderer->setInput(input);
}

void DayChartView::redraw()
{
    m_chart->RedrawChart();
    update();
}

bool DayChartView::chartKey(int key)
{
    const int result = m_renderer->HandleChartKey(key);
    m_chart->setFirstVisible(m_firstVisible);
    if (result == 1)
        Q_EMIT olderBarsRequested();
    update();
    return result >= 0;
}

void DayChartView::animationStep()
{
    if (m_renderer->RefreshOverlay())
        update();
}

void DayChartView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, m_image);
}

void DayChartView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (width() < 1 || height() < 1)
        return;
    m_image = QImage(size(), QImage::Format_RGB32);
    m_image.fill(Qt::black);
    m_renderer->setTarget(&m_image);
    redraw();
}

void DayChartView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_renderer->SelectBarAt(true, int(event->position().x()), int(event->position().y())))
        update();
}

void DayChartView::mousePressEvent(QMouseEvent* event)
{
    if (m_renderer->SelectBarAt(true, int(event->position().x()), int(event->position().y())))
        update();
    QWidget::mousePressEvent(event);
}

void DayChartView::wheelEvent(QWheelEvent* event)
{
    m_renderer->StepMagnifier(event->angleDelta().y());
    update();
}

}  // namespace vxap
