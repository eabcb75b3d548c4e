#pragma once
// The day chart's input: the mouse, the wheel and the keys turned into the
// engine's view state (the selection, the first visible bar, the
// magnifier), the readout and the cursors that show it, and a redraw where
// the view changed. The engine's view state is the only copy of where the
// chart looks; this keeps only how the input arrives (tracking, the mouse's
// last place, the key pace).

#include "charts/DayChartAnimator.h"
#include "charts/DayChartReadout.h"
#include "charts/DayChartScene.h"

#include <functional>

namespace vxap {

class DayChartController {
public:
    // redraw: a full drawing pass.
    DayChartController(
        DayChartScene& scene, DayChartReadout& readout, DayChartAnimator& animator, std::function<void()> redraw);

    // Selects the bar under x; false when no bar was found or the call was
    // ignored.
    bool selectBarAt(bool fromMouse, int x, int y);
    // Selects bar `bar` itself, as the keys and the redraws do.
    void selectBar(int bar, bool fromMouse);
    // The last real bar as if the mouse were on it.
    void selectLastBar();
    // Qt key code; 1 when older bars should be requested.
    int handleKey(int key);
    void stepMagnifier(int delta);
    // Returns whether the chart was redrawn.
    bool toggleTracking();

    bool tracking() const { return m_tracking; }
    int mouseY() const { return m_mouseY; }

private:
    // The selection of a bar found (cursor, readout, barsFromEnd).
    void showSelection(int bar, bool fromMouse);
    void redraw();

    DayChartScene& m_s;
    DayChartReadout& m_readout;
    DayChartAnimator& m_animator;
    std::function<void()> m_redraw;
    bool m_tracking = true;
    int m_mouseX = 0;
    int m_mouseY = -1;
    qint64 m_lastKey = 0;
    bool m_keySeen = false;
    qint64 m_keyThrottle = 0; // duration of the last redraw, adjusted per key
};

} // namespace vxap
