/*
 * Keeps the minute decision records of one stock, parsed from a ';'-separated payload after five
 * header fields, and turns them into a 10-column grid plus three profit series. Load checks the
 * header against the current stock and fills records from a start index. rebuild lays the rows out
 * newest first, blanks repeated dates and then calls computeProfits. computeProfits walks the
 * records oldest first and pairs each opening with the next closing record to sum total, weekly
 * and daily profit. The summary lines and DrawProfitChart read the vectors left by the last
 * rebuild.
 */
#include "charts/C_PROFIT_MIN.h"

#include "charts/PaneSeries.h"
#include "charts/PayloadReader.h"
#include "feed/core/StockNameTable.h"
#include "foundation/ChineseConvert.h"
#include "foundation/EditionText.h"
#include "foundation/WireNumber.h"

#include <QDateTime>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace vxap {

using daytext::PayloadReader;
using daytext::split;

namespace {

QString editionString(const char* traditional, bool simplified)
{
    const QString text = QString::fromUtf8(traditional);
    return simplified ? toSimplified(text) : text;
}

QByteArray edition(const char* traditional, bool simplified)
{
    return toCodePage(editionString(traditional, simplified), simplified);
}

// fmt must take exactly one double.
QByteArray formatted(const QByteArray& fmt, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, fmt.constData(), value);
    return QByteArray(text);
}

// "%<width>.<d>f"
QByteArray priceFormat(int width, int decimals)
{
    // For example, width 7 with 2 decimals gives "%7.2f".
    return '%' + QByteArray::number(width) + '.' + QByteArray::number(decimals) + 'f';
}

// One record's "letter value" fields; a field too long to be a value is
// left out.
ProfitMinRecord parseRecord(QByteArrayView text)
{
    ProfitMinRecord r;
    for (QByteArrayView field : split(text, ',')) {
        if (field.isEmpty())
            continue;
        // The first byte is the letter and the rest is the value, so "N12.5" sets close to "12.5".
        // Unknown letters are skipped, and a repeated letter overwrites the earlier one.
        const QByteArrayView value = field.sliced(1);
        if (value.size() > ProfitMinRecord::kFieldLimit)
            continue;
        switch (field[0]) {
        case 't':
            r.time = wireInteger<qint64>(value);
            break;
        case 'S':
            r.state = value.toByteArray();
            break;
        case 'O':
            r.open = value.toByteArray();
            break;
        case 'H':
            r.high = value.toByteArray();
            break;
        case 'L':
            r.low = value.toByteArray();
            break;
        case 'N':
            r.close = value.toByteArray();
            break;
        case 'T':
            r.turning = value.toByteArray();
            break;
        case 'A':
            r.closing = value.toByteArray();
            break;
        default:
            break;
        }
    }
    return r;
}

bool opening(const ProfitMinRecord& r)
{
    // A single-character state with a known time opens a position; longer states are treated as
    // closings.
    return r.state.size() == 1 && r.time != -1;
}

// Monday-first weeks: two times in the same week share this key.
std::optional<qint64> weekKey(qint64 time)
{
    // A time of -1 is unknown and gives no key, and no key never equals a real week.
    if (time == -1)
        return std::nullopt;
    const QDate d = QDateTime::fromSecsSinceEpoch(time, Qt::UTC).date();
    // Subtracts the days since Monday: a Wednesday with Julian day 100 has dayOfWeek 3, so its key
    // is 98.
    return d.toJulianDay() - (d.dayOfWeek() - 1);
}

} // namespace

C_PROFIT_MIN::C_PROFIT_MIN(bool simplifiedEdition)
    : m_simplified(simplifiedEdition)
    , m_stock(emptyStockName())
{
    // With no records, only the title row is built.
    rebuild();
}

void C_PROFIT_MIN::setOrderMode(int mode)
{
    // Modes outside the range are ignored without a rebuild.
    if (mode < TurningPrice || mode > ClosePrice)
        return;
    m_orderMode = mode;
    rebuild();
}

void C_PROFIT_MIN::reset()
{
    m_records.clear();
    rebuild();
}

C_PROFIT_MIN::Row C_PROFIT_MIN::titles(bool simplifiedEdition)
{
    static const char* const kTitles[kColumns]
        = { "日期", "時間", "總獲利", "周獲利", "日獲利", "分獲利", "狀態", "轉折價", "中間價", "收盤價" };
    Row row;
    for (int c = 0; c < kColumns; ++c)
        row[std::size_t(c)] = edition(kTitles[c], simplifiedEdition);
    return row;
}

