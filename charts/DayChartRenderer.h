#pragma once
// The drawing half of the day K decision chart. It paints the bars, lines,
// marks, the volume pane, the sub-panes, the title line and the readout
// column into the engine's target image, keeps a clean copy of the price
// area for the animated overlay (moving glyphs, cursor, price line) and turns
// the window's mouse, wheel and key input into selection, scrolling and
// zooming.
//
// The bars, the frame info and the view state belong to the engine. The
// renderer reads them through DayChartInput on every call (a load may
// reallocate the bars at any time), writes the layout into the frame info,
// the drawing scratch and mark flags into the bars and the selection and the
// magnifier into the view state.

#include "charts/C_K_CHART.h"
#include "charts/ChartHelpers.h"
#include "charts/DayBar.h"
#include "charts/DayChartLayout.h"
#include "charts/KChartFrameInfo.h"

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QStringList>

#include <array>
#include <functional>
#include <span>
#include <vector>

namespace vxap {

struct DayChartInput {
    std::vector<DayBar>* bars = nullptr; // oldest first, the forecast bar last
    K_CHAR_FRAME_INFO* info = nullptr; // switches in, layout out
    DayChartViewState* view = nullptr; // first visible bar, selection, magnifier
    // The stock as it is now; asked for by every pass and every readout.
    std::function<DayChartStock()> stock;
};

class DayChartRenderer {
public:
    using Clock = std::function<qint64()>; // milliseconds
    static constexpr int kOverlayPeriodMs = 33;
    static constexpr int kReadoutPageMs = 3000;
    static constexpr int kHelpButtonsWidth = 42;

    explicit DayChartRenderer(QImage* target = nullptr);

    // The target is not owned; its size is the size drawn.
    void setTarget(QImage* target)
    {
        m_target = target;
        m_titleBlock.shown = m_readoutBlock.shown = false;
    }
    void setInput(const DayChartInput& input) { m_in = input; }
    void setPalette(const ChartPalette& palette) { m_palette = palette; }
    const ChartPalette& palette() const { return m_palette; }
    void setClock(Clock clock) { m_clock = std::move(clock); }
    void setFontFamily(const QString& family) { m_family = family; }
    void setSimplifiedEdition(bool on) { m_simplified = on; }

    // Full drawing pass; false when nothing could be drawn.
    bool DrawChart();
    // Selects the bar under x; false when no bar was found or the call was
    // ignored.
    bool SelectBarAt(bool fromMouse, int x, int y);
    void DrawReadout(int i);
    // Recomposes the price area from the clean copy; false when it ran less
    // than 33 ms ago (or nothing was drawn yet).
    bool RefreshOverlay();
    // Qt key code; 1 when older bars should be requested.
    int HandleChartKey(int key);
    void StepMagnifier(int delta);
    // Returns whether the chart was redrawn.
    bool ToggleTracking();
    // The end of the engine's redraw: the last real bar as if the mouse were on it.
    void selectLastBar();
    // The decision performance table, header first and the total last; the
    // list is left alone for a chart of 2 bars or fewer.
    void ExportDecisionPerformance(QStringList& list) const;

    bool tracking() const { return m_tracking; }
    int selectedBar() const { return m_in.view ? m_in.view->selectedBar : -1; }
    int barsFromEnd() const { return m_in.view ? m_in.view->barsFromEnd : 0; }
    int magnifierLevel() const { return m_in.view ? m_in.view->magnifier.level : 0; }
    int lastMouseY() const { return m_mouseY; }
    bool drawn() const { return m_drawn; }
    const QImage& cleanCopy() const { return m_clean; }
    std::span<const BarGeometry> geometry() const { return m_geometry; }
    // The mark of bar i as the last pass drew it (after the pass's conversions).
    char drawnMark(int i) const;
    // The lines of the readout column as last written, top to bottom (the
    // sub-pane values last).
    QStringList readoutText() const;

private:
    std::span<DayBar> bars() const { return m_in.bars ? std::span<DayBar>(*m_in.bars) : std::span<DayBar>(); }
    int count() const { return m_in.bars ? int(m_in.bars->size()) : 0; }
    DayChartViewState& view() const { return *m_in.view; }
    int first() const;
    // The picture may be pointed at: a pass drew it and the bars changed in
    // no way it cannot follow since.
    bool pictureCurrent() const;
    // Where the last pass drew bar i (by its index now); null when it drew
    // no bar there.
    const BarGeometry* drawnGeometry(int i) const;
    // The readout column's width for the texts it holds in this pass.
    int readoutWidthNeeded(const K_CHAR_FRAME_INFO& info);
    // The texts of the readout column for bar b (with its drawn mark),
    // whose previous close is prevClose, on readout page `page`.
    struct ReadoutLines {
        std::vector<std::pair<QString, QRgb>> lines; // down from the top
        std::vector<std::pair<QString, int>> paneValues; // beside the sub-panes: text and top y
    };
    ReadoutLines composeReadout(const DayBar& b, double prevClose, bool firstBar, int page) const;
    // What the readout's widest texts depend on: while it stays the same,
    // so does the column's width.
    struct ReadoutWidthKey {
        QFont font;
        DayChartStock stock;
        KChartSwitches switches {};
        bool simplified = false;
        int paneUnitHeight = 0;
        double top = 0, firstOpen = 0, lastClose = 0;
        std::array<char, DayBar::kDateTextSize> date {};

