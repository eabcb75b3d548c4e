/*
 * Builds the ranking service's request and keep-alive frames, cuts reply frames out of received
 * bytes, and turns reply texts into the history grid. Received bytes go through
 * RankingFrameParser::feed, and each good frame yields an inflated text for
 * RankingHistoryTable::take. take adds one grid cell per result record, and its D0 record runs
 * finish, which sums, sorts, ranks and computes the win rate. The table expects begin before the
 * first reply of a request; take calls it itself when fewer than two rows exist.
 */
#include "analysis/core/RankingProtocol.h"

#include "feed/core/WireScramble.h"
#include "foundation/ChineseConvert.h"
#include "foundation/PayloadCodec.h"
#include "foundation/ServiceConstants.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace vxap {

namespace {

// Only the low 16 bits of the text length are sent, low byte first; for "Live" (4 bytes) the
// header is 05 01 04 00.
QByteArray framed(const QByteArray& text)
{
    QByteArray frame;
    frame.reserve(text.size() + 4);
    frame.append(char(0x05)).append(char(0x01));
    frame.append(static_cast<char>(text.size() & 0xFF)).append(static_cast<char>((text.size() >> 8) & 0xFF));
    frame.append(text);
    return frame;
}

QByteArray yyyymmdd(QDate date)
{
    return date.toString(QStringLiteral("yyyyMMdd")).toLatin1();
}

} // namespace

// The fields go out in a fixed order, each a letter tag and its value, with commas between and
// none at the ends; reverse is sent as the character '1' or '0'.
QByteArray rankingRequestFrame(const RankingRequest& request)
{
    QByteArray text;
    text.append('U').append(request.user);
    text.append(",X").append(QByteArray::number(request.kind));
    text.append(",G").append(request.code);
    text.append(",S").append(QByteArray::number(request.swing));
    text.append(",s").append(QByteArray::number(request.first));
    text.append(",e").append(QByteArray::number(request.last));
    text.append(",T").append(QByteArray::number(request.sampleSeconds));
    text.append(",B").append(yyyymmdd(request.start));
    text.append(",E").append(yyyymmdd(request.end));
    text.append(",P").append(request.stopProfit);
    text.append(",L").append(request.stopLoss);
    text.append(",R").append(request.reverse ? '1' : '0');
    return framed(text);
}

QByteArray rankingKeepAliveFrame()
{
    return framed(QByteArrayLiteral("Live"));
}

void scrambleRankingFrame(QByteArray& frame)
{
    for (char& c : frame) {
        // The sum is cut to unsigned char, so the addition wraps modulo 256 before the xor.
        const auto added = static_cast<unsigned char>(static_cast<unsigned char>(c) + kRankingTxAddend);
        c = static_cast<char>(added ^ kRankingTxXorKey);
    }
}

// The dates are clamped to today before they are compared, so a future end does not lengthen the
// range. daysTo counts the gap: 1 Jan to 1 Feb is 31 days and gives AskLong, while 30 days is Ok.
RankingRangeCheck checkRankingRange(QDate& start, QDate& end, QDate today)
{
    if (start > today)
        start = today;
    if (end > today)
        end = today;
    if (start > end)
        return RankingRangeCheck::StartAfterEnd;
    const qint64 days = start.daysTo(end);
    if (days >= 92)
        return RankingRangeCheck::TooLong;
    if (days >= 31)
        return RankingRangeCheck::AskLong;
    return RankingRangeCheck::Ok;
}

int rankingProgressMaximum(QDate start, QDate end)
{
    // For example, a range of 13 days' difference gives 14, less (14 / 7) * 2 = 4, so 10; a single
    // day gives 1.
    const int maximum = static_cast<int>(start.daysTo(end)) + 1;
    return maximum - (maximum / 7) * 2;
}

void RankingFrameParser::reset()
{
    // Drops any half-read frame, so the next byte is searched for a fresh 0x12 marker.
    m_state = State::Seek;
    m_expected = 0;
    m_payload.clear();
}

