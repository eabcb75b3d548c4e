#pragma once
// The moving part of the day chart over a still picture: a clean copy of the
// price area as the last pass left it, recomposed every 33 ms with the
// animated mark glyphs, the cursor line and the price line; and the XOR
// cursor on the sub-panes. It never redraws the frame.

#include "charts/DayChartScene.h"

#include <QImage>
#include <QPainter>

namespace vxap {

class DayChartAnimator {
public:
    static constexpr int kPeriodMs = 33;

    explicit DayChartAnimator(DayChartScene& scene)
        : m_s(scene)
    {
    }

    // A pass drew the picture: the cursor went with the old one.
    void passDrawn();
    // The price area as the pass left it becomes the overlay's background.
    void keepCleanCopy();
    bool ready() const { return !m_clean.isNull(); }
    // Before a part of the frame is drawn again: the target holds the frame
    // without the cursor.
    void liftOverlay();
    // The frame changed in `area` (image coordinates): the clean copy takes
    // it over.
    void frameRedrawn(const QRect& area);
    // True when a refresh is due at time t (33 ms after the last one, or the
    // clock went back); the refresh is then counted as done.
    bool due(qint64 t);
    // Recomposes the price area on the target; mouseY: the row of the price
    // line.
    void compose(int mouseY);
    // Moves the XOR cursor on the sub-panes to column x (-1: none).
    void moveCursor(int x);
    const QImage& cleanCopy() const { return m_clean; }

private:
    void drawGlyphs(QPainter& p);
    // XORs the cursor over the sub-panes at column x (twice: removed).
    void xorCursor(int x);

    DayChartScene& m_s;
    QImage m_clean; // the price area as the last pass left it
    QImage m_compose; // composition buffer
    int m_cursorX = -1; // column of the XOR cursor on the sub-panes
    qint64 m_last = 0;
    bool m_ran = false;
};

} // namespace vxap
