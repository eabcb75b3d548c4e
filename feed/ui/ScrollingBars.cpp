/*
 * Drives three scrolling-text effects across two status bars. The constructor pairs each place
 * with an effect that draws into its own canvas, and installs paintPanel as that panel's painter.
 * An effect's painted signal repaints just the matching strip of the widget. Each paint first fits
 * the canvas to the panel's current area, then copies the canvas into the clipped strip. Text
 * changes, the running state and the status text in message panel 2 all come back through
 * applyText and fitCanvas.
 */
#include "feed/ui/ScrollingBars.h"

#include "feed/core/AnalysisWindows.h"
#include "feed/core/ScrollingMessages.h"
#include "feed/ui/StatusPanels.h"
#include "platform/AppMessage.h"
#include "platform/Fonts.h"
#include "views/C_IMAGE_EFFECT.h"

#include <QPainter>

namespace vxap {

namespace {
// Line count passed with every text to SetEffectText.
constexpr int kLines = 2;
// Pixels kept between the scrolling area and the status text in panel 2.
constexpr int kStatusTextGap = 20;
struct EffectSetup {
    int mode;
    int interval;
};
// Scroll bar panel 1, scroll bar panel 0, message bar panel 2.
constexpr EffectSetup kSetups[]
    = { { C_IMAGE_EFFECT::ScrollLeft, 14 }, { C_IMAGE_EFFECT::RollUpDown, 33 }, { C_IMAGE_EFFECT::ScrollLeft, 33 } };
} // namespace

ScrollingBars::ScrollingBars(StatusPanels* scrollBar, StatusPanels* messageBar, ScrollingMessages* texts,
    AnalysisWindows* windows, QObject* parent)
    : QObject(parent)
    , m_texts(texts)
    , m_windows(windows)
{
    // The index order matches kSetups: 0 is scroll bar panel 1 with text 1, 1 is scroll bar panel
    // 0 with text 0, and 2 is message bar panel 2 with text 0.
    m_places = { Place { scrollBar, 1, 1 }, Place { scrollBar, 0, 0 }, Place { messageBar, 2, 0 } };
    QFont font = mainFont();
    font.setPointSize(11);
    font.setBold(true);
    for (int i = 0; i < 3; ++i) {
        const Place& place = m_places.at(std::size_t(i));
        // The effect draws into m_canvases[i]; its rect stays empty until fitCanvas sizes the
        // canvas on the first paint.
        auto effect = std::make_unique<C_IMAGE_EFFECT>(&m_canvases.at(std::size_t(i)), QRect());
        effect->setFont(font);
        effect->SetEffectMode(kSetups[i].mode);
        effect->SetEffectInterval(kSetups[i].interval);
        // Only the strip the step painted is repainted.
        connect(effect.get(), &C_IMAGE_EFFECT::painted, place.bar,
            [this, i, place](const QRect& painted) { place.bar->update(painted.translated(effectArea(i).topLeft())); });
        // Stored before the panel painter is installed, since paintPanel reaches the effect
        // through fitCanvas.
        m_effects.at(std::size_t(i)) = std::move(effect);
        place.bar->setPanelPainter(place.panel, [this, i](QPainter& p, const QRect& r) { paintPanel(i, p, r); });
    }
    // Texts are numbered, and text 0 feeds places 1 and 2, so one change can reapply two effects.
    connect(texts, &ScrollingMessages::textChanged, this, [this](int number) {
        for (int i = 0; i < 3; ++i) {
            if (m_places.at(std::size_t(i)).text == number)
                applyText(i);
        }
    });
    // Watches font changes on the message bar, because they alter the status text's measured
    // width.
    messageBar->installEventFilter(this);
    // Only effect 0 (scroll bar panel 1) follows the hover: it gets step 0 while the pointer is
    // inside the bar and 1 otherwise.
    connect(scrollBar, &StatusPanels::hoverChanged, this,
        [this](bool inside) { m_effects[0]->SetEffectStep(inside ? 0 : 1); });
    // Only a press on scroll bar panel 1 posts to the analysis windows; presses on other panels
    // are ignored.
    connect(scrollBar, &StatusPanels::panelPressed, this, [this](int panel, QPoint) {
        if (panel == 1)
            m_windows->PostToWindows(msg::kShowMessagePage, 0, 1, true);
    });
}

ScrollingBars::~ScrollingBars() = default;

// Stopping leaves each canvas as it was last drawn; resuming goes through applyText, which starts
// only effects that have a text.
void ScrollingBars::setRunning(bool on)
{
    m_running = on;
    for (int i = 0; i < 3; ++i) {
        if (!on)
            m_effects.at(std::size_t(i))->stop();
        else
            applyText(i);
    }
}

bool ScrollingBars::eventFilter(QObject* watched, QEvent* event)
{
    // The status text is measured in the bar's font.
    if (event->type() == QEvent::FontChange && watched == m_places[2].bar)
        setStatusText(m_statusText);
    return QObject::eventFilter(watched, event);
}

void ScrollingBars::setStatusText(const QString& text)
{
    m_statusText = text;
    // Measured once: the area is asked for at every step of the effects.
    m_statusTextWidth = text.isEmpty() ? 0 : m_places[2].bar->fontMetrics().horizontalAdvance(text);
    // Panel 2's area shrinks or grows with the text width, so its canvas is refitted before the
    // panel is repainted.
    fitCanvas(2);
    m_places[2].bar->updatePanel(2);
}

QRect ScrollingBars::effectArea(int index) const
{
    const Place& place = m_places.at(std::size_t(index));
    QRect r = place.bar->panelRect(place.panel);
    // Example: a panel inside spanning x 100..499 with text 80 wide moves right to 499 - 100 =
    // 399, leaving 300 pixels for the effect and 100 for the gap and text.
    if (index == 2 && !m_statusText.isEmpty())
        r.setRight(r.right() - (m_statusTextWidth + kStatusTextGap));
    return r;
}

void ScrollingBars::fitCanvas(int index)
{
    const QRect area = effectArea(index);
    // A panel too narrow for the status text gives a negative width, which becomes 0.
    const QSize size(std::max(0, area.width()), std::max(0, area.height()));
    QImage& canvas = m_canvases.at(std::size_t(index));
    // When the size is unchanged there is nothing to redo, which keeps this per-paint call cheap.
    if (canvas.size() == size)
        return;
    const QColor background = m_places.at(std::size_t(index)).bar->palette().color(QPalette::Window);
    // An empty area still gets a 1x1 image, while the effect's rect keeps the empty size.
    canvas = QImage(size.isEmpty() ? QSize(1, 1) : size, QImage::Format_RGB32);
    canvas.fill(background);
    C_IMAGE_EFFECT* effect = m_effects.at(std::size_t(index)).get();
    effect->SetEffectBackground(background);
    effect->SetEffectRect(QRect(QPoint(0, 0), size));
    // A new rect needs the text set again before the repaint below.
    applyText(index);
    // The new canvas shows the text at once, not from the next step (which
    // may be a line's pause away).
    effect->repaint();
}

void ScrollingBars::applyText(int index)
{
    C_IMAGE_EFFECT* effect = m_effects.at(std::size_t(index)).get();
    const QByteArray text = m_texts->text(m_places.at(std::size_t(index)).text);
    // With no text yet, the effect is left as it was and is not started.
    if (text.isEmpty())
        return;
    effect->SetEffectText(text, kLines);
    // The effect starts only while running and not already running, so repeated calls do not
    // restart it.
    if (m_running && !effect->isRunning())
        effect->start();
}

void ScrollingBars::paintPanel(int index, QPainter& painter, const QRect& rect)
{
    // Refits first, so a panel resized since the last paint shows a canvas of the new size.
    fitCanvas(index);
    const QRect area = effectArea(index);
    // The clip is the strip being repainted; without a clip the whole panel inside is painted.
    const QRect dirty = painter.hasClipping() ? painter.clipBoundingRect().toAlignedRect() & rect : rect;
    const QImage& canvas = m_canvases.at(std::size_t(index));
    if (area.width() > 0 && area.height() > 0) {
        // The canvas where it is repainted, the background around it.
        const QRect shown = dirty & QRect(area.topLeft(), canvas.size());
        // Parts of the strip outside the canvas, such as the status text side, get the background
        // first.
        if (shown != dirty)
            painter.fillRect(dirty, m_places.at(std::size_t(index)).bar->palette().color(QPalette::Window));
        // The source rect is the same strip shifted into canvas coordinates.
        if (!shown.isEmpty())
            painter.drawImage(shown.topLeft(), canvas, shown.translated(-area.topLeft()));
    } else {
        painter.fillRect(dirty, m_places.at(std::size_t(index)).bar->palette().color(QPalette::Window));
    }
    // Spans from just right of the effect area to the panel's right edge. In the example above
    // this is x 400 with width 100, holding the gap and the text; for the other places it is
    // empty.
    const QRect statusRect(area.right() + 1, rect.top(), rect.right() - area.right(), rect.height());
    if (index == 2 && !m_statusText.isEmpty() && dirty.intersects(statusRect)) {
        painter.setPen(Qt::blue);
        painter.drawText(statusRect, Qt::AlignCenter, m_statusText);
    }
}

} // namespace vxap