bool C_PROFIT_MIN::Load(const char* payload, int length, const STOCK_NAME& current)
{
    PayloadReader in(payload, length);
    // Each of the five header fields must end in ';'; if any is missing, the payload is rejected
    // and nothing changes.
    std::optional<QByteArrayView> header[5];
    for (auto& field : header) {
        field = in.until(';');
        if (!field)
            return false;
    }
    // Fields 0 and 1 must match the current stock's kind and sub code, or nothing changes.
    if (wireInteger<int>(*header[0]) != current.kind || *header[1] != QByteArrayView(current.subCodeText()))
        return false;
    const qint64 count = wireInteger<qint64>(*header[3]);
    const qint64 start = wireInteger<qint64>(*header[4]);
    // With count 10 and start 4, records 0 to 3 are kept and 4 to 9 are parsed. Negative values, a
    // start past the count, or a count above kMaxRecords are rejected.
    if (count < 0 || count > kMaxRecords || start < 0 || start > count)
        return false;

    m_stock = current;
    m_decimals = std::clamp(int(current.decimals), 0, kMaxDecimals);
    m_period = wireInteger<int>(*header[2]);
    // Start 0 replaces every record with an empty one; a later start resizes and keeps the earlier
    // records.
    if (start == 0)
        m_records.assign(std::size_t(count), ProfitMinRecord {});
    else
        m_records.resize(std::size_t(count));
    // Parsing stops at the end of the payload, so records that were not sent stay as they were, or
    // stay default when they are new.
    for (qint64 i = start; i < count && !in.atEnd(); ++i)
        m_records[std::size_t(i)] = parseRecord(in.untilOrEnd(';'));
    rebuild();
    return true;
}

QByteArray C_PROFIT_MIN::dateText(qint64 time) const
{
    if (time == -1)
        return QByteArrayLiteral("--/--");
    const QDate d = QDateTime::fromSecsSinceEpoch(time, Qt::UTC).date();
    char text[48];
    // Two-digit year. dayOfWeek % 7 turns a Sunday (7) into 0 and leaves Monday as 1.
    std::snprintf(text, sizeof text, "%02d%c%02d%c%02d%s%d", d.year() % 100, m_dateSeparator, d.month(),
        m_dateSeparator, d.day(), toCodePage(QString::fromUtf8(m_simplified ? "周" : "週"), m_simplified).constData(),
        d.dayOfWeek() % 7);
    return QByteArray(text);
}

QByteArray C_PROFIT_MIN::timeText(qint64 time)
{
    if (time == -1)
        return QByteArrayLiteral("--:--");
    // Converted as UTC, the same as dateText.
    const QTime t = QDateTime::fromSecsSinceEpoch(time, Qt::UTC).time();
    char text[16];
    std::snprintf(text, sizeof text, "%2d:%02d", t.hour(), t.minute());
    return QByteArray(text);
}

QByteArray C_PROFIT_MIN::stateText(const QByteArray& state) const
{
    if (state.isEmpty())
        return QByteArrayLiteral(" ");
    // A 'B' prefix is the long side; one character marks an open position and more mark a closed
    // one.
    const bool longSide = state.startsWith('B');
    if (state.size() == 1)
        return edition(longSide ? "多" : "空", m_simplified);
    return edition(longSide ? "多平" : "空平", m_simplified);
}

double C_PROFIT_MIN::centerPrice(const ProfitMinRecord& r) const
{
    // The midpoint of the high and low wire texts.
    return (wireDecimal(r.high) + wireDecimal(r.low)) / 2;
}

void C_PROFIT_MIN::rebuild()
{
    const int n = int(m_records.size());
    m_rows.assign(std::size_t(n) + 1, Row {});
    m_rows[0] = titles(m_simplified);
    const QByteArray center = priceFormat(7, m_decimals);
    const auto rowOf = [n](int i) { return std::size_t(n - i); };
    for (int i = 0; i < n; ++i) {
        const ProfitMinRecord& r = m_records[std::size_t(i)];
        Row& row = m_rows[rowOf(i)];
        row[0] = dateText(r.time);
        row[1] = timeText(r.time);
        row[6] = stateText(r.state);
        // Opening rows show the turning price, the other rows the closing price field.
        row[7] = r.state.size() == 1 ? r.turning : r.closing;
        row[8] = formatted(center, centerPrice(r));
        row[9] = r.close;
    }
    // Within a run of rows of one date only the first and the last show it.
    QByteArray shown;
    // With three rows of date D: row 1 shows D, row 2 is blanked (same as shown, next also D), and
    // row 3 shows D because the next row differs.
    for (std::size_t row = 1; row < m_rows.size(); ++row) {
        const QByteArray date = m_rows[row][0];
        const bool nextSame = row + 1 < m_rows.size() && m_rows[row + 1][0] == date;
        if (date == shown && nextSame)
            m_rows[row][0] = QByteArrayLiteral(" ");
        else
            shown = date;
    }
    computeProfits();
}

