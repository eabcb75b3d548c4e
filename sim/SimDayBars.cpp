/*
 * Builds the byte payloads of the simulated day chart and chooses which ones to send for each
 * request. The entry points load, olderPage and liveUpdate read the stock's history, which has the
 * forecast bar last, together with a window's SimDayView. load and olderPage advance view.sent,
 * and each entry point picks payload builders by form. The builders mix binary fields written by
 * appendLe with decimal text, or with letter-tagged tokens whose prices are integer offsets from
 * the close. load must run first: olderPage needs view.sent above zero and liveUpdate needs it at
 * two or more.
 */
#include "sim/SimDayBars.h"
#include "foundation/FrameTypes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vxap::sim {

namespace {
// A price in units of 10^-decimals: the integers of the lettered forms.
qint64 units(double v, int decimals)
{
    // Scales and then rounds to the nearest integer, so 10.5 with decimals 2 becomes 1050; the
    // close and every offset price go through this, so offsets are exact integer differences.
    return std::llround(v * std::pow(10.0, decimals));
}

// Copies the value's in-memory bytes, so the written order is the host's; a qint32 always adds
// exactly four bytes.
template <typename T> void appendLe(QByteArray& out, T value)
{
    // The service is little-endian like the client's records.
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

// Fixed-point text with exactly decimals digits after the point, used for every price written as
// text.
QByteArray priceText(double v, int decimals)
{
    return QByteArray::number(v, 'f', decimals);
}
QByteArray percentText(double v)
{
    return QByteArray::number(v, 'f', 2);
}
QByteArray num(qint64 v)
{
    return QByteArray::number(v);
}

// Zero when the bar has no letters, so none of the letters compared in profitPayload matches it.
char shortSignal(const SimDayBar& b)
{
    return b.signals.isEmpty() ? 0 : b.signals.at(0);
}
} // namespace

QByteArray SimDayBars::fullPayload(const QByteArray& code, int decimals, const QList<SimDayBar>& bars)
{
    QByteArray out = code + ';' + QByteArray::number(decimals) + ';';
    // The count is capped to fit the 16-bit field and only the first n bars are written, so any
    // bars past 32767 are left out.
    const qint16 n = qint16(std::min<qsizetype>(bars.size(), 32767));
    appendLe<qint16>(out, n);
    for (qsizetype i = 0; i < n; ++i) {
        const SimDayBar& b = bars.at(i);
        // Each bar is 40 binary bytes (time, four doubles, volume) followed by four ';'-ended text
        // fields, with the signals cut to 7 letters.
        appendLe<qint32>(out, b.time);
        for (double v : { b.open, b.high, b.low, b.close })
            appendLe<double>(out, v);
        appendLe<qint32>(out, b.volume);
        out += priceText(b.reference, decimals) + ';' + priceText(b.decision, decimals) + ';'
            + priceText(b.navigation, decimals) + ';' + b.signals.left(7) + ';';
    }
    return out;
}

QByteArray SimDayBars::profitPayload(const QByteArray& code, const QList<SimDayBar>& bars)
{
    // The strategy's result over the series: buy at a buy letter, sell at a
    // sell letter.
    double amount = 0, entry = 0;
    // An entry of 0 marks no open position: a buy letter opens only when flat and a sell letter
    // closes only when open, so repeated letters change nothing; B at close 10 then S at close 12
    // adds 2 to amount.
    for (const SimDayBar& b : bars) {
        const char c = shortSignal(b);
        if ((c == 'B' || c == 'A') && entry == 0)
            entry = b.close;
        else if ((c == 'S' || c == 'P') && entry > 0) {
            amount += b.close - entry;
            entry = 0;
        }
    }
    // An empty series divides by 1, and any other series by its first close but never by less than
    // 0.01. With amount 2 and a first close of 8 the result is "code,2000,2500;", because both
    // products are truncated toward zero.
    const double first = bars.isEmpty() ? 1 : bars.first().close;
    return code + ',' + num(qint64(amount * 1000)) + ',' + num(qint64(amount * 10000 / std::max(first, 0.01))) + ';';
}

QByteArray SimDayBars::energyPayload(const QByteArray& code, int decimals, const QList<SimDayBar>& bars)
{
    QByteArray out = code + ';';
    // One ';'-ended record per bar in series order, with no count field, so an empty series gives
    // just "code;".
    for (const SimDayBar& b : bars) {
        out += num(b.retail) + ',' + num(b.mid) + ',' + num(b.big) + ',' + num(b.mainForce) + ','
            + priceText(b.storageEnergy, decimals) + ',' + priceText(b.storageAverage, decimals) + ','
            + priceText(b.storageMove, decimals) + ',' + percentText(b.energyPercent) + ';';
    }
    return out;
}

QByteArray SimDayBars::livePayload(const QByteArray& code, const SimDayBar& last, const SimDayBar& forecast)
{
    QByteArray out = code + ';';
    // Each block is 4 + 4×4 + 10×8 + 8 + 4 = 112 bytes (kLiveBlockSize), written for the last real
    // bar first and then the forecast bar.
    for (const SimDayBar* b : { &last, &forecast }) {
        appendLe<qint32>(out, b->time);
        for (qint32 e : { b->retail, b->mid, b->big, b->mainForce })
            appendLe<qint32>(out, e);
        for (double v : { b->open, b->high, b->low, b->close, b->reference, b->decision, b->navigation,
                 b->storageEnergy, b->storageAverage, b->storageMove })
            appendLe<double>(out, v);
        QByteArray signalBytes = b->signals.left(7);
        // At most 7 letters, padded with NULs to 8, so the field always ends with at least one
        // NUL.
        signalBytes.resize(8, '\0');
        out += signalBytes;
        appendLe<qint32>(out, b->volume);
    }
    return out;
}

QByteArray SimDayBars::codedPayload(
    char lead, int kind, const QByteArray& subCode, int decimals, const QList<SimDayBar>& bars)
{
    QByteArray out(1, lead);
    out += num(kind) + ',' + subCode + ',' + num(decimals) + ',' + num(bars.size()) + ';';
    for (const SimDayBar& b : bars) {
        appendLe<qint32>(out, b.time);
        // Letters that need no close may come before it; the prices are
        // offsets from the close and follow it.
        QList<QByteArray> tokens;
        // Unlike the full and compact forms, the S token carries every letter.
        if (!b.signals.isEmpty())
            tokens << 'S' + b.signals;
        tokens << 'V' + num(b.volume);
        // With decimals 2, a close of 10.50 and an open of 10.25 give N1050 and O25; a price above
        // the close gives a negative offset.
        const qint64 n = units(b.close, decimals);
        tokens << 'N' + num(n);
        const QPair<char, double> offsets[] = { { 'O', b.open }, { 'H', b.high }, { 'L', b.low }, { 'D', b.decision },
            { 'A', b.navigation }, { 'B', b.direction }, { 'E', b.storageEnergy }, { 'F', b.storageAverage },
            { 'G', b.storageMove }, { 'T', b.reference } };
        for (const auto& [letter, value] : offsets)
            tokens << letter + num(n - units(value, decimals));
        // The energy percent is text with two decimals, and the four energies are plain integers.
        tokens << 'P' + percentText(b.energyPercent) << 'W' + num(b.retail) << 'X' + num(b.mid) << 'Y' + num(b.big)
               << 'Z' + num(b.mainForce);
        out += tokens.join(',') + ';';
    }
    return out;
}

QByteArray SimDayBars::codedProfitPayload(int kind, const QByteArray& subCode, const QList<SimDayBar>& bars)
{
    // The same result as the short form, as lettered tokens.
    const QList<QByteArray> shortForm = profitPayload(subCode, bars).chopped(1).split(',');
    return QByteArray(1, kLeadCodedProfit) + num(kind) + ',' + subCode + ",A" + shortForm.value(1) + ",B"
        + shortForm.value(2);
}

QByteArray SimDayBars::textPagePayload(int kind, const QByteArray& subCode, int decimals, const QList<SimDayBar>& bars)
{
    QByteArray out(1, kLeadTextPage);
    out += num(kind) + ',' + subCode + ',' + num(bars.size()) + ';';
    for (const SimDayBar& b : bars) {
        // Every field is text except the binary time, and the signals go in uncut.
        appendLe<qint32>(out, b.time);
        const QList<QByteArray> fields { priceText(b.open, decimals), priceText(b.high, decimals),
            priceText(b.low, decimals), priceText(b.close, decimals), num(b.volume), priceText(b.reference, decimals),
            priceText(b.decision, decimals), priceText(b.navigation, decimals), b.signals, num(b.retail), num(b.mid),
            num(b.big), num(b.mainForce), priceText(b.storageEnergy, decimals), priceText(b.storageAverage, decimals),
            priceText(b.storageMove, decimals), percentText(b.energyPercent) };
        out += fields.join(',') + ';';
    }
    return out;
}

QByteArray SimDayBars::compactPayload(
    char lead, int kind, const QByteArray& subCode, int decimals, int total, int start, const QList<SimDayBar>& bars)
{
    QByteArray out(1, lead);
    // total and start place the bars among those the client holds: load passes the bar count and
    // 0, while liveUpdate passes view.sent and view.sent - 2.
    out += num(kind) + ',' + subCode + ',' + num(decimals) + ',' + num(total) + ',' + num(start) + ','
        + num(bars.size()) + ';';
    for (const SimDayBar& b : bars) {
        appendLe<qint32>(out, b.time);
        const qint64 n = units(b.close, decimals);
        QList<QByteArray> tokens { 'N' + num(n) };
        // Only five offsets are sent here, with Q and R carrying decision and navigation. The
        // first signal letter goes in S and the second in U, and any later letters are dropped.
        const QPair<char, double> offsets[]
            = { { 'O', b.open }, { 'H', b.high }, { 'L', b.low }, { 'Q', b.decision }, { 'R', b.navigation } };
        for (const auto& [letter, value] : offsets)
            tokens << letter + num(n - units(value, decimals));
        if (!b.signals.isEmpty())
            tokens << QByteArray("S") + b.signals.at(0);
        if (b.signals.size() > 1)
            tokens << QByteArray("U") + b.signals.at(1);
        tokens << 'V' + num(b.volume);
        out += tokens.join(',') + ';';
    }
    return out;
}

SimDayMessages SimDayBars::load(SimDayForm form, SimDayView& view, const QList<SimDayBar>& history)
{
    // At most kDefaultBars real bars plus the forecast bar are sent. With 300 bars in the history,
    // sent becomes 161 and the bars are indices 139 to 299; a shorter history is sent whole.
    view.sent = int(std::min<qsizetype>(kDefaultBars + 1, history.size()));
    const QList<SimDayBar> bars = view.held(history);
    switch (form) {
    // The full form sends three messages, the coded form sends the bars and the coded profit, and
    // the compact form sends the bars alone.
    case SimDayForm::Full:
        return { { frametype::kDayBars, fullPayload(view.code, view.decimals, bars) },
            { frametype::kDayEnergy, energyPayload(view.code, view.decimals, bars) },
            { frametype::kDayProfit, profitPayload(view.code, bars) } };
    case SimDayForm::Coded:
        return { { frametype::kDayLettered, codedPayload(kLeadCoded, view.kind, view.subCode, view.decimals, bars) },
            { frametype::kDayLettered, codedProfitPayload(view.kind, view.subCode, bars) } };
    case SimDayForm::Compact:
        return { { frametype::kDayLettered,
            compactPayload(kLeadCompact, view.kind, view.subCode, view.decimals, int(bars.size()), 0, bars) } };
    }
    // Reached only for a form value outside the three named ones, and then no message is sent.
    return {};
}

SimDayMessages SimDayBars::olderPage(SimDayForm form, SimDayView& view, const QList<SimDayBar>& history)
{
    // older counts the bars not yet held, and the page is the n bars just before the held ones.
    // With 300 bars and sent 161, the pages are indices 79 to 138, then 19 to 78, then 0 to 18;
    // after that n is 0 and nothing is sent.
    const int older = int(history.size()) - view.sent;
    const int n = std::min(kPageBars, older);
    // A sent of 0 means no load has run, so there is no position to page back from.
    if (n <= 0 || view.sent == 0)
        return {};
    const QList<SimDayBar> page = history.mid(older - n, n);
    view.sent += n;
    // Only the coded form has its own page lead; the full and compact forms both use the text
    // page.
    if (form == SimDayForm::Coded)
        return { { frametype::kDayLettered,
            codedPayload(kLeadCodedPage, view.kind, view.subCode, view.decimals, page) } };
    return { { frametype::kDayLettered, textPagePayload(view.kind, view.subCode, view.decimals, page) } };
}

SimDayMessages SimDayBars::liveUpdate(SimDayForm form, const SimDayView& view, const QList<SimDayBar>& history)
{
    // Today's bar and the forecast bar must both exist and both be held by the window.
    if (view.sent < 2 || history.size() < 2)
        return {};
    const SimDayBar& today = history.at(history.size() - 2);
    const SimDayBar& forecast = history.last();
    // view.sent is left unchanged, because the update rewrites the two newest bars the window
    // already holds.
    const int count = view.sent;
    const QList<SimDayBar> tail { today, forecast };
    switch (form) {
    case SimDayForm::Full:
        return { { frametype::kDayLive, livePayload(view.code, today, forecast) } };
    case SimDayForm::Coded:
        return { { frametype::kDayLettered,
            codedPayload(kLeadCodedUpdate, view.kind, view.subCode, view.decimals, tail) } };
    case SimDayForm::Compact:
        return { { frametype::kDayLettered,
            compactPayload(kLeadCompactUpdate, view.kind, view.subCode, view.decimals, count, count - 2, tail) } };
    }
    return {};
}

} // namespace vxap::sim
