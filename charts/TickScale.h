#pragma once
// The trend chart's vertical scale and price levels: the previous close sits
// on the middle line, the band reaches past the day's farthest price by a
// factor, and for exchange-listed codes the band and the levels fall on
// exchange ticks.

#include "charts/C_TICK_CHART.h"

#include <span>
#include <vector>

namespace vxap {

// The price band p - halfRange .. p + halfRange around the previous close.
struct TickBand {
    double close = 0;
    double halfRange = 0;
    double tick = 0; // the exchange tick of the band edge; 0 without one
};

struct TickBandRules {
    int decimals = 2;
    bool small = false; // the small chart's wider margin
    bool onTicks = false; // exchange-listed code outside the Simplified edition
    bool warrantLike = false;
};

// The band for the ticks with a positive price.
TickBand tickBand(std::span<const TickRecord> ticks, double previousClose, const TickBandRules& rules);

// Where the band puts prices in a pane.
struct TickPane {
    int top = 0; // of the price pane
    int bottom = 0;
    int imageTop = 0; // labels above the close may reach up to here
    int lineHeight = 1; // text height L
};

// The row of a price: y(p) - trunc((v - p) * s + 0.5), s = pane height / 2r.
int tickPriceY(const TickBand& band, const TickPane& pane, double price, int decimals);

// The same for many prices of one band and pane.
class TickRows {
public:
    TickRows(const TickBand& band, const TickPane& pane, int decimals);
    int y(double price) const;

private:
    double m_unit = 1; // 10^(decimals + 1)
    double m_close = 0; // in units
    double m_scale = 0; // rows per unit; 0 for an empty band
    int m_yClose = 0;
};

// The labelled price levels: below the close (nearest first) and their
// mirror images above it.
struct TickLevels {
    std::vector<double> below;
    std::vector<double> above;
};
TickLevels tickLevels(const TickBand& band, const TickPane& pane, const TickBandRules& rules);

} // namespace vxap
