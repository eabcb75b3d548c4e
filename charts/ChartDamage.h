#pragma once
// What changed in a chart's data since its last drawing pass, so that a live
// change redraws only the columns it touched. The chart hands in, at every
// pass, what its whole picture depends on (layout, scales, switches, view)
// and its items (bars, ticks, trades) as it draws them; this keeps copies
// and answers which items differ. While the whole-picture state stays equal
// and the values the pass derives from all items (largest volume, extremes,
// pane ranges) come out equal too, redrawing the changed items' columns over
// the old picture gives the picture a whole pass would.

#include "charts/ChartScales.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QRect>

#include <cstddef>
#include <span>
#include <vector>

namespace vxap {

class ChartDamage {
public:
    // The next pass is a whole pass (the picture was drawn over, resized,
    // or is another one).
    void forget()
    {
        m_valid = false;
        m_items.clear();
    }

    // Starts a pass: frame holds everything the whole picture depends on.
    // True when a pass was drawn before with the same frame, so that only
    // the changed items need drawing.
    bool beginPass(QByteArrayView frame);

    // Compares the first `compared` bytes of `count` items laid `stride`
    // bytes apart with the copies of the last pass (channel: one per item
    // array), widens the changed range by those that differ and keeps them
    // for the next pass. A different count changes every item.
    void compareItems(int channel, const void* items, int count, std::size_t stride, std::size_t compared);
    template <class T> void compareItems(int channel, std::span<const T> items)
    {
        compareItems(channel, items.data(), int(items.size()), sizeof(T), sizeof(T));
    }

    bool anyChanged() const { return m_first <= m_last; }
    int firstChanged() const { return m_first; }
    int lastChanged() const { return m_last; }

    // Ends a pass with the values it derived from all items. True when the
    // pass may stand as drawn: a whole pass, or a partial one whose derived
    // values equal the last pass's. False: the picture needs a whole pass.
    bool endPass(bool partial, std::vector<double>&& derived);

private:
    QByteArray m_frame;
    std::vector<QByteArray> m_items;
    std::vector<double> m_derived;
    int m_first = 0;
    int m_last = -1;
    bool m_valid = false;
};

// The pixel columns bars lo..hi reach into on a bar chart: from the column
// before the first to the column after the last (lines run to their
// centres), widened by the glyphs' reach (half a bar and 8 pixels past a
// centre) and a pixel for trend columns and thick lines; within `frame`.
// columns: the bars that start a pixel column, ascending. Empty when no
// column is involved.
QRect changedColumns(
    std::span<const BarGeometry> geometry, std::span<const int> columns, int lo, int hi, const QRect& frame);

} // namespace vxap
