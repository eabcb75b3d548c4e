/*
 * Slides a content widget sideways out of the panel and back, one step every kStepMs.
 * setChartShown sets the target and either starts the timer or jumps straight to the end; step
 * advances m_offset with nextOffset until it reaches 0 (in view) or the panel width (out of view),
 * then hides the content when hidden, fixes the height and emits slideFinished. placeContent turns
 * the distance into an x position to the left or the right, by m_rightSide, and keeps the button
 * in the opposite corner.
 */
#include "analysis/ui/WeightIndexPanel.h"

#include "foundation/EditionText.h"

#include <QToolButton>

#include <algorithm>
#include <cstdlib>

namespace vxap {

namespace {
constexpr int kButtonSize = 16;
// With kShareBase, the shown height is 186/600 of the client height.
constexpr int kShownShare = 186;
constexpr int kShareBase = 600;
} // namespace

WeightIndexPanel::WeightIndexPanel(QWidget* parent)
    : QWidget(parent)
    , m_button(new QToolButton(this))
{
    setObjectName(QStringLiteral("PanelWeightIndex"));
    m_button->setObjectName(QStringLiteral("SpeedButtonSmallTickStop"));
    m_button->setFixedSize(kButtonSize, kButtonSize);
    m_button->setFocusPolicy(Qt::NoFocus);
    connect(m_button, &QToolButton::clicked, this, [this] { setChartShown(!m_shown, true); });
    m_timer.setObjectName(QStringLiteral("TimerSmallTickSlide"));
    m_timer.setInterval(kStepMs);
    connect(&m_timer, &QTimer::timeout, this, &WeightIndexPanel::step);
    updateHint();
}

void WeightIndexPanel::setContent(QWidget* content)
{
    m_content = content;
    // The button is raised so the content does not cover it.
    m_content->setParent(this);
    m_button->raise();
    placeContent();
}

int WeightIndexPanel::nextOffset(int offset, bool hiding, int width)
{
    const int distance = std::abs(offset);
    // For example, with width 200 and hiding, a distance of 100 moves 6 to 106; showing from 200
    // moves 11 to 189; results are clamped to 0 and the width.
    const int moved = distance / 20 + 1;
    if (hiding)
        return std::min(width, distance + moved);
    return std::max(0, distance - moved);
}

void WeightIndexPanel::setChartShown(bool shown, bool animate)
{
    m_shown = shown;
    updateHint();
    // Content is shown before it slides in so the slide is visible.
    if (shown) {
        // Back to full height first: the chart slides in over the panel.
        if (m_content)
            m_content->show();
        applyHeight();
        if (!animate || !m_content)
            m_offset = 0;
    } else if (!animate || !m_content) {
        m_offset = width();
    }
    placeContent();
    if (animate && m_content) {
        m_timer.start();
        return;
    }
    // Put at its end at once (stored settings): no slide has finished.
    m_timer.stop();
    if (!m_shown && m_content)
        m_content->hide();
    applyHeight();
}

void WeightIndexPanel::step()
{
    const int end = m_shown ? 0 : width();
    if (m_offset != end)
        m_offset = nextOffset(m_offset, !m_shown, width());
    placeContent();
    if (m_offset != end && m_timer.isActive())
        return;
    m_timer.stop();
    if (!m_shown && m_content)
        m_content->hide();
    applyHeight();
    Q_EMIT slideFinished(m_shown);
}

void WeightIndexPanel::setClientHeight(int height)
{
    m_clientHeight = height;
    applyHeight();
}

void WeightIndexPanel::applyHeight()
{
    // While it slides out the chart keeps its height; once out of view the
    // panel shrinks to the button.
    const bool full = m_shown || m_timer.isActive();
    // For example, a client height of 600 gives 186 and one of 50 gives 15, raised to the button's
    // 16.
    setFixedHeight(full ? std::max(kButtonSize, m_clientHeight * kShownShare / kShareBase) : kButtonSize);
}

void WeightIndexPanel::placeContent()
{
    if (!m_content)
        return;
    const int x = m_rightSide ? m_offset : -m_offset;
    m_content->setGeometry(x, 0, width(), height());
    m_button->move(m_rightSide ? 0 : width() - m_button->width(), 0);
}

void WeightIndexPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // While hidden, the content stays just beyond the new width.
    if (!m_shown && !m_timer.isActive())
        m_offset = width();
    placeContent();
}

void WeightIndexPanel::updateHint()
{
    m_button->setText(m_shown ? QStringLiteral("◀") : QStringLiteral("▶"));
    m_button->setToolTip(m_shown ? editionText("關閉-小型走勢圖", "关闭-小型走势图")
                                 : editionText("開啟-小型走勢圖", "开启-小型走势图"));
}

} // namespace vxap
