// Arbitrary reply texts into the history grid: the first two bytes choose the
// price decimals and the date separator, the rest is split into texts at
// each newline (the values a record leaves behind reset with every text).

#include "RankingFuzzCheck.h"
#include "analysis/core/RankingProtocol.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    vxap::RankingHistoryTable table;
    table.setSimplified(data[0] & 0x80);
    table.begin(data[0] % 10, data[0] % 7, QChar(char16_t(data[1])));
    const QByteArray input(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(size - 2));
    for (const QByteArray& text : input.split('\n')) {
        table.take(text);
        vxap::fuzz::checkRankingTable(table);
    }
    return 0;
}
