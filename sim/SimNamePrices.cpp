#include "sim/SimNamePrices.h"

#include <QList>

#include <algorithm>

namespace vxap::sim {

namespace {
// FNV-1a over the seed, the kind and the code: a stable number per stock.
quint32 stockHash(quint32 seed, int kind, QByteArrayView subCode)
{
    quint32 h = 2166136261u ^ seed;
    auto mix = [&h](quint8 b) {
        h ^= b;
        h *= 16777619u;
    };
    for (int i = 0; i < 4; ++i)
        mix(quint8(quint32(kind) >> (8 * i)));
    for (char c : subCode)
        mix(quint8(c));
    return h;
}

// A small wave in [-range, range] that moves with the step.
qint64 wave(quint32 h, int step, qint64 range)
{
    const quint32 x = (h >> 8) + quint32(step) * 2654435761u;
    return qint64(x % quint32(2 * range + 1)) - range;
}

bool validSubCode(QByteArrayView s)
{
    return !s.isEmpty() && s.size() <= 15
        && std::all_of(s.begin(), s.end(), [](char c) { return c > ' ' && c < 0x7F && c != ',' && c != ';'; });
}
} // namespace

SimNamePrices::Quote SimNamePrices::quote(int kind, QByteArrayView subCode) const
{
    const quint32 h = stockHash(m_seed, kind, subCode);
    Quote q;
    q.previousClose = 500 + qint64(h % 20000); // 5.00 .. 204.99
    const qint64 tenth = std::max<qint64>(1, q.previousClose / 10);
    q.limitUp = q.previousClose + tenth;
    q.limitDown = q.previousClose - tenth;
    q.open = q.previousClose + wave(h, 0, tenth / 3);
    q.last = std::clamp(q.open + wave(h ^ 0x5bd1e995u, m_step, tenth / 2), q.limitDown, q.limitUp);
    q.high = std::min(q.limitUp, std::max(q.open, q.last) + qint64(h % 7));
    q.low = std::max(q.limitDown, std::min(q.open, q.last) - qint64((h >> 4) % 7));
    return q;
}

QByteArray SimNamePrices::answer(QByteArrayView body)
{
    QByteArray reply(1, kReplyKind);
    const QList<QByteArray> entries = body.toByteArray().split(';');
    int records = 0;
    // The first entry is the window number.
    for (qsizetype i = 1; i < entries.size() && records < kMaxRecords; ++i) {
        const QList<QByteArray> fields = entries.at(i).split(',');
        bool ok = false;
        const int kind = fields.value(0).toInt(&ok);
        if (fields.size() != 2 || !ok || kind <= 0 || kind > 0xFFFF || !validSubCode(fields.at(1)))
            continue;
        Quote q = quote(kind, fields.at(1));
        int decimals = kDecimals;
        if (const SimQuote* board = m_source ? m_source(kind, fields.at(1)) : nullptr) {
            q = Quote { board->previousClose, board->open, board->high, board->low, board->last, board->limitUp,
                board->limitDown };
            decimals = board->decimals;
        }
        // Everything but the last price travels as its difference from it.
        auto diff = [&q](qint64 price) { return QByteArray::number(q.last - price); };
        reply += "E" + QByteArray::number(kind) + ",A" + fields.at(1) + ",B" + QByteArray::number(decimals) + ",N"
            + QByteArray::number(q.last) + ",O" + diff(q.open) + ",H" + diff(q.high) + ",L" + diff(q.low) + ",R"
            + diff(q.previousClose) + ",U" + diff(q.limitUp) + ",D" + diff(q.limitDown) + ';';
        ++records;
    }
    ++m_step;
    return records > 0 ? reply : QByteArray();
}

} // namespace vxap::sim
