#pragma once
// A thin bar between the document area and a docked panel; dragging it
// changes the panel's height.

#include <QWidget>

namespace vxap {

class PanelSplitter : public QWidget {
    Q_OBJECT
public:
    explicit PanelSplitter(QWidget* parent = nullptr);

    // The panel whose height the bar changes, and whether the panel lies
    // below the bar (dragging down shrinks it) or above it.
    void setTarget(QWidget* panel, bool panelBelow);
    bool panelBelow() const { return m_panelBelow; }

    static constexpr int kThickness = 4;
    static constexpr int kMinimumPanelHeight = 30;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* m_panel = nullptr;
    bool m_panelBelow = true;
    int m_pressY = 0;
    int m_startHeight = 0;
    bool m_dragging = false;
};

} // namespace vxap
