#pragma once
// The drawing of the transaction (lightning) chart: the two info lines at
// the top with the title, the last trade and the cursor trade in price
// cells and the profit summaries; the plot of the shown trades with the
// price line coloured against the day's reference price, the columns that
// several trades share, the high and low labels, the volume bars and the
// decision marks; the time labels; and the cursor's XOR line. It keeps the
// pixel-to-trade table and where the marks are, for the pointer.
//
// A live trade that leaves the span, the price range and the volume scale
// as they were redraws only the columns it reaches and the info lines: the
// picture is the one a whole drawing gives.

#include "charts/C_TRANSACTION_LIST.h"
#include "charts/TransactionView.h"

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>

#include <array>
#include <cmath>
#include <span>
#include <vector>

class QPainter;

namespace vxap {

class TransactionChartRenderer {
public:
    static constexpr QRgb kBackground = qRgb(0x0A, 0x0A, 0x0A);
    static constexpr QRgb kFrame = qRgb(0x50, 0x50, 0x50);
    // The panel colour, TColor 1310740.
    static constexpr QRgb kPanel = qRgb(0x14, 0x00, 0x14);
    // A mark within this many pixels of the pointer is hit.
    static constexpr int kMarkReach = 4;

    enum MarkKind { LongMark, ShortMark, CloseMark };

    explicit TransactionChartRenderer(bool simplified);

    // Tells the view the plot's width for the image without drawing: before
    // the view shows the latest trades of a full load, so that they fill
    // the plot.
    void fitView(const QImage& image, TransactionView& view) { layout(image, view); }
    // The whole picture; the view learns the plot's width first, so that
    // its fitting count and span follow the image.
    void render(QImage& image, const C_TRANSACTION_LIST& chart, TransactionView& view);
    // After the view's cursor moved: the old XOR line off, info line 2
    // again, the new line on; the whole picture when the span moved.
    // Returns what changed.
    QRect moveCursor(QImage& image, const C_TRANSACTION_LIST& chart, TransactionView& view);
    // After live trades from firstNewIndex on were appended: the columns
    // they reach and the info lines, or the whole picture when the span,
    // the price range, the volume scale or earlier marks changed. Returns
    // what changed.
    QRect renderLive(QImage& image, const C_TRANSACTION_LIST& chart, TransactionView& view, int firstNewIndex);

    // The trade drawn at pixel column x, or at the nearest column to its
    // left that has one; -1 when none.
    int tradeAtColumn(int x) const;
    // The trades with decision marks within kMarkReach pixels of p.x, with
    // p inside the plot's rows.
    QList<int> marksNear(QPoint p) const;
    QRect plotRect() const { return m_plot; }
    // Where the last drawing put a trade and a price.
    int xOf(int index, const TransactionView& view) const
    {
        return m_plot.left() + int(qint64(index - view.firstShown()) * view.density() / 100);
    }
    int yOf(double price) const
    {
        if (!(m_yScale > 0))
            return (m_priceTop + m_priceBottom) / 2;
        // Half up; the value is not negative for a shown price.
        return m_priceBottom - int(std::floor((price - m_frameLow) * m_yScale + 0.5));
    }
    // Whether the last renderLive drew only the changed columns.
    bool lastLivePartial() const { return m_lastPartial; }

    // The kind of a decision signal text (code-page bytes).
    MarkKind markKind(QByteArrayView signal) const;

private:
    struct Mark {
        int index;
        int x;
        int y;
        MarkKind kind;
        bool operator==(const Mark&) const = default;
    };
    struct MarkPixel {
        int dx;
        int dy;
        QRgb color;
    };
    const std::vector<MarkPixel>& markSprite(MarkKind kind);
    // What a live trade must leave alone for a partial redraw.
    struct Frame {
        QSize size;
        int density = 0;
        int first = 0;
        int fitting = 0;
        double low = 0;
        double high = 0;
        double largestVolume = 0;
        int lowIndex = -1; // the first shown trades at the low and the high
        int highIndex = -1;
        int last = -1; // the last trade looked at, not part of the comparison
        bool operator==(const Frame& o) const
        {
            return size == o.size && density == o.density && first == o.first && fitting == o.fitting && low == o.low
                && high == o.high && largestVolume == o.largestVolume && reference == o.reference
                && decimals == o.decimals && lowIndex == o.lowIndex && highIndex == o.highIndex;
        }
        double reference = 0;
        int decimals = 0;
    };

