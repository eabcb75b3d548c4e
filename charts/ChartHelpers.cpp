/*
 * Reads the chart colours from the "Setup" settings, steps colours lighter or darker, rounds
 * prices down to an exchange tick and paints sub-panes below the price area. RenderPaneSeries
 * makes two passes over the same visible bars. The first finds one value range across all series;
 * the second draws each series as lines or bars against the scale that range gives, inside a saved
 * and restored painter state.
 */
#include "charts/ChartHelpers.h"

#include "foundation/SettingsStore.h"
#include "platform/Colors.h"

#include <QLocale>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace vxap {

namespace {

double finiteOr0(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

// The floor is applied last, so it wins when floor exceeds ceiling.
int clampChannel(int v, int floor, int ceiling)
{
    return std::max(floor, std::min(ceiling, v));
}

} // namespace

bool parseTColorText(const QString& text, QRgb& out)
{
    QString t = text.trimmed();
    bool ok = false;
    qulonglong value = 0;
    // A "$" or "0x" prefix selects hex and anything else is read as decimal. Text that is not a
    // number, or a value over 32 bits, returns false without touching out.
    if (t.startsWith(QLatin1Char('$')))
        value = t.mid(1).toULongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = t.mid(2).toULongLong(&ok, 16);
    else
        value = t.toULongLong(&ok, 10);
    if (!ok || value > 0xFFFFFFFFull)
        return false;
    out = rgbFromTColor(std::uint32_t(value));
    return true;
}

ChartPalette readChartPalette()
{
    ChartPalette palette;
    struct Entry {
        const char* name;
        QRgb ChartPalette::*field;
    };
    // Each entry links a setting name to a palette member, so one loop reads all ten colours.
    static const Entry entries[] = {
        { "K_BackColor", &ChartPalette::back },
        { "K_UpColor", &ChartPalette::up },
        { "K_DownColor", &ChartPalette::down },
        { "K_CenterColor", &ChartPalette::center },
        { "BuyArrowColor", &ChartPalette::buyArrow },
        { "SellArrowColor", &ChartPalette::sellArrow },
        { "DecisionColor", &ChartPalette::decision },
        { "TrendUpColor", &ChartPalette::trendUp },
        { "TrendDownColor", &ChartPalette::trendDown },
        { "TextBackColor", &ChartPalette::textBack },
    };
    for (const Entry& e : entries) {
        std::optional<QString> text = ReadSetting(QStringLiteral("Setup"), QString::fromLatin1(e.name));
        QRgb value;
        if (text && parseTColorText(*text, value))
            palette.*(e.field) = value;
    }
    return palette;
}

QRgb AdjustColor(QRgb color, int step, bool lighten, int floor, int ceiling, double factor)
{
    // Written as !(factor > 0) so that NaN also falls back to 0.1.
    if (!(factor > 0))
        factor = 0.1;
    // Example: step 50 with factor 0.3 gives 15; darkening a channel of 10 with floor 0 gives 0.
    int delta = int(step * factor); // truncates toward zero
    if (!lighten)
        delta = -delta;
    return qRgb(clampChannel(qRed(color) + delta, floor, ceiling), clampChannel(qGreen(color) + delta, floor, ceiling),
        clampChannel(qBlue(color) + delta, floor, ceiling));
}

double RoundToTick(double price, bool warrantLike, bool simplifiedEdition)
{
    if (simplifiedEdition || !std::isfinite(price))
        return price;
    double tick = 0.01;
    // Warrant-like prices use coarser bands, with a tick of 5 from 500 up where other prices need
    // 1000. Example: a stock at 99.97 takes tick 0.1, and 999.7 floors to 999, giving 99.9.
    if (warrantLike) {
        tick = price >= 500 ? 5 : price >= 100 ? 1 : price >= 50 ? 0.5 : price >= 10 ? 0.1 : price >= 5 ? 0.05 : 0.01;
    } else {
        tick = price >= 1000 ? 5
            : price >= 500   ? 1
            : price >= 100   ? 0.5
            : price >= 50    ? 0.1
            : price >= 10    ? 0.05
                             : 0.01;
    }
    // Through a decimal text so that 12.35 / 0.05 floors to 247, not 246.
    double units = QString::number(price / tick, 'g', 15).toDouble();
    return std::floor(units) * tick;
}

void RenderPaneSeries(QPainter& painter, const PaneFrame& frame, int k, int h, std::span<const PaneSeries> series,
    std::span<const BarGeometry> geometry, unsigned options, int units)
{
    const int unitHeight = h;
    // h becomes the full pane height, while unitHeight still places the pane: top lies k whole
    // units below the price area. The h <= 2 guard keeps h - 2, the rows the scale spans,
    // positive.
    h = unitHeight * std::max(1, units);
    if (h <= 2 || frame.chartWidth <= 0)
        return;
    const int top = frame.priceBottom + k * unitHeight;
    const bool centred = options & PaneCentred;
    painter.save();
    painter.setClipRect(QRect(0, top, frame.chartWidth, h));
    if (!(options & PaneOverlay))
        painter.fillRect(QRect(0, top, frame.chartWidth, h), (k % 2) ? QColor(192, 192, 192) : QColor(224, 224, 224));
    const int mid = top + h / 2;
    if (centred) {
        painter.setPen(QPen(Qt::black, 1));
        painter.drawLine(0, mid, frame.chartWidth - 1, mid);
    }

    const int first = std::max(0, frame.firstVisible);
    const int count = int(geometry.size());
    // Value range over the visible bars of every series. Min-max bars rise
    // from the bottom by their size, so their range starts at 0.
    double hi = -INFINITY, lo = INFINITY;
    for (const PaneSeries& s : series) {
        // end stops at the shorter of the geometry and the values, and one bar earlier with
        // skipLast.
        int end = std::min<int>(count, int(s.values.size())) - (s.skipLast ? 1 : 0);
        for (int i = first; i < end; ++i) {
            double v = finiteOr0(s.values[i]);
            if (!centred && !s.line)
                v = std::fabs(v);
            hi = std::max(hi, v);
            lo = std::min(lo, v);
        }
    }
    if (!centred) {
        bool anyBars = std::any_of(series.begin(), series.end(), [](const PaneSeries& s) { return !s.line; });
        if (anyBars)
            lo = std::min(lo, 0.0);
    }
    double scale = 0;
    // With no visible values, hi stays at -INFINITY and lo at or above 0, so the test fails and
    // the pane stays empty.
    if (hi >= lo) {
        if (centred) {
            double m = std::max(std::fabs(hi), std::fabs(lo));
            // The larger magnitude reaches one row inside the edge. With h = 40 and m = 10 the
            // scale is 1.9, so 10 sits 19 rows above mid.
            if (m > 0)
                scale = (h - 2) / (2 * m);
        } else if (hi > lo) {
            // lo maps to bottom and hi to top + 1. With h = 40, lo = 0 and hi = 100 the scale is
            // 0.38, so 50 lands 19 rows above bottom.
            scale = (h - 2) / (hi - lo);
        }
    }
    if (!(scale > 0) || !std::isfinite(scale)) {
        painter.restore();
        return; // a range of 0: the pane stays empty
    }
    const int bottom = top + h - 1;
    auto yOf = [&](double v) {
        if (centred)
            return mid - v * scale;
        return bottom - (v - lo) * scale;
    };

    for (const PaneSeries& s : series) {
        int end = std::min<int>(count, int(s.values.size())) - (s.skipLast ? 1 : 0);
        if (s.line) {
            painter.setRenderHint(QPainter::Antialiasing, false);
            bool havePrev = false;
            double prevV = 0;
            QPointF prevPt;
            QRgb colour = s.up;
            for (int i = first; i < end; ++i) {
                const BarGeometry& g = geometry[i];
                // Bars that share the previous bar's pixel column are skipped, so each column adds
                // at most one point to the line.
                if (g.shared)
                    continue;
                double v = finiteOr0(s.values[i]);
                QPointF pt(g.centre, yOf(v));
                // A rising value takes up, a falling one takes down, and an equal one keeps the
                // last colour, starting from up. Each segment takes the colour of its end point.
                if (s.slopeColoured) {
                    if (havePrev && v > prevV)
                        colour = s.up;
                    else if (havePrev && v < prevV)
                        colour = s.down;
                } else {
                    colour = v > 0 ? s.up : s.down;
                }
                if (havePrev) {
                    painter.setPen(QPen(QColor(colour), s.lineWidth));
                    painter.drawLine(prevPt, pt);
                }
                prevPt = pt;
                prevV = v;
                havePrev = true;
            }
            continue;
        }
        double prev = 0;
        bool havePrev = false;
        for (int i = first; i < end; ++i) {
            const BarGeometry& g = geometry[i];
            if (g.shared)
                continue;
            double v = finiteOr0(s.values[i]);
            QColor colour(v > 0 ? s.up : s.down);
            int x = int(g.left);
            int w = std::max(1, int(g.step));
            if (centred) {
                int y = int(yOf(v));
                painter.fillRect(QRect(QPoint(x, std::min(y, mid)), QPoint(x + w - 1, std::max(y, mid))), colour);
            } else {
                int y = int(yOf(std::fabs(v)));
                painter.fillRect(QRect(QPoint(x, y), QPoint(x + w - 1, bottom)), colour);
                // prev is the last drawn bar, so a tick marks a strict sign change between nonzero
                // neighbours. The tick is 3 pixels wide and covers rows bottom - h/5 to bottom.
                if ((options & PaneSignTicks) && havePrev && ((prev > 0) != (v > 0)) && prev != 0 && v != 0)
                    painter.fillRect(QRect(int(g.centre) - 1, bottom - h / 5, 3, h / 5 + 1), Qt::black);
            }
            prev = v;
            havePrev = true;
        }
    }
    painter.restore();
}

} // namespace vxap
