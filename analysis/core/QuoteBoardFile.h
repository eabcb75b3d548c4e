#pragma once
// The saved quote board: the version stamp (the double 1.04), the row count
// (32-bit) and the 824-byte rows, all little-endian and not scrambled. A file
// is taken only when its stamp matches and its size is exactly what the
// count says.

#include "analysis/core/QuoteRow.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>
#include <vector>

namespace vxap {

inline constexpr double kQuoteBoardStamp = 1.04;
inline constexpr int kQuoteBoardHeaderSize = 12;
inline constexpr int kQuoteBoardMaxRows = 200000;

QByteArray quoteBoardBytes(const std::vector<QuoteRow>& rows);
// The rows of a board file, or nullopt for a file that is not one. Flash
// counters come back cleared: a replayed board has nothing that just changed.
std::optional<std::vector<QuoteRow>> parseQuoteBoard(QByteArrayView bytes);

} // namespace vxap
