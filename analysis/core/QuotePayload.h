#pragma once
// The two quote payloads of the board, applied to the rows on screen:
//
// The full page (payload code 5): ';'-separated records of ','-separated
// fields, the code first, then the number of decimals and 31 values in a
// fixed order. A record whose code is not on screen is skipped; a record that
// ends early keeps the values it gave.
//
// The tagged update (payload code 12 after its sub-kind byte): ';'-separated
// records of at most kMaxUpdateRecord bytes, each a list of one-letter tagged
// fields. Prices travel as whole numbers in units of 10^-decimals, most of
// them as the difference from the record's last price.
//
// A changed value starts its item's flash (kQuoteFlashStart). Both parsers
// read only inside the given length, stop at a zero byte, and keep every
// number they store below kMaxQuoteMagnitude so that no payload can make a
// cell text grow without bound.

#include "analysis/core/QuoteRow.h"

#include <QByteArrayView>

#include <span>

namespace vxap {

inline constexpr int kQuoteFlashStart = 100;
inline constexpr int kMaxUpdateRecord = 1023;
inline constexpr int kMaxQuoteDecimals = 9;
inline constexpr double kMaxQuoteMagnitude = 1e15;

// Both return the number of records that found their row. When changed is
// given (one mask per visible row), bit k of changed[i] is set for every
// item k of visible[i] whose value changed; a changed number of decimals
// sets every bit.
int applyQuotePage(std::span<QuoteRow> visible, QByteArrayView payload, std::span<quint64> changed = {});
int applyQuoteUpdate(std::span<QuoteRow> visible, QByteArrayView payload, std::span<quint64> changed = {});

// Item 2 from the last price and the previous close (both above 0, else 0),
// flashing when it changed; true when it changed.
bool recomputeQuoteChange(QuoteRow& row);

// A decimal number read from the start of a text by the wire number rule
// (foundation/WireNumber.h); 0 without digits or out of the quote range.
double quoteDecimalNumber(QByteArrayView text);

} // namespace vxap
