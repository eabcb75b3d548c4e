#pragma once
// Drawing helpers shared by the chart engines: the chart palette kept in the
// settings, colour stepping, the exchange tick rounding of the price line and
// the sub-pane painter used by the day and minute charts.

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QStaticText>

#include <cstdint>
#include <span>
#include <vector>

namespace vxap {

// Colours of the charts, as QRgb. The settings dialog edits them under
// "Setup"; until then the defaults below are in force.
struct ChartPalette {
    QRgb back = qRgb(255, 255, 255); // K_BackColor
    QRgb up = qRgb(255, 0, 0); // K_UpColor
    QRgb down = qRgb(0, 128, 0); // K_DownColor
    QRgb center = qRgb(0, 0, 0); // K_CenterColor
    QRgb buyArrow = qRgb(255, 0, 255); // BuyArrowColor
    QRgb sellArrow = qRgb(0, 0, 0); // SellArrowColor
    QRgb decision = qRgb(0, 0, 0); // DecisionColor
    QRgb trendUp = qRgb(255, 255, 0); // TrendUpColor
    QRgb trendDown = qRgb(0, 255, 255); // TrendDownColor
    QRgb textBack = qRgb(255, 255, 255); // TextBackColor
};

// The palette in the settings; a value that is missing or not a number
// keeps its default. Values are TColor numbers (0xBBGGRR) in decimal, or hex
// with a "0x" or "$" prefix.
ChartPalette readChartPalette();
// Parses one stored colour value; false when it is not a number.
bool parseTColorText(const QString& text, QRgb& out);

// Adds (lighten) or subtracts step x factor, truncated toward zero, to each
// of red, green and blue, keeping every channel within [floor, ceiling]. A
// factor that is not positive counts as 0.1.
QRgb AdjustColor(QRgb color, int step, bool lighten, int floor, int ceiling, double factor);

// A price rounded down to the Taiwan exchange tick of its band. The
// Simplified edition has no such ticks and keeps the price.
double RoundToTick(double price, bool warrantLike, bool simplifiedEdition);

// Opaque solid rectangles written straight into a 32-bit image, clipped to
// a rectangle. A chart pass fills thousands of small rectangles (wicks,
// bodies, volume bars, columns); through the painter each costs a state
// change and a trip through the paint engine, here a few row writes. Images
// of other formats go through the painter.
class RectFiller {
public:
    // image may be null: then everything goes through the fallback painter.
    RectFiller(QImage* image, const QRect& clip, QPainter* fallback);
    // Inclusive corners in any order.
    void fill(int x0, int y0, int x1, int y1, QRgb colour);
    void fill(const QRect& r, QRgb colour)
    {
        if (!r.isEmpty())
            fill(r.left(), r.top(), r.right(), r.bottom(), colour);
    }
    // A horizontal dotted line: one pixel set, two left, from x0 on.
    void dottedRow(int x0, int x1, int y, QRgb colour);
    // A 1-pixel outline.
    void frame(const QRect& r, QRgb colour);
    // A filled triangle with its apex at (cx, apexY) and a base w wide at
    // baseY, rasterised row by row (the non-antialiased painter's shape).
    void triangle(double cx, double apexY, double baseY, double w, QRgb colour);
    // The circle (or ellipse) inscribed in r, filled or as a 1-pixel
    // outline, rasterised row by row.
    void ellipse(const QRectF& r, QRgb colour, bool filled);
    // A non-antialiased line `width` pixels thick (1-pixel lines side by
    // side), clipped before it is walked.
    void line(QPointF a, QPointF b, QRgb colour, int width = 1);

private:
    uchar* m_bits = nullptr;
    qsizetype m_stride = 0;
    QRect m_clip;
    QPainter* m_fallback;
};

// Texts laid out once and drawn many times. Shaping and font fallback are
// most of the cost of a chart's texts, and a redraw mostly shows the texts
// of the pass before. A slot holds one font; a different font, or more than
// kLimit texts, empties it.
class TextCache {
public:
    static constexpr int kSlots = 4;
    static constexpr int kLimit = 512;

    void setFont(int slot, const QFont& font);
    const QFont& font(int slot) const { return m_slots[slot].font; }
    int ascent(int slot) const { return m_slots[slot].ascent; }
    int height(int slot) const { return m_slots[slot].height; }
    int width(int slot, const QString& text) { return m_slots[slot].entry(text).width; }
    // Draws text in the pen's colour with its left end at x and its baseline at y.
    void draw(QPainter& painter, int slot, int x, int baseline, const QString& text);

private:
    struct Entry {
        QStaticText text;
        int width = 0;
    };
    struct Slot {
        QFont font;
        int ascent = 0;
        int height = 0;
        bool set = false;
        QHash<QString, Entry> texts;
        const Entry& entry(const QString& text);
    };
    Slot m_slots[kSlots];
};

// Copies the pixels of `from` in src to dst at `to`, clipped to both
// images. Row copies between images of one 32-bit format, the painter
// otherwise.
void copyPixels(const QImage& src, const QRect& from, QImage& dst, const QPoint& to);

// XORs the colour into the pixels of column x from y0 to y1 (inclusive),
// clipped to the image: drawn twice, the column is as before.
void xorColumn(QImage& image, int x, int y0, int y1, QRgb colour);

// The image a painter paints on; null for other devices.
QImage* paintedImage(QPainter& painter);

// Where one bar sits on screen, written by the drawing pass.
struct BarGeometry {
    double left = 0;
    double right = 0;
    double body = 0; // body width
    double centre = 0;
    double yHigh = 0;
    double yLow = 0;
    double yOpen = 0;
    double yClose = 0;
    double step = 0;
    bool shared = false; // drawn in the same pixel column as the previous bar
};

// One series of a sub-pane, one value per bar of the chart's array.
struct PaneSeries {
    std::vector<double> values;
    QRgb up = qRgb(255, 0, 0);
    QRgb down = qRgb(0, 128, 0);
    bool line = false; // joins the bar centres; otherwise bars
    bool slopeColoured = false; // lines only: colour by the previous value
    int lineWidth = 1;
    // The last bar is left out (the forecast bar often has no value).
    bool skipLast = false;
};

enum PaneOption : unsigned {
    PaneCentred = 1u << 0, // zero line at mid-height; otherwise min-max scale
    PaneOverlay = 1u << 1, // drawn over what is there: no background
    PaneSignTicks = 1u << 2, // min-max bars: a tick where the sign changes
};

struct PaneFrame {
    int chartWidth = 0;
    int priceBottom = 0; // first row below the price area
    int firstVisible = 0;
    // The visible bars that start a pixel column, ascending; the others
    // share their column and are skipped. Empty: found from the geometry.
    std::span<const int> columns;
};

// The bars from first on that do not share the previous bar's column.
void findColumnStarts(std::span<const BarGeometry> geometry, int first, std::vector<int>& out);

// Draws the pane at unit k (unit height h, `units` units tall) below the
// price area. A pane whose values span nothing (all zero, or max = min) is
// left with its background only.
void RenderPaneSeries(QPainter& painter, const PaneFrame& frame, int k, int h, std::span<const PaneSeries> series,
    std::span<const BarGeometry> geometry, unsigned options, int units = 1);

} // namespace vxap
