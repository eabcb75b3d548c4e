#pragma once
// PanelWeightIndex: the small trend chart under the name list, with the
// button that slides it out of view and back (SpeedButtonSmallTickStop).
// Hidden, the panel keeps only the button's height.

#include <QTimer>
#include <QWidget>

class QToolButton;

namespace vxap {

class WeightIndexPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStepMs = 5;

    explicit WeightIndexPanel(QWidget* parent = nullptr);

    // The chart that slides; the panel owns it from now on.
    void setContent(QWidget* content);
    QToolButton* stopButton() const { return m_button; }
    // Where the slide is heading (true: in view), and whether it runs.
    bool chartShown() const { return m_shown; }
    bool sliding() const { return m_timer.isActive(); }
    // The content's distance from its place in view, in pixels.
    int offset() const { return m_offset; }
    // The list stands right of the tabs: the chart leaves to the right.
    void setRightSide(bool right) { m_rightSide = right; }
    // Starts the slide (animate) or puts the chart at its end at once.
    void setChartShown(bool shown, bool animate);
    // The window's client height, which sizes the panel when it is shown.
    void setClientHeight(int height);

    // One step of the slide: the distance left over shrinks or grows by a
    // twentieth of the distance so far, plus one pixel.
    static int nextOffset(int offset, bool hiding, int width);

Q_SIGNALS:
    // The slide reached its end.
    void slideFinished(bool shown);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void step();
    void placeContent();
    void applyHeight();
    void updateHint();

    QToolButton* m_button;
    QWidget* m_content = nullptr;
    QTimer m_timer;
    int m_offset = 0;
    int m_clientHeight = 0;
    bool m_shown = true;
    bool m_rightSide = false;
};

} // namespace vxap
