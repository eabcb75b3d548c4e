#pragma once
// How the quote board shows its items: the kind of each item, the titles of
// both editions, and the text of one cell. Texts are bytes of the edition's
// code page (Big5 or GBK); a cell's text is right-aligned with blanks to the
// byte length of its item's title, which is its width in character cells.

#include "analysis/core/QuoteRow.h"

#include <QByteArray>

namespace vxap {

enum class QuoteFormatKind {
    Blank, // no such item: an order entry past the last item
    Text, // name and sub-code
    Price, // fixed-point with the row's decimals
    Change, // mark and absolute change or percent
    Volume, // whole number (items 4 and 11 compact when switched)
};

QuoteFormatKind quoteItemFormat(int item);
bool isQuotePriceItem(int item);
// The items drawn in yellow.
bool isQuoteVolumeColorItem(int item);

// The title of an item in the edition's code page; four blanks for an item
// that does not exist.
QByteArray quoteTitle(int item, bool simplifiedEdition);

// The number of decimals a row's prices are shown with, kept to 0..9 so a
// damaged file or payload cannot ask for absurd texts.
int quoteDecimals(const QuoteRow& row);

// The cell text of item for row, right-aligned to width bytes.
QByteArray formatQuoteCell(const QuoteRow& row, int item, int width, bool percentChange, bool simplifiedEdition);

// Whether a formatted cell shows anything: not when it is blank, nor, for
// items other than texts and volumes, when its number is 0 (for the change,
// the number after its two-byte mark).
bool quoteCellShowsText(int item, const QByteArray& text);

} // namespace vxap