// The state lives in the members, so a frame may arrive split over several calls. The call returns
// right after one complete frame, good or bad, so the caller must feed the rest of its bytes
// again.
int RankingFrameParser::feed(const char* data, int length, QByteArray& text)
{
    text.clear();
    if (!data || length <= 0)
        return 0;
    for (int i = 0; i < length; ++i) {
        const unsigned char b = descrambleReceived(static_cast<unsigned char>(data[i]));
        switch (m_state) {
        case State::Seek:
            if (b == 0x12) {
                m_state = State::Marker2;
                m_payload.clear();
            }
            break;
        case State::Marker2:
            m_state = b == 0x11 ? State::LengthLow : State::Seek;
            break;
        case State::LengthLow:
            m_expected = b;
            m_state = State::LengthHigh;
            break;
        case State::LengthHigh:
            // The length can reach 65535 here, which the check below rejects above kMaxPayload.
            m_expected |= b << 8;
            // A frame shorter than its CRC cannot be good either.
            m_state = m_expected > kMaxPayload || m_expected < 3 ? State::Seek : State::Payload;
            break;
        case State::Payload: {
            // The current byte is the first payload byte. Its raw form is appended and the whole
            // new run is descrambled in place; i is advanced by take - 1 because the loop adds one
            // more.
            const int take = std::min(m_expected - static_cast<int>(m_payload.size()), length - i);
            const qsizetype from = m_payload.size();
            m_payload.append(data + i, take);
            for (qsizetype k = from; k < m_payload.size(); ++k)
                m_payload[k] = static_cast<char>(descrambleReceived(static_cast<unsigned char>(m_payload[k])));
            i += take - 1;
            if (m_payload.size() < m_expected)
                break;
            m_state = State::Seek;
            // The CRC sits in the payload's last two bytes, so only the bytes before them are
            // inflated.
            if (Crc16(m_payload) == 0) {
                text = InflateZlib(QByteArrayView(m_payload).first(m_payload.size() - 2));
                // The text ends at its first zero byte, as the service writes it.
                const qsizetype zero = text.indexOf('\0');
                if (zero >= 0)
                    text.truncate(zero);
            }
            m_payload.clear();
            // A bad CRC still ends the frame here, with text left empty.
            return i + 1;
        }
        }
    }
    // No frame ended in these bytes; all of them are kept in the state.
    return length;
}

namespace {

// Column 0 holds the rank, 1 the strategy number and 2 the sum; date columns start at 3.
constexpr int kFixedColumns = 2;

// Width of a title as the grid counts it: the length of its code-page text,
// two for each Chinese character.
int titleWidth(const QString& title)
{
    int width = 0;
    for (QChar c : title)
        width += c.unicode() < 0x80 ? 1 : 2;
    return width;
}

struct CellValue {
    double profit = 0;
    qint64 trades = 0;
};

// "profit(trades)", blanks around allowed; empty or broken parts count 0.
CellValue parseCell(const QString& cell)
{
    CellValue value;
    const qsizetype open = cell.indexOf(u'(');
    value.profit = cell.left(open < 0 ? cell.size() : open).trimmed().toDouble();
    if (open >= 0) {
        const qsizetype close = cell.indexOf(u')', open);
        value.trades = cell.mid(open + 1, close < 0 ? -1 : close - open - 1).trimmed().toLongLong();
    }
    return value;
}

} // namespace

// Three title cells and one blank data row; no date column exists until the first result adds one.
void RankingHistoryTable::begin(int swingLevel, int priceDecimals, QChar dateSeparator)
{
    m_swingLevel = swingLevel;
    m_decimals = priceDecimals;
    m_separator = dateSeparator;
    m_winRate = 0;
    m_dateTitle.clear();
    m_cells = {
        { text(u"排名"), text(u"策略"), text(u"   獲利(手數)   ") },
        { QString(), QString(), QString() },
    };
}

QString RankingHistoryTable::text(QStringView traditional) const
{
    return m_simplified ? toSimplified(traditional.toString()) : traditional.toString();
}

QString RankingHistoryTable::cellText(double profit, qint64 trades, int column) const
{
    // The decimals are clamped to 0..9. rightJustified pads but does not cut, so a longer text
    // keeps its length.
    const QString cell = QString::asprintf("%.*f(%lld)", std::clamp(m_decimals, 0, 9), profit, trades);
    return cell.rightJustified(titleWidth(m_cells[0].value(column)));
}

