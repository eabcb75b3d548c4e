#pragma once
// The day K tab's picture: the day chart engine keeps the bars, the renderer
// draws them into this widget's image. The mouse selects bars, the keys go
// to the chart; a step back past the oldest bar asks for older history.

#include "charts/C_K_CHART.h"
#include "charts/ChartPalette.h"
#include "charts/DayChartRenderer.h"

#include <QImage>
#include <QWidget>

#include <memory>

class QToolButton;

namespace vxap {

class StockNameTable;

// UpDownKchartSize: two arrows at the chart's top left that zoom the day
// chart as the Down (left arrow) and Up (right arrow) keys do. Its position
// rests at 50 and returns there after every step, so it never reaches an end.
class KChartSizeControl : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRest = 50;

    explicit KChartSizeControl(QWidget* parent = nullptr);
    int position() const { return m_position; }
    void setPosition(int position) { m_position = position; }

Q_SIGNALS:
    // up: the right arrow (position + 1), else the left one (position - 1).
    void stepped(bool up);

private:
    QToolButton* m_down;
    QToolButton* m_up;
    int m_position = kRest;
};

class DayChartView : public QWidget {
    Q_OBJECT
public:
    explicit DayChartView(bool simplifiedEdition, QWidget* parent = nullptr);
    ~DayChartView() override;

    C_K_CHART& chart() { return *m_chart; }
    DayChartRenderer& renderer() { return *m_renderer; }
    const QImage& image() const { return m_image; }
    KChartSizeControl* sizeControl() const { return m_size; }

    // Draws again from the engine's bars (switch changes, an empty chart
    // for a new stock). Loads draw themselves when they should.
    void redraw();
    // The colors of the settings, drawn at once.
    void setPalette(const ChartPalette& palette);
    // Routed keys; returns whether the chart took the key.
    bool chartKey(int key);
    // The animation step of the analysis window's pacer: the overlay moves
    // on and only what it changed is repainted. Returns the milliseconds
    // until the next step has something to do, -1 when nothing moves.
    int animationStep();
    // PanelShowVol follows the switches and the layout of the last pass.
    void placeSwitchControls();
    // After the close the panes cannot be switched on.
    void setVolumePanelEnabled(bool enabled);
    void setVolumePanelHints(const QString& volume, const QString& energyPercent);

Q_SIGNALS:
    // The view moved past the oldest bar: ask for more history.
    void olderBarsRequested();
    // A click on PanelShowVol: the volume pane (energyPercent false) or the
    // main-force ratio pane, asked on or off. The window owns the switches
    // and answers with a redraw.
    void volumePaneRequested(bool energyPercent, bool on);
    // The overlay has something to show: the mouse moved, a key or a pass
    // changed the picture. The pacer runs again.
    void animationWanted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void buildSwitchControls();
    // After anything but the overlay's step: the whole picture.
    void repaintAll();

    QImage m_image;
    KChartSizeControl* m_size;
    // PanelShowVol: SpeedButtonShowVol and SpeedButtonShowEnergyPercent.
    QWidget* m_volumePanel = nullptr;
    QToolButton* m_showVolume = nullptr;
    QToolButton* m_showEnergyPercent = nullptr;
    std::unique_ptr<C_K_CHART> m_chart;
    std::unique_ptr<DayChartRenderer> m_renderer;
    bool m_simplified;
};

} // namespace vxap
