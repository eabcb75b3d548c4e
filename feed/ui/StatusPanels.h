#pragma once
// A status bar of owner-drawn panels: each panel has a fixed width (or takes
// the rest) and is painted by a callback of its owner.

#include <QWidget>

#include <functional>
#include <vector>

namespace vxap {

class StatusPanels : public QWidget {
    Q_OBJECT
public:
    // rect: the panel inside its bevel, which the painter must cover; the
    // painter is clipped to the part of it being repainted.
    using PanelPainter = std::function<void(QPainter& painter, const QRect& rect)>;

    explicit StatusPanels(QWidget* parent = nullptr);

    // Width in pixels; a width of 0 or less shares the remaining space.
    int addPanel(int width, PanelPainter painter = {});
    int panelCount() const { return int(m_panels.size()); }
    QRect panelRect(int index) const; // inside the panel's bevel
    void setPanelPainter(int index, PanelPainter painter);
    void updatePanel(int index);

    QSize sizeHint() const override;

Q_SIGNALS:
    void panelPressed(int index, QPoint pos);
    void hoverChanged(bool inside);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Panel {
        int width;
        PanelPainter painter;
    };
    std::vector<Panel> m_panels;
};

} // namespace vxap