int RankingHistoryTable::strategyAt(int row) const
{
    // Row 0 (the titles) and rows out of range give 0.
    if (row < 1 || row >= m_cells.size())
        return 0;
    return m_cells[row].value(1).trimmed().toInt();
}

void RankingHistoryTable::addColumn()
{
    for (QStringList& row : m_cells)
        row.append(QString());
}

// Reuses the first date column whose title is empty or equals the current date; otherwise it
// appends one to every row. It gives -1 once kMaxDates date columns exist.
int RankingHistoryTable::dateColumn()
{
    QStringList& titles = m_cells[0];
    for (int column = kFixedColumns + 1; column < titles.size(); ++column) {
        if (titles[column].isEmpty() || titles[column] == m_dateTitle) {
            titles[column] = m_dateTitle;
            return column;
        }
    }
    if (titles.size() >= kFixedColumns + 1 + kMaxDates)
        return -1;
    addColumn();
    m_cells[0].last() = m_dateTitle;
    return static_cast<int>(m_cells[0].size()) - 1;
}

int RankingHistoryTable::strategyRow(int strategy)
{
    // The blank row from begin is taken by the first strategy; later ones match by number.
    for (int row = 1; row < m_cells.size(); ++row) {
        const QString& cell = m_cells[row][1];
        if (cell.isEmpty() || cell.trimmed().toInt() == strategy)
            return row;
    }
    // m_cells counts the title row, so at most kMaxStrategies data rows are created.
    if (m_cells.size() > kMaxStrategies)
        return -1;
    // A new row gets as many cells as the titles, matching rows that grew through addColumn.
    m_cells.append(QStringList(m_cells[0].size(), QString()));
    return static_cast<int>(m_cells.size()) - 1;
}

void RankingHistoryTable::putResult(int swing, int strategy, double profit, int trades)
{
    // Column 2's title follows the swing of each result, 0 meaning no swing.
    m_cells[0][2] = swing != 0 ? text(u"獲利(手數)擺蕩") + QString::asprintf("%2d", swing) : text(u"獲利(手數)不擺蕩");
    m_swingLevel = swing;
    const int column = dateColumn();
    // The column is found first, so a result past the date limit adds no empty strategy row.
    const int row = column < 0 ? -1 : strategyRow(strategy);
    if (row < 0)
        return;
    m_cells[row][1] = QString::number(strategy).rightJustified(titleWidth(m_cells[0][1]));
    // Every date cell is sized by the first date column's title; all date titles have the same
    // length.
    m_cells[row][column] = cellText(profit, trades, kFixedColumns + 1);
}

RankingHistoryTable::Outcome RankingHistoryTable::take(const QByteArray& reply)
{
    Outcome outcome;
    if (m_cells.size() < 2)
        begin(m_swingLevel, m_decimals, m_separator);
    // These values last across the records of one reply, so a record that lacks a field reuses the
    // previous record's value.
    int swing = 0, strategy = 0, trades = 0;
    double profit = 0;
    for (const QByteArray& record : reply.split(';')) {
        if (record.isEmpty())
            continue;
        bool special = false;
        for (const QByteArray& field : record.split(',')) {
            if (field.isEmpty())
                continue;
            const QByteArray value = field.mid(1);
            // field is not empty here, so field[0] exists.
            switch (field[0]) {
            case 'D': {
                special = true;
                const int date = value.toInt();
                if (date == 0) {
                    finish();
                    outcome.finished = true;
                } else if (date == 99999999) {
                    outcome.unknownStock = true;
                } else {
                    // For example, 20240315 with '/' gives " 24/03/15": a two-digit year, month
                    // and day.
                    m_dateTitle = QString::asprintf(" %02d", (date / 10000) % 100) + m_separator
                        + QString::asprintf("%02d", (date / 100) % 100) + m_separator
                        + QString::asprintf("%02d", date % 100);
                    ++outcome.dates;
                }
                break;
            }
            case 'e':
                special = true;
                outcome.errors.append(value);
                break;
            case 'S':
                swing = value.toInt();
                break;
            case 'M':
                strategy = value.toInt();
                break;
            case 'P':
                // "nan" would leave the sort without an order.
                profit = value.toDouble();
                if (!std::isfinite(profit))
                    profit = 0;
                break;
            case 'C':
                trades = value.toInt();
                break;
            default:
                break;
            }
            // A D or e field ends its record's field scan, and the record adds no result.
            if (special)
                break;
        }
        if (!special)
            putResult(swing, strategy, profit, trades);
    }
    return outcome;
}

