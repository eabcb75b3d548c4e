#pragma once
// The rows of the transaction chart's two lists, drawn by the list widgets
// from their paint events: the trade list's titles and trades in eight
// parts spread across the row, and the decision list's summary and signal
// rows.

#include "charts/C_TRANSACTION_LIST.h"
#include "charts/NamedColors.h"

#include <QByteArrayView>
#include <QColor>
#include <QFont>
#include <QRect>
#include <QStringList>

#include <array>

class QPainter;

namespace vxap {

namespace transactionlist {
constexpr QRgb kBack = namedcolor::kBlack;
constexpr QRgb kSelectedBack = namedcolor::kNavy;
} // namespace transactionlist

// The eight titles of the trade list, in the edition's characters.
QStringList tradeListTitles(bool simplified);

// Where the eight parts of a row go: the titles' widths spread across rect
// with equal gaps; the rows put each value under its title.
std::array<QRect, TransactionRecord::kColumns> tradeListParts(const QRect& rect, bool simplified, const QFont& font);

void paintTradeHeader(QPainter& painter, const QRect& rect, bool simplified, const QFont& font);
// Trade `index` of the chart in the painter's font: nothing but the
// background for a trade not loaded.
void paintTradeRow(QPainter& painter, const QRect& rect, const C_TRANSACTION_LIST& chart, int index, bool selected);
// A decision list row; text in the code page of the edition in force.
// Fixed rows are white and centred; others red with a "+", lime with a
// "-", gray otherwise.
void paintDecisionRow(QPainter& painter, const QRect& rect, QByteArrayView text, bool fixed, bool selected);

} // namespace vxap
