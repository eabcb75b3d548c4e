#pragma once
// The Hanyu Pinyin initial of a two-byte character of the edition's code
// page (GBK in the Simplified edition, Big5 in the Traditional edition), for
// searching stock names by the first letters of their readings.

namespace vxap {

// 'A'..'Z', or 0 for a code that is not a Han character of the code page.
char phoneticInitial(unsigned char lead, unsigned char trail, bool simplifiedEdition);

// The code page's symbol range that the search's '*' matches.
bool phoneticSymbol(unsigned char lead, unsigned char trail, bool simplifiedEdition);

} // namespace vxap