void RankingHistoryTable::finish()
{
    // The number of data rows, without the title row.
    const int rows = static_cast<int>(m_cells.size()) - 1;
    QList<double> totals(rows, 0);
    for (int row = 1; row <= rows; ++row) {
        QStringList& cells = m_cells[row];
        double profit = 0;
        qint64 trades = 0;
        bool any = false;
        // The date columns only: column 2 is where the sums go, so a second
        // finish gives the same sums.
        for (int column = kFixedColumns + 1; column < cells.size(); ++column) {
            if (cells[column].trimmed().isEmpty())
                continue;
            const CellValue value = parseCell(cells[column]);
            profit += value.profit;
            trades += value.trades;
            any = true;
        }
        // A row without any date cell keeps its column 2 as it was.
        if (any)
            cells[2] = cellText(profit, trades, 2);
        totals[row - 1] = parseCell(cells[2]).profit;
    }
    QList<int> order(rows);
    for (int i = 0; i < rows; ++i)
        order[i] = i + 1;
    // Sorts by total from high to low; stable_sort keeps tied rows in their present order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return totals[a - 1] > totals[b - 1]; });
    QList<QStringList> sorted { m_cells[0] };
    for (int row : order)
        sorted.append(m_cells[row]);
    m_cells = sorted;
    int winners = 0;
    for (int row = 1; row <= rows; ++row) {
        m_cells[row][0] = QString::asprintf("%3d", row);
        if (parseCell(m_cells[row][2]).profit > 0)
            ++winners;
    }
    // The share of rows with positive sums, rounded half up: 2 of 3 gives 66.67 + 0.5, so 67.
    m_winRate = static_cast<int>(std::trunc(winners * 100.0 / rows + 0.5));
}

QString rankingFailureText(RankingFailure kind, bool simplified)
{
    // In the order of RankingFailure.
    static constexpr const char* kTexts[] = {
        "(General)策略排名，計算不完整，請再試一次。",
        "(Fail send)策略排名，計算不完整，請再試一次。",
        "(Fail receive)策略排名，計算不完整，請再試一次。",
        "(Fail connect)策略排名，連線異常，請稍後再試。",
        "(Fail disconnect)策略排名，計算不完整，請再試一次。",
        "(Fail accept)策略排名，計算不完整，請再試一次。",
        "(Lookup)策略排名，解析異常，請稍後再試。",
    };
    // Ties the table's length to the enum, so each RankingFailure value indexes its own text.
    static_assert(std::size(kTexts) == std::size_t(RankingFailure::Lookup) + 1);
    const QString text = QString::fromUtf8(kTexts[static_cast<std::size_t>(kind)]);
    return simplified ? toSimplified(text) : text;
}

RankingEndpoint rankingEndpoint(const QByteArray& backgroundJobHost)
{
    RankingEndpoint endpoint;
    QString value = QString::fromLatin1(backgroundJobHost).trimmed();
    const qsizetype colon = value.lastIndexOf(u':');
    // One colon: "host:port"; several (an IPv6 address) only with brackets.
    if (colon >= 0 && (value.count(u':') == 1 || value.startsWith(u'['))) {
        bool ok = false;
        const uint port = value.mid(colon + 1).toUInt(&ok);
        // A port that is not a number, or is 0 or above 65535, keeps the default; the ":..." part
        // is cut off all the same.
        if (ok && port > 0 && port <= 65535)
            endpoint.port = static_cast<quint16>(port);
        value.truncate(colon);
    }
    if (value.startsWith(u'[') && value.endsWith(u']'))
        value = value.mid(1, value.size() - 2);
    endpoint.host = value.isEmpty() ? QString::fromLatin1(kRankingDefaultHost) : value;
    return endpoint;
}

} // namespace vxap
