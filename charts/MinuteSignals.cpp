/*
 * Derives the minute chart's readings other than prices from its bars: the U and D breakout marks
 * through the shared breakout test with one table per edition, the walk over the signal strings,
 * and the readout's texts. The walk, minuteSignalTrades and the status texts look signals up by
 * exact text in two tables of the same ten signals. From bar to bar the walk keeps only a position
 * and an armed flag. The text functions choose traditional or simplified wording by one flag, and
 * nothing here keeps state between calls.
 */
#include "charts/MinuteSignals.h"

#include "charts/BreakoutTest.h"

#include <cstring>

namespace vxap {

namespace {

// Picks the edition's text and reads it as UTF-8.
QString ed(bool simplified, const char* traditional, const char* simplifiedText)
{
    return QString::fromUtf8(simplified ? simplifiedText : traditional);
}

// One row each way with k = 1; the guards are the day chart's.
constexpr BreakoutTable kSimplifiedTable {
    0.1,
    { { 1.0, 0.002, 0.002 }, {}, {} },
    1,
    { { 1.0, -0.002, -0.002 }, {}, {} },
    1,
};
// The traditional edition uses a smaller first value and half the row thresholds of the simplified
// table.
constexpr BreakoutTable kTraditionalTable {
    0.07,
    { { 1.0, 0.001, 0.001 }, {}, {} },
    1,
    { { 1.0, -0.001, -0.001 }, {}, {} },
    1,
};

// True when all four prices are equal, as in a zeroed bar.
bool isFlat(const MinuteBar& b)
{
    return b.open == b.close && b.close == b.high && b.high == b.low;
}

bool is(const char* signal, const char* text)
{
    // Up to kSignalSize bytes are compared, terminator included when shorter, so "LS" does not
    // match "LSS".
    return std::strncmp(signal, text, MinuteBar::kSignalSize) == 0;
}

struct SignalRule {
    const char* signal;
    bool opens; // B and S family: taken from the opposite side or none
    MinutePosition position; // opens: the new position
    // The glyph kinds a taken signal draws; -1 means no second glyph.
    int kinds[2];
};

constexpr SignalRule kRules[] = {
    { "B", true, MinutePosition::Long, { 1, -1 } },
    { "PBB", true, MinutePosition::Long, { 1, 2 } },
    { "LBB", true, MinutePosition::Long, { 1, 4 } },
    { "S", true, MinutePosition::Short, { 0, -1 } },
    { "PSS", true, MinutePosition::Short, { 0, 3 } },
    { "LSS", true, MinutePosition::Short, { 0, 5 } },
    { "LS", false, MinutePosition::None, { 4, -1 } },
    { "PS", false, MinutePosition::None, { 2, -1 } },
    { "LB", false, MinutePosition::None, { 5, -1 } },
    { "PB", false, MinutePosition::None, { 3, -1 } },
};

const SignalRule* ruleOf(const char* signal)
{
    // Most bars have no signal; the rest are told apart by their first letter
    // before the whole text is compared.
    if (!signal[0])
        return nullptr;
    for (const SignalRule& r : kRules)
        if (r.signal[0] == signal[0] && is(signal, r.signal))
            return &r;
    return nullptr;
}

} // namespace

void ComputeMinuteMarks(std::span<MinuteBar> bars, bool simplifiedEdition)
{
    const BreakoutTable& table = simplifiedEdition ? kSimplifiedTable : kTraditionalTable;
    const int n = int(bars.size());
    // The loop starts at 3, so the first three bars keep their marks; each later bar is blanked
    // and stays blank when either bar before it is flat.
    for (int i = 3; i < n; ++i) {
        MinuteBar& bar = bars[std::size_t(i)];
        bar.markCode = ' ';
        if (isFlat(bars[std::size_t(i - 1)]) || isFlat(bars[std::size_t(i - 2)]))
            continue;
        breakoutTest(bars.data(), i, table);
    }
}

std::vector<MinuteSignalStep> walkMinuteSignals(std::span<const MinuteBar> bars)
{
    std::vector<MinuteSignalStep> steps(bars.size());
    MinutePosition position = MinutePosition::None;
    bool armed = true;
    for (std::size_t i = 0; i < bars.size(); ++i) {
        MinuteSignalStep& step = steps[i];
        if (const SignalRule* r = ruleOf(bars[i].signalText)) {
            // Trace: B with no position goes Long and is taken; a second B while Long is not; LS
            // then ends the position and disarms, so a following PS is not taken until a B or S
            // family signal arms again.
            if (r->opens) {
                if (position != r->position) {
                    position = r->position;
                    armed = true;
                    step.taken = true;
                }
            } else if (armed) {
                position = MinutePosition::None;
                armed = false;
                step.taken = true;
            }
            // Kinds are copied only for a taken signal; every other step keeps -1, -1.
            if (step.taken) {
                step.kinds[0] = r->kinds[0];
                step.kinds[1] = r->kinds[1];
            }
        }
        // Each bar records the position after its own signal, including bars that have none.
        step.position = position;
    }
    return steps;
}

bool minuteSignalTrades(const char* signal)
{
    const SignalRule* r = ruleOf(signal);
    // Stop signals have opens false; an empty or unknown signal gives false too.
    return r && r->opens;
}

QString minuteStatusText(const char* signal, bool margin, bool s)
{
    struct Row {
        const char* signal;
        const char* marginT;
        const char* marginS;
        const char* plainT;
        const char* plainS;
    };
    static constexpr Row kRows[] = {
        { "B", "參考買入或融資", "参考买入或融资", "參考買進", "参考买进" },
        { "S", "參考賣出或融券", "参考卖出或融券", "參考賣出或放空", "参考卖出或放空" },
        { "LSS", "融資賣出（停損）並融券", "融资卖出（停损）并融券", "多單賣出（停損）並放空",
            "多单卖出（停损）并放空" },
        { "PSS", "融資賣出（停利）並融券", "融资卖出（停利）并融券", "多單賣出（停利）並放空",
            "多单卖出（停利）并放空" },
        { "LBB", "融券回補（停損）並融資", "融券回补（停损）并融资", "空單回補（停損）並參考買進",
            "空单回补（停损）并参考买进" },
        { "PBB", "融券回補（停利）並融資", "融券回补（停利）并融资", "空單回補（停利）並參考買進",
            "空单回补（停利）并参考买进" },
        { "LS", "融資賣出（停損）", "融资卖出（停损）", "多單賣出（停損）", "多单卖出（停损）" },
        { "PS", "融資賣出（停利）", "融资卖出（停利）", "多單賣出（停利）", "多单卖出（停利）" },
        { "LB", "融券回補（停損）", "融券回补（停损）", "空單回補（停損）", "空单回补（停损）" },
        { "PB", "融券回補（停利）", "融券回补（停利）", "空單回補（停利）", "空单回补（停利）" },
    };
    for (const Row& r : kRows)
        if (is(signal, r.signal))
            return margin ? ed(s, r.marginT, r.marginS) : ed(s, r.plainT, r.plainS);
    // An empty or unknown signal matches no row, since every row's text is non-empty.
    return {};
}

QStringList minuteBreakTexts(char mark, const QString& level, bool s)
{
    if (mark == 'U')
        return { ed(s, "超漲，小心頭部", "超涨，关注小心头部"), ed(s, "突破%1可能回檔", "突破%1可能回档").arg(level) };
    if (mark == 'D')
        return { ed(s, "超跌，可能底部", "超跌，关注可能底部"), ed(s, "跌破%1可能反彈", "跌破%1可能反弹").arg(level) };
    return {};
}

QString minuteForceStatus(const MinuteBar& bar, bool s)
{
    QString out = ed(s, "力道狀態:", "力道状态:");
    auto add = [&](qint32 e, qint32 st, bool mainForce) {
        struct Row {
            bool holds;
            const char* mainT;
            const char* bigT;
            const char* mainS;
            const char* bigS;
        };
        // The conditions of one class exclude each other, so at most one text is added per class,
        // none when energy is zero. Example: energy 5 with storage -2 matches the first row only.
        const Row rows[] = {
            { e > 0 && st < 1, "主力放空回補.", "大戶放空回補.", "主力放空回补.", "大户放空回补." },
            { e < 0 && st < 0, "主力放空.", "大戶放空.", "主力放空.", "大户放空." },
            { e < 0 && st == 0, "主力出貨.", "大戶出貨.", "主力出货.", "大户出货." },
            { e > 0 && st > 0, "主力進貨.", "大戶進貨.", "主力进货.", "大户进货." },
            { e < 0 && st > 0, "主力調節.", "大戶調節.", "主力调节.", "大户调节." },
        };
        for (const Row& r : rows)
            if (r.holds)
                out += mainForce ? ed(s, r.mainT, r.mainS) : ed(s, r.bigT, r.bigS);
    };
    add(bar.mainForceEnergy, bar.mainForceStorage, true);
    add(bar.bigEnergy, bar.bigStorage, false);
    return out;
}

QString minuteEnergyVerdict(std::span<const MinuteBar> bars, int i, MinutePosition position, bool s)
{
    // Two bars before i are needed for the rising and falling tests.
    if (position == MinutePosition::None || i < 2 || i >= int(bars.size()))
        return {};
    const MinuteBar& b = bars[std::size_t(i)];
    const MinuteBar& b1 = bars[std::size_t(i - 1)];
    const MinuteBar& b2 = bars[std::size_t(i - 2)];
    const bool l1 = b.retailStorage < 0 && b.bigStorage >= 0 && b.mainForceStorage > 0 && b.mainForceEnergy > 0;
    const bool l2 = b.retailStorage < 0 && b.bigStorage > 0 && b.mainForceStorage >= 0 && b.bigEnergy > 0;
    const bool s1 = b.retailStorage > 0 && b.bigStorage <= 0 && b.mainForceStorage < 0 && b.mainForceEnergy < 0;
    const bool s2 = b.retailStorage > 0 && b.bigStorage < 0 && b.mainForceStorage <= 0 && b.bigEnergy < 0;
    const bool flatBefore = b1.mainForceStorage == 0;
    const bool rising = (b2.midEnergy > 0 && b1.bigEnergy > 0 && b.mainForceEnergy > 0)
        || (b2.bigEnergy > 0 && b1.bigEnergy > 0 && b.bigEnergy > 0)
        || (b2.mainForceEnergy > 0 && b1.mainForceEnergy > 0 && b.mainForceEnergy > 0);
    const bool falling = (b2.midEnergy < 0 && b1.bigEnergy < 0 && b.mainForceEnergy < 0)
        || (b2.bigEnergy < 0 && b1.bigEnergy < 0 && b.bigEnergy < 0)
        || (b2.mainForceEnergy < 0 && b1.mainForceEnergy < 0 && b.mainForceEnergy < 0);
    const bool isLong = position == MinutePosition::Long;
    // The short column mirrors the long one: S for L, P and N swapped.
    const bool first = isLong ? (l1 || l2) : (s1 || s2);
    // Primed also needs the previous bar's main-force storage to be zero.
    const bool primed = first && flatBefore;
    const bool with = isLong ? rising : falling;
    const bool against = isLong ? falling : rising;
    const bool opposed = isLong ? (b.retailStorage > 0 && b.bigStorage < 0 && b.mainForceStorage < 0)
                                : (b.retailStorage < 0 && b.bigStorage > 0 && b.mainForceStorage > 0);
    // The ladder: strong when primed and moving with the position; medium when only one of these
    // holds; small when the first condition holds and nothing moves against; weak when nothing
    // moves against and storage is not opposed; otherwise insufficient.
    if (primed && with)
        return isLong ? ed(s, "目前多方能量強,可能漲勢強(參考買進).", "目前多方能量强,可能涨势强(参考买进).")
                      : ed(s, "目前空方能量強,可能跌勢強(參考放空).", "目前空方能量强,可能跌势强(参考放空).");
    if (primed || with)
        return isLong ? ed(s, "目前多方能量中等,可能漲(參考買進).", "目前多方能量中等,可能涨(参考买进).")
                      : ed(s, "目前空方能量中等,可能跌(參考放空).", "目前空方能量中等,可能跌(参考放空).");
    if (first && !against)
        return isLong
            ? ed(s, "目前多方能量還可以,可能小漲(參考酌量買進).", "目前多方能量还可以,可能小涨(参考酌量买进).")
            : ed(s, "目前空方能量還可以,可能小跌(參考酌量放空).", "目前空方能量还可以,可能小跌(参考酌量放空).");
    if (!against && !opposed)
        return isLong ? ed(s, "目前多方能量弱,可能盤整(觀望).", "目前多方能量弱,可能盘整(观望).")
                      : ed(s, "目前空方能量弱,可能盤整(觀望).", "目前空方能量弱,可能盘整(观望).");
    return isLong ? ed(s, "目前多方能量不足,可能不漲(觀望).", "目前多方能量不足,可能不涨(观望).")
                  : ed(s, "目前空方能量不足,可能不跌(觀望).", "目前空方能量不足,可能不跌(观望).");
}

} // namespace vxap