    void layout(const QImage& image, TransactionView& view);
    void setFrame(const Frame& frame);
    // What the frame takes from the image, the view and the chart.
    static void setFrameBase(
        Frame& f, const QImage& image, const C_TRANSACTION_LIST& chart, const TransactionView& view);
    void drawWhole(QImage& image, const C_TRANSACTION_LIST& chart, const TransactionView& view, const Frame& frame);
    // The price range and the largest column volume of the shown trades.
    Frame frameOf(const QImage& image, const C_TRANSACTION_LIST& chart, const TransactionView& view);
    // Runs the frame on over the shown trades from `from`; column and volume:
    // the pixel column of the trade before and its volume so far.
    void extendFrame(
        Frame& f, const C_TRANSACTION_LIST& chart, const TransactionView& view, int from, int column, double volume);
    // The shown trades' values that the plot draws, in one small array:
    // the records are many times larger and a day's do not fit the cache.
    struct ShownTrade {
        double price;
        double volume;
        bool loaded;
    };
    // The frame after live trades from firstNewIndex on, from the last one
    // where it can.
    Frame liveFrame(
        const QImage& image, const C_TRANSACTION_LIST& chart, const TransactionView& view, int firstNewIndex);
    // The marks of the shown signals of trades from `from` on.
    std::vector<Mark> marksOf(const C_TRANSACTION_LIST& chart, const TransactionView& view, int from = 0) const;
    // The plot of trades from `from` on, within mask when it is not empty.
    void drawPlot(QImage& image, QPainter& p, const C_TRANSACTION_LIST& chart, const TransactionView& view, int from,
        const QRect& mask);
    void drawLabels(QPainter& p, const C_TRANSACTION_LIST& chart, const TransactionView& view);
    void drawTimeLabels(QPainter& p, const C_TRANSACTION_LIST& chart);
    // Info line 1 (the last trade), 2 (the cursor trade); each fills its row.
    void drawInfoLine1(QPainter& p, const C_TRANSACTION_LIST& chart);
    void drawInfoLine2(QPainter& p, const C_TRANSACTION_LIST& chart, const TransactionView& view);
    QRect infoRow(int line) const;
    // The cursor's XOR line on or off.
    void flipCursor(QImage& image);
    // The line off, the view's cursor's line on; each returns where it drew.
    QRect hideCursor(QImage& image);
    QRect showCursor(QImage& image, const TransactionView& view);
    int cursorX(const TransactionView& view) const;

    bool m_simplified;
    QByteArray m_longOpen;
    QByteArray m_shortOpen;
    QString m_title;
    QFont m_font;
    int m_lineHeight = 0;
    QRect m_info;
    QRect m_plot;
    int m_priceTop = 0;
    int m_priceBottom = 0;
    int m_volumeTop = 0;
    int m_timeTop = 0;
    Frame m_frame;
    double m_yScale = 0; // rows per price unit
    double m_frameLow = 0;
    std::vector<int> m_columns; // the trade of each plot column, -1 for none
    std::vector<Mark> m_marks;
    std::vector<ShownTrade> m_shown; // from the first shown trade, as the frame saw them
    std::array<std::vector<MarkPixel>, 3> m_sprites;
    int m_summaryX = 0; // where the profit summaries start
    int m_lineX = -1; // where the XOR line is drawn, -1 when it is not
    qint64 m_imageKey = 0;
    bool m_lastPartial = false;
};

} // namespace vxap
