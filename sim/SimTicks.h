#pragma once
// The intraday tick payloads of the simulated service: payload code 4 for a
// window's trend chart and code 9 for the two stocks of its small chart.
// Both are "<code>;<quote>;<m>,<v>;<n>;" followed by the ticks as 20-byte
// records (time, price and average as 4-byte floats, volume, 4 unused
// bytes); code 9 puts "<window>;<half>;" in front and carries a shorter
// quote. m <= 1 marks a live update carrying the newest tick, tick n - 1.

#include <QByteArray>
#include <QList>

#include <array>

namespace vxap::sim {

struct SimTick {
    qint32 time = 0;
    float price = 0;
    float average = 0;
    quint32 volume = 0;
};

// A quote by the client's type numbers 1..35 (index 0 unused). Prices are
// written with the given decimals, volumes as integers; the turnover (k11)
// is written as given, already in the service's units.
struct SimTickQuote {
    qint32 sequence = 0;
    std::array<double, 36> k {};
    int decimals = 2;
    // How many of the full quote's optional fields (k15 onwards) are sent:
    // all 22 by default.
    int optionalFields = 22;
};

// The full quote text (no trailing ';').
QByteArray tickQuoteText(const SimTickQuote& quote);
// The small chart's quote text: up to k11, then k34, k35, k30.
QByteArray smallTickQuoteText(const SimTickQuote& quote);

// The 20-byte wire records of the ticks.
QByteArray tickRecords(const QList<SimTick>& ticks);

// Payload code 4: a full load (m = 2) of all ticks into an array of
// `expected` slots.
QByteArray tickFullPayload(
    const QByteArray& code, const SimTickQuote& quote, int expected, const QList<SimTick>& ticks);
// Payload code 4: a live update (m = 1) carrying tick `n - 1`.
QByteArray tickLivePayload(const QByteArray& code, const SimTickQuote& quote, int expected, int n, const SimTick& tick);
// Payload code 9: a full load of one half of the small chart.
QByteArray smallTickPayload(
    int window, int half, const QByteArray& code, const SimTickQuote& quote, int expected, const QList<SimTick>& ticks);

// Payload code 9: a live update (m = 1) of one half, carrying tick n - 1.
QByteArray smallTickLivePayload(
    int window, int half, const QByteArray& code, const SimTickQuote& quote, int expected, int n, const SimTick& tick);

} // namespace vxap::sim
