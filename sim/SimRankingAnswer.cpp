/*
 * Serves the ranking service's requests and replies. parse checks the twelve lettered fields of a
 * request text. records derives per-weekday, per-strategy profits and trade counts from FNV-1a
 * hashes of the query, so equal queries give equal numbers. texts packs the records into reply
 * texts, and frame turns each text into a zlib-compressed, CRC-checked, scrambled frame.
 * descrambleRequest undoes the client's scrambling before a text is parsed.
 */
#include "sim/SimRankingAnswer.h"

#include "foundation/PayloadCodec.h"
#include "foundation/ServiceConstants.h"
#include "sim/SimEncoder.h"

#include <QList>

namespace vxap::sim {

namespace {

// FNV-1a over the parts, so a day's numbers are the same on every run.
quint64 fingerprint(std::initializer_list<QByteArrayView> parts)
{
    // These are the 64-bit FNV offset basis and prime. The 0xFF mixed in after each part keeps
    // ("ab","c") and ("a","bc") from hashing alike.
    quint64 hash = 1469598103934665603ull;
    for (QByteArrayView part : parts) {
        for (char c : part) {
            hash ^= static_cast<unsigned char>(c);
            hash *= 1099511628211ull;
        }
        hash ^= 0xFF;
        hash *= 1099511628211ull;
    }
    return hash;
}

bool isInteger(const QByteArray& value)
{
    bool ok = false;
    value.toInt(&ok);
    return ok;
}

bool isStopValue(const QByteArray& value)
{
    // A stop value is 1 to 10 characters, each a digit or a dot; a sign or any other character is
    // refused.
    if (value.isEmpty() || value.size() > 10)
        return false;
    for (char c : value) {
        if ((c < '0' || c > '9') && c != '.')
            return false;
    }
    return true;
}

QDate dateOf(const QByteArray& value)
{
    // A text not exactly eight characters long, or one naming no real day such as month 13, gives
    // an invalid QDate, which parse refuses.
    return value.size() == 8 ? QDate::fromString(QString::fromLatin1(value), QStringLiteral("yyyyMMdd")) : QDate();
}

} // namespace

std::optional<SimRankingQuery> SimRankingAnswer::parse(const QByteArray& text, QByteArray* error)
{
    // The letter that each of the twelve fields must start with, in order; parse strips it and
    // keeps the rest as the value.
    static constexpr char kLetters[] = "UXGSseTBEPLR";
    const QList<QByteArray> fields = text.split(',');
    const auto refuse = [error](const QByteArray& why) -> std::optional<SimRankingQuery> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (fields.size() != 12)
        return refuse("field count");
    QList<QByteArray> values;
    for (int i = 0; i < 12; ++i) {
        if (fields[i].isEmpty() || fields[i][0] != kLetters[i])
            return refuse("field " + QByteArray(1, kLetters[i]));
        values.append(fields[i].mid(1));
    }
    // Kind, swing, first, last, sample seconds and reverse must parse as integers; the code, the
    // dates and the stops are checked after the query is filled.
    for (int i : { 1, 3, 4, 5, 6, 11 }) {
        if (!isInteger(values[i]))
            return refuse("field " + QByteArray(1, kLetters[i]));
    }
    SimRankingQuery query;
    query.user = values[0];
    query.kind = values[1].toInt();
    query.code = values[2];
    query.swing = values[3].toInt();
    query.first = values[4].toInt();
    query.last = values[5].toInt();
    query.sampleSeconds = values[6].toInt();
    query.start = dateOf(values[7]);
    query.end = dateOf(values[8]);
    query.stopProfit = values[9];
    query.stopLoss = values[10];
    query.reverse = values[11].toInt() != 0;
    if (query.code.isEmpty())
        return refuse("field G");
    if (query.swing < 0 || query.swing > 9)
        return refuse("field S");
    // Strategies run from first to last inclusive, all within 1..99.
    if (query.first < 1 || query.first > query.last || query.last > 99)
        return refuse("field s");
    if (!query.start.isValid())
        return refuse("field B");
    // Counting both ends, the range holds at most kMaxDays days: start and end 91 days apart pass,
    // 92 apart are refused.
    if (!query.end.isValid() || query.end < query.start || query.start.daysTo(query.end) >= kMaxDays)
        return refuse("field E");
    if (!isStopValue(query.stopProfit))
        return refuse("field P");
    if (!isStopValue(query.stopLoss))
        return refuse("field L");
    return query;
}

QList<QByteArray> SimRankingAnswer::records(const SimRankingQuery& query)
{
    QList<QByteArray> out;
    // The stops, the reverse flag and the sampling, joined as in "1.5/2/1/60", enter the daily
    // hash, so changing any of them changes that day's numbers.
    const QByteArray stops = query.stopProfit + '/' + query.stopLoss + '/' + (query.reverse ? '1' : '0') + '/'
        + QByteArray::number(query.sampleSeconds);
    const QByteArray swing = QByteArray::number(query.swing);
    for (QDate day = query.start; day <= query.end; day = day.addDays(1)) {
        // Saturday and Sunday (dayOfWeek 6 and 7) get no date block.
        if (day.dayOfWeek() >= 6)
            continue;
        const QByteArray date = day.toString(QStringLiteral("yyyyMMdd")).toLatin1();
        out.append("D" + date);
        for (int strategy = query.first; strategy <= query.last; ++strategy) {
            const QByteArray number = QByteArray::number(strategy);
            // A strategy has a lean of its own for the stock, and a day's
            // luck on top of it.
            const quint64 lean = fingerprint({ query.code, number, swing });
            const quint64 luck = fingerprint({ query.code, date, swing, stops, number });
            // trades is 0..12, and no trades means a profit of 0. Otherwise the luck adds
            // -10000..10000 cents taken from the bits above the low byte, and the lean adds
            // -300..500, so a profit lies between -103.00 and 105.00.
            const int trades = static_cast<int>(luck % 13);
            const qint64 cents = trades == 0
                ? 0
                : static_cast<qint64>((luck >> 8) % 20001) - 10000 + static_cast<qint64>(lean % 801) - 300;
            out.append("S" + swing + ",M" + number + ",P" + QByteArray::number(double(cents) / 100.0, 'f', 2) + ",C"
                + QByteArray::number(trades));
        }
    }
    // D0 closes the reply even when the range holds no weekday.
    out.append("D0");
    return out;
}

QList<QByteArray> SimRankingAnswer::texts(const QList<QByteArray>& records)
{
    QList<QByteArray> out;
    QByteArray text;
    for (const QByteArray& record : records) {
        // A record starts a new text when adding it with its ';' would pass kMaxText; a lone
        // record longer than that still forms a text of its own.
        if (!text.isEmpty() && text.size() + 1 + record.size() > kMaxText) {
            out.append(text);
            text.clear();
        }
        if (!text.isEmpty())
            text.append(';');
        text.append(record);
    }
    if (!text.isEmpty())
        out.append(text);
    return out;
}

QByteArray SimRankingAnswer::plainFrame(QByteArrayView text)
{
    QByteArray payload = SimEncoder::compressZlib(text);
    // The kMaxPayload check leaves room for the two CRC bytes; an empty compression result also
    // gives no frame.
    if (payload.isEmpty() || payload.size() + 2 > kMaxPayload)
        return {};
    const quint16 crc = Crc16(payload);
    // The CRC goes low byte first, and the length written next counts it as part of the payload.
    payload.append(static_cast<char>(crc & 0xFF)).append(static_cast<char>(crc >> 8));
    QByteArray frame;
    frame.append(char(0x12)).append(char(0x11));
    frame.append(static_cast<char>(payload.size() & 0xFF)).append(static_cast<char>(payload.size() >> 8));
    return frame + payload;
}

QByteArray SimRankingAnswer::frame(QByteArrayView text)
{
    const QByteArray plain = plainFrame(text);
    return plain.isEmpty() ? QByteArray() : SimEncoder::scramble(plain);
}

QByteArray SimRankingAnswer::descrambleRequest(QByteArrayView wire)
{
    QByteArray out(wire.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < wire.size(); ++i) {
        // Each byte is XORed first, then the addend is taken off modulo 256.
        const auto b = static_cast<unsigned char>(static_cast<unsigned char>(wire[i]) ^ kRankingTxXorKey);
        out[i] = static_cast<char>(static_cast<unsigned char>(b - kRankingTxAddend));
    }
    return out;
}

} // namespace vxap::sim
