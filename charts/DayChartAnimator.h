#pragma once
// The moving part of the day chart over a still picture: the animated mark
// glyphs, the cursor line and the price line in the price area, and the XOR
// cursor on the sub-panes. It never redraws the frame.
//
// The overlay is written straight into the target, into the rectangles it
// covers only. A clean copy of the price area (the frame as the last pass
// left it) gives back the pixels under what it drew last time; each refresh
// puts them back, draws the overlay as it stands now and reports the
// rectangles whose pixels changed. A step in which nothing moved writes
// nothing.

#include "charts/DayChartScene.h"

#include <QImage>
#include <QRegion>
#include <QString>

#include <array>
#include <vector>

namespace vxap {

class DayChartAnimator {
public:
    static constexpr int kPeriodMs = 33;

    explicit DayChartAnimator(DayChartScene& scene)
        : m_s(scene)
    {
    }

    // A full pass begins: the sub-pane cursor goes with the old picture (the
    // pass selects a bar again).
    void passDrawn();
    // Around every write into the frame: liftOverlay() gives the target back
    // the frame's own pixels wherever the overlay drew (the target then holds
    // the clean frame); frameRedrawn(area) takes the frame as written in area
    // (the whole price area after a full pass) into the clean copy and puts
    // the overlay back as it stands now, without moving the glyphs.
    void liftOverlay();
    void frameRedrawn(const QRect& area);
    // The target is another image: nothing of the overlay is on it.
    void forget();
    bool ready() const { return !m_clean.isNull(); }
    // True when a refresh is due at time t (33 ms after the last one, or the
    // clock went back); the refresh is then counted as done.
    bool due(qint64 t);
    // Milliseconds from t until a refresh is due (0: now).
    qint64 untilDue(qint64 t) const;
    // One step of the animation: the glyphs move on, the cursor line follows
    // the selection and the price line mouseY, the row of the mouse.
    void refresh(int mouseY);
    // Whether a refresh would change the picture: glyphs that move are on
    // it, or the cursor or the price line is not where the selection and
    // mouseY put them.
    bool wantsRefresh(int mouseY) const;
    // Moves the XOR cursor on the sub-panes to column x (-1: none).
    void moveCursor(int x);
    // What changed on the target since the last call, for a repaint of just
    // that; other writes of a refresh (the readout's page) add theirs.
    void addDamage(const QRect& r);
    QRegion takeDamage();
    const QImage& cleanCopy() const { return m_clean; }

private:
    // One thing the overlay draws, in drawing order. Two of them with the
    // same inputs draw the same pixels.
    struct Piece {
        enum Kind { Glyph, CursorLine, PriceLine, PriceLabel };
        Kind kind = Glyph;
        int glyph = 0; // Glyph: the glyph kind; lines: the column or row
        int moved = 0; // Glyph: its offset in steps
        std::array<double, 4> place {}; // Glyph: centre, high, low, step
        QString text; // PriceLabel
        QRect at; // PriceLabel: where it goes; others: where they went
        bool sameAs(const Piece& o) const;
    };

    // The pieces of the overlay now; advance: the glyphs move a step.
    std::vector<Piece> plan(int mouseY, bool advance);
    // Draws the pieces onto the target, each piece's rectangle filled in.
    void draw(std::vector<Piece>& pieces);
    void restoreDrawn();
    // Draws `next` in place of what was drawn, damaging what changed.
    void replaceWith(std::vector<Piece>&& next);
    void xorSubPaneCursor();
    const QImage& label(const QString& text, QSize size);
    QRect priceArea() const;
    int priceLineRow(int mouseY) const;
    int cursorColumn() const;

    DayChartScene& m_s;
    QImage m_clean; // the price area as the last pass left it
    QRect m_area; // where m_clean sits on the target
    std::vector<Piece> m_drawn; // what the overlay drew on the target
    bool m_lifted = false; // the frame's own pixels are under the drawn pieces
    bool m_animated = false; // the drawn pieces include moving glyphs
    std::vector<QRect> m_damage; // made a region when taken: one union per rectangle costs more
    QImage m_label; // the price label as last drawn
    QString m_labelText;
    int m_mouseY = -1; // the mouse row of the last refresh
    int m_cursorX = -1; // column of the XOR cursor on the sub-panes
    int m_cursorTop = 0, m_cursorBottom = -1; // its rows when drawn
    bool m_cursorShown = false;
    qint64 m_last = 0;
    bool m_ran = false;
};

} // namespace vxap
