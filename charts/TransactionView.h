#pragma once
// What the transaction chart shows of its trades: the density (trades are
// N/100 pixels apart), the show mode that splits the panel between the
// chart and the lists, the shown span and the cursor, and the keys of
// `TransactionCommand` that change them. No drawing here: the chart's
// painter reads the span, the lists read the cursor.

namespace vxap {

class TransactionView {
public:
    static constexpr int kMinDensity = 1;
    static constexpr int kMaxDensity = 500;
    static constexpr int kDefaultDensity = 5;

    // The key codes of `TransactionCommand`.
    enum Key {
        KeyEnd = 35,
        KeyLeft = 37,
        KeyDensityPlus = 38,
        KeyRight = 39,
        KeyDensityMinus = 40,
        KeyWholeDay = 188, // ','
        KeyClosest = 190, // '.'
    };

    // The panel's share of the chart and of the lists in a show mode, and
    // which lists show.
    struct Layout {
        double chart;
        double lists;
        bool decisionList;
        bool tradeList;
    };
    static Layout showModeLayout(int mode);

    // One density step up or down: by 1 below 10, by 5 below 100, by 100
    // above; nothing at the ends.
    static int densityPlus(int n);
    static int densityMinus(int n);

    int density() const { return m_density; }
    // Clamped to 1 .. 500 (the stored setting as well).
    void setDensity(int n);
    int showMode() const { return m_showMode; }
    // Taken modulo 4.
    void setShowMode(int mode);

    void setPlotWidth(int pixels);
    int plotWidth() const { return m_width; }
    // Trades that fit the plot at the density, at least 1.
    int fittingCount() const;

    // The loaded trades end at `lastLoaded` (-1 when none).
    void setLastLoaded(int lastLoaded);
    int firstShown() const { return m_first; }
    int lastShown() const;
    int cursor() const { return m_cursor; }
    // The cursor's place in the shown span: (cursor - first) / fitting count.
    double cursorFraction() const;
    bool tracking() const { return m_tracking; }
    void setTracking(bool on) { m_tracking = on; }

    // After a full load: the cursor on the last trade, the last trades that
    // fit shown.
    void showLatest();
    // Selects a trade (a row of the trade list or of the decision list) and
    // scrolls the span so that it shows.
    void setCursor(int index);
    // Live trades with the cursor on the latest: the cursor stays on the
    // latest, and when it runs past the span the span moves on by a tenth,
    // leaving room for the trades to come, so that it moves once in many
    // trades. True when the span moved.
    bool followLatest();
    // The keys of the table; false for another key. End, Left and Right
    // switch tracking off.
    bool TransactionCommand(int key);

private:
    void follow();

    int m_density = kDefaultDensity;
    int m_showMode = 0;
    int m_width = 0;
    int m_lastLoaded = -1;
    int m_first = 0;
    int m_cursor = -1;
    bool m_tracking = false;
};

} // namespace vxap
