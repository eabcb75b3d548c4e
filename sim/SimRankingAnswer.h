#pragma once
// What the simulated ranking service answers: the request text read field by
// field, the reply records (a date block of per-strategy profits and trade
// counts for each weekday of the range, then D0), cut into reply texts that
// each fit one frame, and the frames themselves.
//
// Request frame (after descrambling): 0x05 0x01, length (16-bit LE), the text
// "U..,X..,G..,S..,s..,e..,T..,B..,E..,P..,L..,R.."; "Live" is a keep-alive.
// Reply frame (before scrambling): 0x12 0x11, length L (16-bit LE, at most
// 4096), a zlib stream and its CRC-16/ARC (low byte first).

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QList>

#include <optional>

namespace vxap::sim {

struct SimRankingQuery {
    QByteArray user;
    int kind = 0;
    QByteArray code;
    int swing = 0;
    int first = 0, last = 0;
    int sampleSeconds = 0;
    QDate start, end;
    QByteArray stopProfit, stopLoss;
    bool reverse = false;
};

class SimRankingAnswer {
public:
    SimRankingAnswer() = delete;

    static constexpr int kMaxPayload = 4096;
    // Reply texts are cut at this many bytes: even a stream that does not
    // compress stays within a frame with its CRC.
    static constexpr int kMaxText = 3800;
    // Longest range served, in days (the client refuses 92 and more).
    static constexpr int kMaxDays = 92;

    // The query, or nothing with what is wrong ("field E") in error.
    static std::optional<SimRankingQuery> parse(const QByteArray& text, QByteArray* error);

    // The reply records of a query: "D<yyyymmdd>" for each weekday, then one
    // "S<swing>,M<strategy>,P<profit>,C<trades>" per strategy; "D0" last.
    // The numbers depend on the code, the date, the swing level, the stops,
    // the sampling and the strategy only.
    static QList<QByteArray> records(const SimRankingQuery& query);
    // Records joined with ';' into texts of at most kMaxText bytes, each a
    // whole number of records.
    static QList<QByteArray> texts(const QList<QByteArray>& records);

    // A reply frame for the text, scrambled for the wire; empty when the
    // compressed text does not fit.
    static QByteArray frame(QByteArrayView text);
    // The same before scrambling (tests break it on purpose).
    static QByteArray plainFrame(QByteArrayView text);

    // Request bytes from the wire: ((b ^ kRankingTxXorKey) - kRankingTxAddend).
    static QByteArray descrambleRequest(QByteArrayView wire);
};

} // namespace vxap::sim
