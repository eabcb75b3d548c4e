#pragma once
// The strategy ranking service: its request and keep-alive frames, the date
// rule of a history request, the reply frame parser and the history grid the
// reply texts fill. No widgets: the decision setup dialog presents the grid.

#include <QByteArray>
#include <QChar>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace vxap {

// What a history ranking asks for; each member is one field of the request
// text "U..,X..,G..,S..,s..,e..,T..,B..,E..,P..,L..,R..".
struct RankingRequest {
    QByteArray user; // U: login account
    int kind = 0; // X: market kind
    QByteArray code; // G: stock code
    int swing = 0; // S: 0, or the swing bar position 1..9
    int first = 0, last = 0; // s, e: strategy range
    int sampleSeconds = 0; // T
    QDate start, end; // B, E as yyyymmdd
    QByteArray stopProfit = "0", stopLoss = "0"; // P, L
    bool reverse = false; // R
};

// 0x05 0x01, the payload length (16-bit little-endian), then the request
// text; not yet scrambled.
QByteArray rankingRequestFrame(const RankingRequest& request);
// 0x05 0x01 0x04 0x00 "Live"; not yet scrambled.
QByteArray rankingKeepAliveFrame();
// Every byte b becomes (b + kRankingTxAddend) ^ kRankingTxXorKey.
void scrambleRankingFrame(QByteArray& frame);

// The date rule of a history request: dates after today become today; then
// the range is checked.
enum class RankingRangeCheck {
    Ok,
    AskLong, // 31 to 91 days: the user confirms with OK/Cancel
    StartAfterEnd,
    TooLong, // 92 days or more
};
RankingRangeCheck checkRankingRange(QDate& start, QDate& end, QDate today);
// The progress bar's maximum for a range: days + 1 less the weekends,
// (max / 7) * 2.
int rankingProgressMaximum(QDate start, QDate end);

// Cuts reply frames out of received bytes. Each byte is descrambled with the
// main connection's receive pair; a frame is 0x12 0x11, a 16-bit
// little-endian length L (at most 4096) and L payload bytes: a zlib stream
// followed by its CRC-16/ARC, low byte first, so the CRC over all L bytes is
// 0. A frame with a bad CRC, a too long length or a broken stream is dropped
// without a word and the search for the next marker goes on.
class RankingFrameParser {
public:
    static constexpr int kMaxPayload = 4096;
    static constexpr int kMaxText = 140000;

    // Descrambles and consumes bytes up to and including the end of one
    // complete frame (or all of them); returns how many were consumed; a
    // complete good frame's inflated text is put in text (else it is left
    // empty).
    int feed(const char* data, int length, QByteArray& text);
    void reset();

private:
    enum class State { Seek, Marker2, LengthLow, LengthHigh, Payload };
    State m_state = State::Seek;
    int m_expected = 0;
    QByteArray m_payload;
};

// The history grid as data (rows x columns of texts, row 0 the titles),
// filled by the reply texts of one request.
class RankingHistoryTable {
public:
    // A reply never needs more: a range holds at most 92 dates, and the
    // strategy numbers stay below 100. Records beyond them are dropped, so
    // a service gone wrong cannot grow the grid without end.
    static constexpr int kMaxDates = 92;
    static constexpr int kMaxStrategies = 100;

    // One empty data row and the fixed columns plus one. priceDecimals is
    // the stock's number of price decimals, dateSeparator the system's.
    void begin(int swingLevel, int priceDecimals, QChar dateSeparator);

    struct Outcome {
        int dates = 0; // D records of dates (each advances the progress)
        bool finished = false; // D0: the ranking is complete and sorted
        bool unknownStock = false; // D99999999
        QList<QByteArray> errors; // the texts of "e" fields, as sent
    };
    // Applies one reply text; on D0 it also runs the finish (sums into
    // column 2, sort by it, ranks, win rate).
    Outcome take(const QByteArray& text);

    const QList<QStringList>& cells() const { return m_cells; } // [row][column]
    int swingLevel() const { return m_swingLevel; }
    int winRate() const { return m_winRate; } // after the finish
    // Column 1 of a row as a number, 0 when empty.
    int strategyAt(int row) const;

    // The titles in the Simplified characters (the Simplified edition).
    void setSimplified(bool simplified) { m_simplified = simplified; }

private:
    QString text(QStringView traditional) const;
    // "profit(trades)" with the stock's decimals, right-aligned to the width
    // of the column's title.
    QString cellText(double profit, qint64 trades, int column) const;
    void addColumn();
    int dateColumn();
    int strategyRow(int strategy);
    void putResult(int swing, int strategy, double profit, int trades);
    void finish();

    QList<QStringList> m_cells;
    int m_swingLevel = 0;
    int m_decimals = 2;
    QChar m_separator = u'/';
    int m_winRate = 0;
    QString m_dateTitle;
    bool m_simplified = false;
};

enum class RankingFailure { General, Send, Receive, Connect, Disconnect, Accept, Lookup };
// The text shown for a failure of the ranking connection, in the edition's
// characters.
QString rankingFailureText(RankingFailure kind, bool simplified);

// The ranking host: "Background_Job_Host" after login ("host" gives port
// 32111, "host:port" that port); when empty, the service's fixed host.
struct RankingEndpoint {
    QString host;
    quint16 port = 32111;
};
RankingEndpoint rankingEndpoint(const QByteArray& backgroundJobHost);

} // namespace vxap
