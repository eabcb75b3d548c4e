#pragma once
// The quote panel beside the full trend chart: the stock, the selected
// tick, the five-level order book with its bars and the day's values. A
// value a load just changed is drawn on a lighter background that fades
// into the chart's over the following refreshes.

#include "charts/C_TICK_CHART.h"
#include "charts/DirectFill.h"
#include "charts/TextCache.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <vector>

namespace vxap {

// The colours of the trend chart's texts, lines and bars.
namespace tickcolor {
constexpr QRgb kRed = qRgb(255, 0, 0);
constexpr QRgb kUp = qRgb(255, 63, 63); // a price above the previous close
constexpr QRgb kLime = qRgb(0, 255, 0);
constexpr QRgb kGreen = qRgb(0, 128, 0);
constexpr QRgb kWhite = qRgb(255, 255, 255);
constexpr QRgb kYellow = qRgb(255, 255, 0);
constexpr QRgb kSilver = qRgb(192, 192, 192);
constexpr QRgb kGrey = qRgb(128, 128, 128);
constexpr QRgb kOrange = qRgb(220, 120, 0);
constexpr QRgb kHourLine = qRgb(120, 0, 0);
} // namespace tickcolor

struct TickValueColors {
    QRgb text;
    QRgb back;
};

// The colours of a price against the quote's limits and previous close:
// at or above limit up yellow on maroon, at or below limit down lime on
// teal, else red above the close, white at it, lime below, grey for 0.
TickValueColors tickValueColors(double value, const TickQuote& quote, QRgb background);

// The background of a value whose change counter is n.
inline QRgb tickHighlight(int n)
{
    return qRgb(20 + n, n, 20 + n);
}

class TickQuotePanel {
public:
    // The text cache slots the panel draws with: the chart font and the
    // stock's one size larger.
    static constexpr int kTextSlot = 0;
    static constexpr int kTitleSlot = 1;

    struct Input {
        const TickSeries* series = nullptr;
        int selected = -1; // the selected tick, -1 for none
        bool simplified = false;
        QRgb background = 0;
    };

    // The panel into rect: the rows whose content differs from the last
    // draw's (all of them after forget()). Returns where it wrote.
    QRegion draw(QImage& image, QPainter& p, TextCache& texts, const QRect& rect, const Input& in);
    // Someone else drew over the panel: the next draw writes every row.
    void forget() { m_rows.clear(); }
    // Lowers the change counter of every value shown with a positive one by
    // 5 and draws the value again on the background of its new count;
    // returns where it drew.
    QRegion refresh(QPainter& p, TextCache& texts, TickQuote& quote);
    // Whether a value shown is still highlighted.
    bool pending(const TickQuote& quote) const;
    // The panel's place from the last draw.
    const QRect& rect() const { return m_rect; }
    // Where the value of type k was last drawn; empty when it is not shown.
    QRect valueBox(int k) const;

private:
    // One drawing of a row: a text (over its box filled with `back` when
    // it is a value), a filled rectangle or a frame.
    struct Op {
        enum Kind : quint8 { Text, Value, Fill, Frame };
        Kind kind = Text;
        QRect rect;
        int x = 0;
        int baseline = 0;
        int slot = 0;
        QString text;
        QRgb color = 0;
        QRgb back = 0; // the box's background as drawn
        QRgb rest = 0; // a value's background without highlight
        int k = 0; // a value's type number
        bool operator==(const Op&) const = default;
    };
    struct Row {
        int top = 0;
        int height = 0;
        std::vector<Op> ops;
        bool operator==(const Row&) const = default;
    };
    static void paint(QPainter& p, TextCache& texts, DirectFill& fill, const Op& op, const QRect& band);
    // Records the rows of the panel for the input.
    std::vector<Row> layoutRows(TextCache& texts, const QRect& rect, const Input& in) const;

    std::vector<Row> m_rows; // as the panel shows them
    QRect m_rect;
    QRgb m_background = 0;
};

} // namespace vxap
