#pragma once
// K_CHAR_FRAME_INFO: the 200-byte frame info of a K chart engine. It keeps
// the display switches the analysis window's toolbar sets and the layout the
// drawing pass computes at its start (fonts, areas, the price scale the
// price line reads back). The minute charts keep the same switch bytes, so
// the switches form their own record that the window can copy as a whole.

#include <QtGlobal>

#include <cstddef>
#include <cstring>

namespace vxap {

#pragma pack(push, 1)
struct KChartSwitches {
    bool priceLine; // price line with a price label at the mouse
    bool buySellMarks; // strong marks, run marks, A and P glyphs
    bool auxiliaryMarks; // plain B and S glyphs (day chart only)
    bool headFundusMarks; // H, F, U, D and all b and s glyphs
    bool decision; // decision price line
    bool trend; // navigation line
    bool longTrend; // direction line
    bool energyMarks; // the four energy sub-panes
    bool storageMarks; // the storage sub-pane
    bool barTrend; // the bar-trend sub-pane
    bool showVolume; // volume pane
    bool showEnergyPercent; // volume pane with the energy percent
    quint8 storageMode; // 0..4: bars, line, bars and line, trend, bars and trend
    quint8 barTrendMode; // 0 head/fundus trend, 1 long/short trend
    char reserved[2];
};
#pragma pack(pop)
static_assert(sizeof(bool) == 1);
static_assert(sizeof(KChartSwitches) == 16);

// Packed to keep the record's byte layout, yet aligned as a whole: every
// field then sits on its natural boundary wherever the record is embedded
// (the engine keeps it after two bools), so reading a field through a
// reference (std::min) is a well-aligned access.
#pragma pack(push, 1)
struct alignas(8) K_CHAR_FRAME_INFO {
    static constexpr int kRecordSize = 200;

    // Layout of the last drawing pass.
    qint32 imageWidth;
    qint32 imageHeight;
    qint32 fontSize; // (W + H) / 130 + 2
    qint32 fontBold; // 1 when the font size is 10 or more
    qint32 textHeight; // height of "1" in the drawing font
    qint32 readoutWidth; // readout column on the right
    qint32 chartWidth; // image width minus the readout column
    qint32 priceLabelWidth;
    qint32 titleHeight; // title line, text height + 2
    qint32 priceAreaTop;
    qint32 priceAreaHeight;
    qint32 subPaneUnits; // bar trend 1, energy 4, storage 2
    qint32 subPaneUnitHeight;
    qint32 subPaneTop;
    qint32 volumePaneHeight;
    qint32 freshlyDrawn; // set when a drawing pass completed
    double scaleTop; // highest price of the visible bars
    double scaleBottom; // lowest price of the visible bars
    double pixelsPerPrice; // s of y(p) = b - (p - bottom) * s
    double scaleBaseY; // b
    double pricePerPixel; // read back by the price line
    double priceAtTop; // price at the top edge of the price area
    KChartSwitches switches; // offset 112
    char reserved[72]; // room for the drawing side's layout values
};
#pragma pack(pop)

static_assert(sizeof(K_CHAR_FRAME_INFO) == K_CHAR_FRAME_INFO::kRecordSize);
static_assert(alignof(K_CHAR_FRAME_INFO) == 8);
static_assert(offsetof(K_CHAR_FRAME_INFO, scaleTop) == 64);
static_assert(offsetof(K_CHAR_FRAME_INFO, priceAtTop) == 104);
static_assert(offsetof(K_CHAR_FRAME_INFO, switches) == 112);

// All switches off and no layout yet: the state at engine creation.
inline K_CHAR_FRAME_INFO zeroFrameInfo()
{
    K_CHAR_FRAME_INFO f;
    std::memset(static_cast<void*>(&f), 0, sizeof f);
    return f;
}

} // namespace vxap
