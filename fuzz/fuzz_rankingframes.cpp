// Arbitrary bytes as what the ranking connection receives: cut into reads by
// the first input byte and run through the reply frame parser as the session
// does, each inflated text then taken into the history grid.

#include "RankingFuzzCheck.h"
#include "analysis/core/RankingProtocol.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    vxap::RankingFrameParser parser;
    vxap::RankingHistoryTable table;
    table.begin(0, 2, u'/');
    const size_t piece = 1 + data[0] % 128;
    QByteArray text;
    for (size_t at = 1; at < size; at += piece) {
        const char* read = reinterpret_cast<const char*>(data + at);
        const int length = static_cast<int>(std::min(piece, size - at));
        int used = 0;
        while (used < length) {
            const int consumed = parser.feed(read + used, length - used, text);
            if (consumed <= 0 || consumed > length - used)
                __builtin_trap();
            used += consumed;
            if (text.size() > vxap::RankingFrameParser::kMaxText)
                __builtin_trap();
            if (!text.isEmpty()) {
                table.take(text);
                vxap::fuzz::checkRankingTable(table);
            }
        }
    }
    return 0;
}
