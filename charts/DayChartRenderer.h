#pragma once
// The drawing half of the day K decision chart. It paints the bars, lines,
// marks, the volume pane, the sub-panes, the title line and the readout
// column into the engine's target image, keeps a clean copy of the price
// area for the animated overlay (moving glyphs, cursor, price line) and turns
// the window's mouse, wheel and key input into selection, scrolling and
// zooming.
//
// The bars and the frame info belong to the engine; the renderer reads them
// through DayChartInput on every call, writes the layout into the frame info
// and the drawing scratch and mark flags into the bars.

#include "charts/ChartHelpers.h"
#include "charts/DayBar.h"
#include "charts/DayChartLayout.h"
#include "charts/KChartFrameInfo.h"

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QStringList>

#include <functional>
#include <span>
#include <vector>

namespace vxap {

// What the readout says about the stock; wire bytes of the edition.
struct DayChartStock {
    QByteArray displayCode;
    QByteArray name;
    QByteArray marketName; // shown first when the record has a display code
    QByteArray marketPrefix; // Simplified edition: printed before the code
    bool hasDisplayCode = false;
    bool numericCode = false;
    bool warrantLike = false;
    bool futures = false;
};

struct DayChartInput {
    std::span<DayBar> bars; // oldest first, the forecast bar last
    K_CHAR_FRAME_INFO* info = nullptr; // switches in, layout out
    int* firstVisible = nullptr; // moved by the keys
    int decimals = 2;
    DayChartStock stock;
    qint32 profitAmount = 0;
    qint32 profitRate = 0;
    // Rewrites markCode of every bar at the start of a drawing pass.
    std::function<void(std::span<DayBar>)> computeMarks;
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
    int selectedBar() const { return m_selected; }
    int barsFromEnd() const { return m_barsFromEnd; }
    int magnifierLevel() const { return m_magnifier.level; }
    int lastMouseY() const { return m_mouseY; }
    bool drawn() const { return m_drawn; }
    const QImage& cleanCopy() const { return m_clean; }
    std::span<const BarGeometry> geometry() const { return m_geometry; }
    // The mark of bar i as this pass drew it (after the pass's conversions).
    char drawnMark(int i) const { return (i >= 0 && i < int(m_marks.size())) ? m_marks[i] : ' '; }

private:
    int count() const { return int(m_in.bars.size()); }
    int first() const;
    // The clock set, else the monotonic clock.
    qint64 now() const;
    QString priceText(double p) const;
    QRgb candleColour(const DayBar& b) const;

    void drawTrendColumns(QPainter& p);
    void drawCandlesAndMarks(QPainter& p);
    void drawExtremes(QPainter& p);
    void drawDecisionLine(QPainter& p);
    void drawVolumePane(QPainter& p);
    void drawTitle(QPainter& p);
    void drawSubPanes(QPainter& p);
    void decideStrong(int i);
    void drawGlyph(RectFiller& fill, int kind, double centre, double yHigh, double yLow, double barStep, int counter,
        double dy = 0) const;
    void fillBackground(const K_CHAR_FRAME_INFO& info);
    void drawCursorInSubPanes(int bar);
    // The selection of a bar found (cursor, readout, barsFromEnd).
    void showSelection(int bar, bool fromMouse);
    // SelectBarAt for bar `bar` itself, as the keys and redraws select.
    void selectBar(int bar, bool fromMouse);
    void drawOverlayGlyphs(QPainter& p);
    void redraw();

    QImage* m_target = nullptr;
    DayChartInput m_in;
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
    Magnifier m_magnifier;

    bool m_drawn = false;
    bool m_tracking = true;
    int m_selected = -1;
    int m_barsFromEnd = 2;
    int m_cursorAt = -1; // bar whose XOR cursor is on the sub-panes
    int m_mouseX = 0;
    int m_mouseY = -1;
    quint32 m_seed = 12345;
    int m_ownFirstVisible = 0; // when the input names none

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
