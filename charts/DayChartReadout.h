#pragma once
// The texts of the day chart: the title line over the chart and the readout
// column beside it, which describes the selected bar and turns its pages
// every 3 s. Both are text blocks: the same texts again are a copy of their
// pixels.

#include "charts/DayChartScene.h"
#include "charts/TextBlock.h"

#include <QPainter>
#include <QRegion>
#include <QStringList>

#include <array>
#include <utility>
#include <vector>

namespace vxap {

class DayChartReadout {
public:
    static constexpr int kPageMs = 3000;
    static constexpr int kHelpButtonsWidth = 42;

    explicit DayChartReadout(DayChartScene& scene)
        : m_s(scene)
    {
    }

    // The title line of the pass: the last real bar against the one before.
    void drawTitle(QPainter& p);
    // The readout column for bar i, on the current page.
    void draw(int i);
    // The column's width for the texts it can hold in this view.
    int widthNeeded(const K_CHAR_FRAME_INFO& info);
    // Back to the first page, from time t on.
    void restartPaging(qint64 t);
    // At time t: the next page once 3 s have passed (or the clock wrapped),
    // shown for bar `selected`; true when the column was drawn again.
    bool turnPage(qint64 t, int selected);
    // Whether the column shows something else on the next page (only the
    // option hint alternates), and when that page is due.
    bool pagesDiffer() const;
    qint64 nextPageAt() const { return m_pageStart + kPageMs; }
    // The target no longer shows the title or the column.
    void forget()
    {
        m_title.forget();
        m_column.forget();
    }
    // The lines of the column as last written, top to bottom (the sub-pane
    // values last).
    QStringList text() const;
    // What the last draws of the title and the column wrote.
    QRegion written() const { return m_title.written() + m_column.written(); }

private:
    // The texts of the column for bar b (with its drawn mark), whose
    // previous close is prevClose, on page `page`.
    struct Lines {
        std::vector<std::pair<QString, QRgb>> lines; // down from the top
        std::vector<std::pair<QString, int>> paneValues; // beside the sub-panes: text and top y
    };
    void drawTitleBlock(QPainter& p, const QRect& band, std::vector<PlacedText>&& texts);
    Lines compose(const DayBar& b, double prevClose, bool firstBar, int page) const;
    // The strategy result line: its rate, and the buy-and-hold rate from the
    // first bar in view to the last real bar.
    QString rateText() const;
    // What the column's widest texts depend on: while it stays the same, so
    // does the column's width.
    struct WidthKey {
        QFont font;
        DayChartStock stock;
        KChartSwitches switches {};
        bool simplified = false;
        int paneUnitHeight = 0;
        double top = 0;
        int rateWidth = 0; // of the strategy result line, whose buy-and-hold rate follows the last close
        int dateWidth = 0; // of the last real bar's date line, the one text the widest texts take from the bar

        bool operator==(const WidthKey& o) const;
    };

    DayChartScene& m_s;
    TextBlock m_title;
    TextBlock m_column;
    WidthKey m_widthKey;
    int m_width = -1;
    qint64 m_pageStart = 0;
    int m_page = 0;
    int m_shownPage = 0;
};

// Suggested buy or sell price of a bar with a buy-type (B, A, b) or sell-type
// (S, P, s) status; 0 for other statuses or without a decision price.
double suggestedPrice(char status, const DayBar& bar);

} // namespace vxap
