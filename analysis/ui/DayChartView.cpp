/*
 * Shows the day chart in a widget. The engine (C_K_CHART) and a DayChartRenderer share one RGB32
 * image that the view owns: the renderer draws into it, and paintEvent copies the exposed region
 * to the screen. Each engine draw pass calls back into the view, which renders, places the volume
 * switch panel and repaints only the damage the renderer reports. Keys, mouse moves, clicks and
 * the wheel go to the renderer and then repaint the whole picture. A resize replaces the image
 * before a redraw fills it, and animationStep moves the overlay between passes.
 */
#include "analysis/ui/DayChartView.h"

#include "analysis/ui/ChartImagePaint.h"
#include "charts/ChartPalette.h"
#include "foundation/EditionText.h"
#include "platform/Fonts.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolButton>
#include <QWheelEvent>

namespace vxap {

// Both arrows auto-repeat, so holding one emits stepped once per repeat, and each step moves the
// position by one. The view's handler sets the position back to kRest after every step.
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
    // Each arrow is 18 by 14 pixels and takes no focus, so keyboard focus stays on the chart.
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

// The image starts at 16 by 16 so that the engine and renderer can be handed its address at once;
// the first real resize replaces it with one of the widget's size.
DayChartView::DayChartView(bool simplifiedEdition, QWidget* parent)
    : QWidget(parent)
    , m_image(16, 16, QImage::Format_RGB32)
    , m_size(new KChartSizeControl(this))
    , m_simplified(simplifiedEdition)
{
    setObjectName(QStringLiteral("ImageDayK"));
    // The picture covers every pixel it repaints: nothing behind it is
    // painted first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Mouse tracking delivers moves without a pressed button, so the selection and price line
    // follow the pointer.
    setMouseTracking(true);
    // Focus comes only from a click, not from the wheel or the size arrows.
    setFocusPolicy(Qt::ClickFocus);
    m_image.fill(Qt::black);
    m_chart = std::make_unique<C_K_CHART>(&m_image, simplifiedEdition);
    m_renderer = std::make_unique<DayChartRenderer>(&m_image);
    m_renderer->setPalette(readChartPalette());
    m_renderer->setSimplifiedEdition(simplifiedEdition);
    m_renderer->setFontFamily(mainFont().family());
    // The renderer reads the engine's own bars, view state and stock on
    // every call: whatever a load does to them, it never holds a stale copy.
    DayChartInput input;
    input.bars = &m_chart->barArray();
    input.info = &m_chart->frameInfo();
    input.view = &m_chart->viewState();
    input.stock = [chart = m_chart.get()] { return chart->readoutStock(); };
    m_renderer->setInput(input);
    // Runs after every engine pass. The switch panel is refreshed after the draw, and the damage
    // is read only once the renderer has drawn.
    m_chart->setDrawPass([this] {
        m_renderer->DrawChart();
        placeSwitchControls();
        // A live tick: its columns, the texts that changed and what the
        // overlay moved; a whole pass: everything.
        update(m_renderer->lastPassDamage() + m_renderer->takeOverlayDamage());
        Q_EMIT animationWanted();
    });
    // The bar index the engine passes is ignored: the renderer selects its last bar, and the whole
    // picture is repainted.
    m_chart->setSelectBar([this](int) {
        m_renderer->selectLastBar();
        repaintAll();
    });
    // In the title band's free space at the left.
    m_size->move(2, 1);
    // The right arrow acts as Key_Up and the left as Key_Down, so a step can also emit
    // olderBarsRequested through chartKey.
    connect(m_size, &KChartSizeControl::stepped, this, [this](bool up) {
        chartKey(up ? Qt::Key_Up : Qt::Key_Down);
        m_size->setPosition(KChartSizeControl::kRest);
    });
    buildSwitchControls();
}

DayChartView::~DayChartView() = default;

void DayChartView::buildSwitchControls()
{
    // Makes one switch button: an 11-pixel copy of the view's font, no focus, and a frame drawn at
    // all times rather than only on hover.
    auto button = [this](QWidget* parent, const char* name, const QString& text, const QString& hint) {
        auto* b = new QToolButton(parent);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolTip(hint);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(false);
        QFont f = font();
        f.setPixelSize(11);
        b->setFont(f);
        return b;
    };
    m_volumePanel = new QWidget(this);
    m_volumePanel->setObjectName(QStringLiteral("PanelShowVol"));
    auto* row = new QHBoxLayout(m_volumePanel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_showVolume
        = button(m_volumePanel, "SpeedButtonShowVol", editionText("量", "量"), editionText("成交量", "成交量"));
    m_showEnergyPercent = button(
        m_volumePanel, "SpeedButtonShowEnergyPercent", editionText("比", "比"), editionText("主力比例", "主力比例"));
    for (QToolButton* b : { m_showVolume, m_showEnergyPercent }) {
        b->setCheckable(true);
        b->setFixedSize(18, 14);
        row->addWidget(b);
    }
    // The click's new check state is sent only as a request; placeSwitchControls sets the mark
    // back from the engine's switches on the next pass.
    connect(m_showVolume, &QToolButton::clicked, this, [this](bool on) { Q_EMIT volumePaneRequested(false, on); });
    connect(
        m_showEnergyPercent, &QToolButton::clicked, this, [this](bool on) { Q_EMIT volumePaneRequested(true, on); });
    m_volumePanel->adjustSize();
    m_volumePanel->hide(); // placed by the first pass
}

void DayChartView::placeSwitchControls()
{
    const K_CHAR_FRAME_INFO& info = m_chart->frameInfo();
    const KChartSwitches& sw = info.switches;
    m_showVolume->setChecked(sw.showVolume);
    m_showEnergyPercent->setChecked(sw.showEnergyPercent);
    // At the top right of the chart, in the title band.
    m_volumePanel->move(std::max(0, info.chartWidth - m_volumePanel->width() - 2), 1);
    m_volumePanel->show();
}

void DayChartView::setVolumePanelEnabled(bool enabled)
{
    m_showVolume->setEnabled(enabled);
    m_showEnergyPercent->setEnabled(enabled);
}

void DayChartView::setVolumePanelHints(const QString& volume, const QString& energyPercent)
{
    m_showVolume->setToolTip(volume);
    m_showEnergyPercent->setToolTip(energyPercent);
}

void DayChartView::setPalette(const ChartPalette& palette)
{
    m_renderer->setPalette(palette);
    redraw();
}

void DayChartView::redraw()
{
    m_chart->RedrawChart();
}

bool DayChartView::chartKey(int key)
{
    // A result of 1 also asks for older bars, and a negative result means the chart did not take
    // the key; the picture is repainted in every case.
    const int result = m_renderer->HandleChartKey(key);
    if (result == 1)
        Q_EMIT olderBarsRequested();
    repaintAll();
    return result >= 0;
}

void DayChartView::repaintAll()
{
    // Pending overlay damage is discarded because the full update() below repaints it anyway.
    m_renderer->takeOverlayDamage(); // within the whole
    update();
    Q_EMIT animationWanted();
}

int DayChartView::animationStep()
{
    // Damage is collected only when the overlay moved; the wait is returned either way so the
    // pacer can reschedule or stop.
    if (m_renderer->RefreshOverlay()) {
        const QRegion damage = m_renderer->takeOverlayDamage();
        if (!damage.isEmpty())
            update(damage);
    }
    return m_renderer->overlayWaitMs();
}

void DayChartView::paintEvent(QPaintEvent* event)
{
    paintChartImage(this, event->region(), m_image);
}

void DayChartView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A zero-sized widget keeps its old image and skips the redraw.
    if (width() < 1 || height() < 1)
        return;
    // The replacement starts black at the widget's size; redraw then fills it through the engine's
    // pass.
    m_image = QImage(size(), QImage::Format_RGB32);
    m_image.fill(Qt::black);
    m_renderer->setTarget(&m_image);
    redraw();
}

void DayChartView::mouseMoveEvent(QMouseEvent* event)
{
    // The whole widget is repainted only when SelectBarAt returns true.
    if (m_renderer->SelectBarAt(true, int(event->position().x()), int(event->position().y())))
        update();
    // The price line follows the mouse even where it selects no bar.
    Q_EMIT animationWanted();
}

void DayChartView::mousePressEvent(QMouseEvent* event)
{
    // A click turns the mouse's selection on or off; off, the magnifier
    // window settles around the selected bar.
    if (event->button() == Qt::LeftButton) {
        m_renderer->ToggleTracking();
        repaintAll();
    }
    // The base class still gets the press, including the left button's.
    QWidget::mousePressEvent(event);
}

void DayChartView::wheelEvent(QWheelEvent* event)
{
    // The raw vertical angle delta is passed on unscaled; a typical wheel notch is 120 in Qt.
    m_renderer->StepMagnifier(event->angleDelta().y());
    repaintAll();
}

} // namespace vxap
