/*
 * Maps a two-byte code to its Pinyin initial through a row-per-lead-byte table, GBK or Big5 by
 * edition, where '.' marks no initial. phoneticSymbol is a plain range test on the combined code.
 */
#include "foundation/PhoneticInitials.h"

namespace vxap {

namespace {

#include "foundation/PhoneticTable.inc"

constexpr int kFirstLead = 0x81;
constexpr int kFirstTrail = 0x40;
static_assert(sizeof kGbkInitials == sizeof kBig5Initials);
// Rows cover lead bytes 0x81 to 0xFE; the extra byte is the literal's terminating zero.
static_assert(sizeof kGbkInitials == (0xFF - kFirstLead) * kInitialsRow + 1);

} // namespace

char phoneticInitial(unsigned char lead, unsigned char trail, bool simplifiedEdition)
{
    if (lead < kFirstLead || lead == 0xFF || trail < kFirstTrail)
        return 0;
    const char* table = simplifiedEdition ? kGbkInitials : kBig5Initials;
    // Lead 0x82, trail 0x41 reads index kInitialsRow + 1.
    const char c = table[(lead - kFirstLead) * kInitialsRow + (trail - kFirstTrail)];
    return c == '.' ? 0 : c;
}

bool phoneticSymbol(unsigned char lead, unsigned char trail, bool simplifiedEdition)
{
    const int code = lead << 8 | trail;
    return simplifiedEdition ? code >= 0x8080 && code <= 0xB0A0 : code >= 0xA140 && code <= 0xA3E1;
}

} // namespace vxap
