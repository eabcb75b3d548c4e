#pragma once
// The price cell: a price coloured against a reference (the previous close,
// the previous trade, the day's reference price), marked on a solid
// background at the day's limits, with its change, volume and cumulative
// volume after it. The trade list, the transaction chart's info lines and
// the stock name list draw their prices with it.

#include "charts/NamedColors.h"

#include <QFont>
#include <QRect>
#include <QRgb>
#include <QString>

class QPainter;

namespace vxap {

struct PriceRecord {
    double open = 0;
    double high = 0;
    double low = 0;
    double last = 0;
    double previousClose = 0; // what the change is taken against
    double limitUp = 0;
    double limitDown = 0;
    double volume = 0;
    double cumulative = 0;
    int decimals = 0;
};

struct PriceCellSwitches {
    bool cumulative = false; // the cumulative volume after the volume
    bool volume = false;
    bool separator = false; // a bar between the price and its change
    bool percent = false; // the change in percent of the previous close
    bool change = false;
    bool bold = false;
};

struct PriceCellColors {
    QRgb up = namedcolor::kRed;
    QRgb down = namedcolor::kLime;
    QRgb flat = namedcolor::kGray;
    QRgb limitDownBack = namedcolor::kTeal;
    QRgb limitUpBack = namedcolor::kMaroon;
    QRgb limitDownText = namedcolor::kLime;
    QRgb limitUpText = namedcolor::kYellow;
};

// The price and change texts of a cell; the price is empty when there is
// nothing to draw (last not above 0).
struct PriceCellTexts {
    QString price; // right-aligned to the cell's width in characters
    QString change; // "▲"/"▼" and the change, or the percentage; empty when 0
};
PriceCellTexts priceCellTexts(const PriceRecord& prices, int widthChars, bool percent);

// The text colour of the price and change, and the background under them
// (0 alpha: none). Limits are marked only when both are known (above 0):
// the service leaves them out for some stocks, and a limit of 0 would mark
// every price.
struct PriceCellLook {
    QRgb text = 0;
    QRgb back = 0;
    bool hasBack = false;
};
PriceCellLook priceCellLook(const PriceRecord& prices, const PriceCellColors& colors);

// How the cell measures and draws its texts; a list that caches shaped
// texts passes its own.
class PriceCellText {
public:
    virtual ~PriceCellText() = default;
    virtual int width(const QFont& font, const QString& text) = 0;
    // Left-aligned and centred vertically in rect, in the painter's font
    // and pen.
    virtual void draw(QPainter& painter, const QRect& rect, const QString& text) = 0;
};

// Draws the cell at the left of rect, centred vertically, and returns the x
// after its last text (rect's left when nothing was drawn). The painter's
// pen, brush and font are as before afterwards.
int paintPriceCell(QPainter& painter, const QRect& rect, int widthChars, const PriceRecord& prices,
    const PriceCellSwitches& switches, const PriceCellColors& colors, PriceCellText* texts = nullptr);

} // namespace vxap
