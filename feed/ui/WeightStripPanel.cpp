/*
 * Hosts the weight-index strip in two plain child widgets divided by a horizontal splitter, with a
 * row of two arrow buttons below. The panel owns the two images; the strip engine, made later by
 * createStrip, receives their addresses and draws into them, and the event filter paints each
 * image onto its view. Each entry point (payload, saved load, splitter move, view resize, arrow
 * click) goes through redraw, which first makes each image match its view's size and then has the
 * strip draw both plots. Until createStrip runs, payloads, saved loads and arrow clicks do
 * nothing.
 */
#include "feed/ui/WeightStripPanel.h"

#include "charts/C_WEIGHT_INDEX.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace vxap {

namespace {

constexpr int kLeftShare = 60; // percent of the panel for ImageWeight at first

} // namespace

WeightStripPanel::WeightStripPanel(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("WeightStrip"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("SplitterWeight"));
    // Non-collapsible views together with the 60-pixel minimum width keep both plots visible at
    // any splitter position.
    m_splitter->setChildrenCollapsible(false);
    const QString names[2] = { QStringLiteral("ImageWeight"), QStringLiteral("ImageWeight1") };
    for (int i = 0; i < 2; ++i) {
        m_views[i] = new QWidget(m_splitter);
        m_views[i]->setObjectName(names[i]);
        m_views[i]->setMinimumWidth(60);
        // The views have no painting code of their own: the event filter below repaints them from
        // the images and redraws on resize.
        m_views[i]->installEventFilter(this);
        m_splitter->addWidget(m_views[i]);
    }
    // The two factors always sum to 100, so changing kLeftShare alone keeps the split consistent;
    // with 60 the extra width divides 60:40.
    m_splitter->setStretchFactor(0, kLeftShare);
    m_splitter->setStretchFactor(1, 100 - kLeftShare);
    m_splitter->hide(); // shown by the first payload
    // Moving the splitter resizes both views, so the images are rebuilt and redrawn at once.
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] { redraw(); });
    column->addWidget(m_splitter, 1);

    // The arrows: the right one spreads more slots across the plots.
    auto* arrows = new QWidget(this);
    arrows->setObjectName(QStringLiteral("UpDownWeight"));
    auto* row = new QHBoxLayout(arrows);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (const bool wider : { false, true }) {
        auto* button = new QToolButton(arrows);
        button->setObjectName(wider ? QStringLiteral("UpDownWeightNext") : QStringLiteral("UpDownWeightPrevious"));
        button->setArrowType(wider ? Qt::RightArrow : Qt::LeftArrow);
        button->setAutoRaise(true);
        button->setFixedSize(16, 12);
        connect(button, &QToolButton::clicked, this, [this, wider] {
            // Clicks before createStrip are ignored.
            if (!m_strip)
                return;
            m_strip->ChangePointsShown(wider);
            redraw();
        });
        row->addWidget(button);
    }
    row->addStretch(1);
    column->addWidget(arrows);
}

WeightStripPanel::~WeightStripPanel() = default;

void WeightStripPanel::createStrip(bool simplifiedEdition, const QString& workFolder)
{
    // A second call keeps the existing strip and ignores its new arguments.
    if (m_strip)
        return;
    // m_strip is declared after m_images, so it is destroyed before the images whose addresses it
    // holds. The stored save flag is applied so a setting made before creation still takes effect.
    m_strip = std::make_unique<C_WEIGHT_INDEX>(&m_images[0], &m_images[1], simplifiedEdition, workFolder);
    m_strip->setSaveInfo(m_saveInfo);
}

void WeightStripPanel::destroyStrip()
{
    m_strip.reset();
}

void WeightStripPanel::setSaveInfo(bool on)
{
    // Kept so that a strip created later gets the same setting.
    m_saveInfo = on;
    if (m_strip)
        m_strip->setSaveInfo(on);
}

void WeightStripPanel::takePayload(const char* payload, int length)
{
    if (!m_strip)
        return;
    m_splitter->show();
    redraw(); // the targets take the images' sizes first
    m_strip->TakeWeightPayload(payload, length);
    m_views[0]->update();
    m_views[1]->update();
}

void WeightStripPanel::loadSaved()
{
    if (!m_strip)
        return;
    m_splitter->show();
    redraw();
    // The views are repainted only when LoadStrip reports success.
    if (m_strip->LoadStrip()) {
        m_views[0]->update();
        m_views[1]->update();
    }
}

void WeightStripPanel::redraw()
{
    for (int i = 0; i < 2; ++i) {
        const QSize size = m_views[i]->size();
        // An image is rebuilt only when its size changed. A rebuilt image starts white, which is
        // why both plots are drawn again below.
        if (m_images[i].size() != size) {
            // expandedTo keeps a zero-size view (for example, before the first layout) from
            // producing a null image: 0x0 becomes 1x1.
            m_images[i] = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
            m_images[i].fill(Qt::white);
        }
    }
    if (m_strip) {
        m_strip->DrawStrip(0);
        m_strip->DrawStrip(1);
    }
    m_views[0]->update();
    m_views[1]->update();
}

bool WeightStripPanel::eventFilter(QObject* watched, QEvent* event)
{
    for (int i = 0; i < 2; ++i) {
        if (watched != m_views[i])
            continue;
        if (event->type() == QEvent::Resize) {
            redraw();
        } else if (event->type() == QEvent::Paint) {
            // The image is drawn unscaled at the origin. Returning true skips the view's own paint
            // handling. Resize events fall through to the base class after the redraw.
            QPainter p(m_views[i]);
            p.drawImage(0, 0, m_images[i]);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vxap