void C_PROFIT_MIN::computeProfits()
{
    const int n = int(m_records.size());
    // One slot per record; records without a closing trade keep 0 in m_trades.
    m_totals.assign(std::size_t(n), 0);
    m_daily.assign(std::size_t(n), 0);
    m_trades.assign(std::size_t(n), 0);
    const QByteArray profitFormat = priceFormat(6, m_decimals);
    bool haveEntry = false;
    double entry = 0;
    double total = 0, day = 0, week = 0;
    QByteArray lastDate;
    std::optional<qint64> lastWeek;
    for (int i = 0; i < n; ++i) {
        const ProfitMinRecord& r = m_records[std::size_t(i)];
        Row& row = m_rows[std::size_t(n - i)];
        // A record with an unknown time never resets the day or week sums and leaves lastDate
        // unchanged.
        if (r.time != -1) {
            const QByteArray date = dateText(r.time);
            if (date != lastDate)
                day = 0;
            lastDate = date;
            if (weekKey(r.time) != lastWeek)
                week = 0;
            lastWeek = weekKey(r.time);
        }
        // Slot 0 is a filler; each prices array puts the record's own turning or closing price in
        // that place.
        const double byMode[3] = { 0, centerPrice(r), wireDecimal(r.close) };
        // A new opening replaces any entry that has not been closed yet.
        if (opening(r)) {
            double prices[3] = { wireDecimal(r.turning), byMode[1], byMode[2] };
            entry = prices[m_orderMode];
            haveEntry = true;
        } else if (!r.state.isEmpty() && haveEntry) {
            const double prices[3] = { wireDecimal(r.closing), byMode[1], byMode[2] };
            // The mode price is used only for states of three or more characters with a known
            // time; otherwise the exit is at the close.
            const double exit = r.state.size() >= 3 && r.time != -1 ? prices[m_orderMode] : byMode[2];
            // Entry 100 and exit 103 give +3 for a 'B' state and -3 for any other.
            const double profit = r.state.startsWith('B') ? exit - entry : entry - exit;
            haveEntry = false;
            total += profit;
            day += profit;
            week += profit;
            m_trades[std::size_t(i)] = profit;
            // The week, day and trade columns are filled only on closing rows; the total column is
            // filled on every row.
            row[3] = formatted(profitFormat, week);
            row[4] = formatted(profitFormat, day);
            row[5] = formatted(profitFormat, profit);
        }
        m_totals[std::size_t(i)] = total;
        m_daily[std::size_t(i)] = day;
        row[2] = formatted(profitFormat, total);
    }
}

QString C_PROFIT_MIN::stockLine() const
{
    return fromCodePage(CategoryName(StockKind(m_stock.kind), m_simplified), m_simplified).trimmed() + QLatin1Char(' ')
        + fromCodePage(m_stock.codeText(), m_simplified) + QLatin1Char(' ')
        + fromCodePage(m_stock.nameText(), m_simplified).trimmed();
}

QString C_PROFIT_MIN::startLine() const
{
    // The start date is that of the oldest record.
    const QByteArray start = m_records.empty() ? QByteArray() : dateText(m_records.front().time);
    return QStringLiteral("%1:%2  %3:%4")
        .arg(editionString("起始", m_simplified), fromCodePage(start, m_simplified),
            editionString("分決策", m_simplified))
        .arg(m_period);
}

QString C_PROFIT_MIN::resultLine() const
{
    const double last = m_totals.empty() ? 0 : m_totals.back();
    char number[64];
    // Always signed: 2 decimals and a total of 3.5 give "+3.50".
    std::snprintf(number, sizeof number, ("%+." + QByteArray::number(m_decimals) + 'f').constData(), last);
    return QStringLiteral("%1:%2  %3:%4")
        .arg(editionString("績效", m_simplified), QString::fromLatin1(number), editionString("交易次數", m_simplified))
        .arg(m_records.size());
}

void C_PROFIT_MIN::DrawProfitChart(QImage& image) const
{
    if (image.isNull())
        return;
    image.fill(Qt::white);
    const int n = int(m_totals.size());
    if (n == 0)
        return;
    // One slot per record across the width, oldest on the left.
    const double step = double(image.width()) / n;
    std::vector<BarGeometry> geometry(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        BarGeometry& g = geometry[std::size_t(i)];
        g.left = i * step;
        g.right = (i + 1) * step;
        g.body = std::max(1.0, step - 1);
        g.centre = g.left + step / 2;
        g.step = step;
        // Marks a slot that begins in the same pixel column as the one before it.
        g.shared = i > 0 && int(g.left) == int(geometry[std::size_t(i - 1)].left);
    }
    PaneSeries total;
    total.values = m_totals;
    total.line = true;
    total.lineWidth = 2;
    total.up = qRgb(255, 0, 0);
    total.down = qRgb(0, 128, 0);
    PaneSeries daily;
    daily.values = m_daily;
    PaneSeries trade;
    trade.values = m_trades;
    QPainter p(&image);
    PaneFrame frame;
    frame.chartWidth = image.width();
    // A quarter of the height per unit, so the total's two units plus one each for daily and trade
    // fill the image.
    const int h = image.height() / 4;
    // The total over two units, then the daily and the per-trade profits.
    RenderPaneSeries(p, frame, 0, h, std::span(&total, 1), geometry, PaneCentred, 2);
    RenderPaneSeries(p, frame, 2, h, std::span(&daily, 1), geometry, PaneCentred);
    RenderPaneSeries(p, frame, 3, h, std::span(&trade, 1), geometry, PaneCentred);
}

} // namespace vxap
