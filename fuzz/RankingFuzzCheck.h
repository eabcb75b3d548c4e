#pragma once
// What must hold of the history grid after any reply text: every row as wide
// as the titles, the fixed columns there, the win rate a percentage.

#include "analysis/core/RankingProtocol.h"

namespace vxap::fuzz {

inline void checkRankingTable(const RankingHistoryTable& table)
{
    const QList<QStringList>& cells = table.cells();
    if (cells.size() < 2 || cells[0].size() < 3)
        __builtin_trap();
    for (const QStringList& row : cells) {
        if (row.size() != cells[0].size())
            __builtin_trap();
    }
    if (table.winRate() < 0 || table.winRate() > 100)
        __builtin_trap();
    for (int row = 0; row <= cells.size(); ++row)
        table.strategyAt(row);
}

} // namespace vxap::fuzz
