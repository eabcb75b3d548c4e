#pragma once
// The drawing half of the day K decision chart, composed of its pieces: the
// frame painter (bars, lines, marks, volume pane, sub-panes), the readout
// (title line and readout column), the animator (moving glyphs, cursor and
// price line over a clean copy of the price area) and the input controller
// (mouse, wheel and keys into the engine's view state). This class wires
// them to one target image and one engine and keeps track of who wrote into
// the image last.

#include "charts/ChartDamage.h"
#include "charts/DayChartAnimator.h"
#include "charts/DayChartController.h"
#include "charts/DayChartPainter.h"
#include "charts/DayChartReadout.h"
#include "charts/DayChartScene.h"

#include <QImage>
#include <QRegion>
#include <QStringList>

#include <span>

namespace vxap {

class DayChartRenderer {
public:
    using Clock = DayChartScene::Clock;
    static constexpr int kOverlayPeriodMs = DayChartAnimator::kPeriodMs;
    static constexpr int kReadoutPageMs = DayChartReadout::kPageMs;
    static constexpr int kHelpButtonsWidth = DayChartReadout::kHelpButtonsWidth;

    explicit DayChartRenderer(QImage* target = nullptr);
    DayChartRenderer(const DayChartRenderer&) = delete;
    DayChartRenderer& operator=(const DayChartRenderer&) = delete;

    // The target is not owned; its size is the size drawn.
    void setTarget(QImage* target)
    {
        m_s.target = target;
        m_readout.forget();
        m_animator.forget();
    }
    void setInput(const DayChartInput& input) { m_s.in = input; }
    void setPalette(const ChartPalette& palette) { m_s.palette = palette; }
    const ChartPalette& palette() const { return m_s.palette; }
    void setClock(Clock clock) { m_s.clock = std::move(clock); }
    void setFontFamily(const QString& family) { m_s.family = family; }
    void setSimplifiedEdition(bool on) { m_s.simplified = on; }

    // The drawing pass; false when nothing could be drawn. After a live
    // change (a tick on the last bar, changed marks) that leaves the layout
    // and the scales as they were, only the columns of the changed bars are
    // drawn again, and the texts that changed: the picture is the one a
    // whole pass would give.
    bool DrawChart();
    // The next pass draws the whole picture.
    void invalidate() { m_damage.forget(); }
    // Whether the last pass drew only a part of the frame, and which.
    bool lastPassPartial() const { return m_lastPartial; }
    QRect lastPassArea() const { return m_lastArea; }
    // What the last pass changed on the target: the whole image after a
    // whole pass, else the redrawn columns and the texts written again.
    QRegion lastPassDamage() const;
    // Selects the bar under x; false when no bar was found or the call was
    // ignored.
    bool SelectBarAt(bool fromMouse, int x, int y);
    void DrawReadout(int i);
    // Moves the overlay on a step (glyphs, cursor and price line, the
    // readout's page); false when it ran less than 33 ms ago (or nothing was
    // drawn yet).
    bool RefreshOverlay();
    // The parts of the target the overlay and the readout's pages changed
    // since the last call.
    QRegion takeOverlayDamage() { return m_animator.takeDamage(); }
    // Milliseconds until RefreshOverlay has something to change (0: now);
    // -1 when nothing on the picture moves until the next input or pass.
    int overlayWaitMs() const;
    // Qt key code; 1 when older bars should be requested.
    int HandleChartKey(int key);
    void StepMagnifier(int delta);
    // Returns whether the chart was redrawn.
    bool ToggleTracking();
    // The end of the engine's redraw: the last real bar as if the mouse were on it.
    void selectLastBar();
    // The decision performance table, header first and the total last; the
    // list is left alone for a chart of 2 bars or fewer.
    void ExportDecisionPerformance(QStringList& list) const;

    bool tracking() const { return m_controller.tracking(); }
    int selectedBar() const { return m_s.in.view ? m_s.in.view->selectedBar : -1; }
    int barsFromEnd() const { return m_s.in.view ? m_s.in.view->barsFromEnd : 0; }
    int magnifierLevel() const { return m_s.in.view ? m_s.in.view->magnifier.level : 0; }
    int lastMouseY() const { return m_controller.mouseY(); }
    bool drawn() const { return m_s.drawn; }
    const QImage& cleanCopy() const { return m_animator.cleanCopy(); }
    std::span<const BarGeometry> geometry() const { return m_s.geometry; }
    // The mark of bar i as the last pass drew it (after the pass's conversions).
    char drawnMark(int i) const { return m_s.drawnMark(i); }
    // The lines of the readout column as last written, top to bottom (the
    // sub-pane values last).
    QStringList readoutText() const { return m_readout.text(); }

private:
    // Every operation that writes into the target runs inside one of these.
    // The image's key changes with each write to it, so a key other than the
    // one the last operation left means that someone else wrote into the
    // image (or that it is another image): the text blocks are no longer
    // shown.
    struct TargetWrite {
        DayChartRenderer& r;
        explicit TargetWrite(DayChartRenderer& renderer);
        ~TargetWrite();
        TargetWrite(const TargetWrite&) = delete;
        TargetWrite& operator=(const TargetWrite&) = delete;
    };

    // What the whole picture depends on, for the damage check.
    QByteArray frameKey() const;
    // Background, price area, title and sub-panes; within m_s.mask when set.
    void drawFrame();

    DayChartScene m_s;
    ChartDamage m_damage;
    bool m_lastPartial = false;
    QRect m_lastArea;
    DayChartPainter m_painter { m_s };
    DayChartReadout m_readout { m_s };
    DayChartAnimator m_animator { m_s };
    DayChartController m_controller;
    qint64 m_targetKey = 0;
    int m_writeDepth = 0; // only the outermost operation checks and records the key
};

} // namespace vxap