        bool operator==(const ReadoutWidthKey& o) const;
    };
    ReadoutWidthKey m_readoutKey;
    int m_readoutWidth = -1;
    // The clock set, else the monotonic clock.
    qint64 now() const;
    QString priceText(double p) const;
    QRgb candleColour(const DayBar& b) const;

    // The mark conversions of the pass for visible bar i, and its strong
    // auxiliary mark: into the pass's marks and the bar's strong code. m5:
    // the main force of bars i - 4 .. i; run: the run counter, from 0 at the
    // first visible bar.
    void convertMark(int i, qint64 m5, int& run);
    void drawTrendColumns(QPainter& p);
    void drawCandlesAndMarks(QPainter& p);
    void drawExtremes(QPainter& p);
    void drawDecisionLine(QPainter& p);
    void drawVolumePane(QPainter& p);
    void drawTitle(QPainter& p);
    void drawSubPanes(QPainter& p);
    void drawGlyph(RectFiller& fill, int kind, double centre, double yHigh, double yLow, double barStep, int counter,
        double dy = 0) const;
    void fillBackground(const K_CHAR_FRAME_INFO& info);
    // XORs the cursor over the sub-panes at column x (twice: removed).
    void drawCursorInSubPanes(int x);
    // The selection of a bar found (cursor, readout, barsFromEnd).
    void showSelection(int bar, bool fromMouse);
    // SelectBarAt for bar `bar` itself, as the keys and redraws select.
    void selectBar(int bar, bool fromMouse);
    void drawOverlayGlyphs(QPainter& p);
    void redraw();

    QImage* m_target = nullptr;
    DayChartInput m_in;
    DayChartStock m_stock; // as the last pass drew it
    ChartPalette m_palette;
    Clock m_clock;
    QString m_family;
    QFont m_font;
    bool m_simplified = true;

    // Text slots: the drawing font, the grid labels, the extreme labels, the
    // compare-mode labels.
    enum TextSlot { MainText, GridText, ExtremeText, CompareText };
    TextCache m_texts;
    struct PlacedText {
        int x;
        int baseline;
        QRgb colour;
        QString text;
        bool operator==(const PlacedText&) const = default;
    };
    // A band of texts over a solid background, with the pixels it gave the
    // last time: the same texts again are a copy of those pixels.
    struct TextBlock {
        std::vector<PlacedText> texts;
        QFont font;
        QRgb back = 0;
        QImage pixels;
        bool shown = false; // the target still shows these pixels at `at`
        QRect at;
    };
    // Every operation that writes into the target runs inside one of these.
    // The image's key changes with each write to it, so a key other than the
    // one the last operation left means that someone else wrote into the
    // image (or that it is another image): the blocks are no longer shown.
    struct TargetWrite {
        DayChartRenderer& r;
        explicit TargetWrite(DayChartRenderer& renderer);
        ~TargetWrite();
        TargetWrite(const TargetWrite&) = delete;
        TargetWrite& operator=(const TargetWrite&) = delete;
    };
    void placed(TextBlock& block, const QRect& r);
    qint64 m_targetKey = 0;
    int m_writeDepth = 0; // only the outermost operation checks and records the key
    void drawTextBlock(TextBlock& block, QPainter& p, const QRect& rect, QRgb back, std::vector<PlacedText>&& texts);
    TextBlock m_titleBlock;
    TextBlock m_readoutBlock;
    QImage m_clean; // the price area as the last pass left it
    QImage m_compose; // overlay composition buffer
    std::vector<BarGeometry> m_geometry;
    std::vector<char> m_marks;
    std::vector<int> m_columns; // visible bars that start a pixel column
    // The sub-panes' series, kept from pass to pass with their buffers.
    struct SubPaneSeries {
        PaneSeries trend, energy[4], move, moveLine, storage[2];
    };
    SubPaneSeries m_panes;

    bool m_drawn = false;
    bool m_tracking = true;
    int m_cursorX = -1; // column of the XOR cursor on the sub-panes
    int m_mouseX = 0;
    int m_mouseY = -1;
    quint32 m_seed = 12345;

    qint64 m_lastOverlay = 0;
    bool m_overlayRan = false;
    qint64 m_pageStart = 0;
    int m_page = 0;
    int m_shownPage = 0;

    qint64 m_lastKey = 0;
    bool m_keySeen = false;
    qint64 m_keyThrottle = 0; // duration of the last redraw, adjusted per key
};

// Suggested buy or sell price of a bar with a buy-type (B, A, b) or sell-type
// (S, P, s) status; 0 for other statuses or without a decision price.
double suggestedPrice(char status, const DayBar& bar);

} // namespace vxap
