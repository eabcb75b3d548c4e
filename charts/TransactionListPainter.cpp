/*
 * Paints the transaction chart's trade-list header, trade rows and decision rows with a QPainter.
 * tradeListTitles gives the eight column titles, converted whole to simplified characters on
 * request, and tradeListParts measures those titles in a font to place each column, so header and
 * rows line up only when both are laid out with the same font and edition. Each painting function
 * saves the painter, fills the row background (the selected colour or the plain one) and restores
 * the painter before returning, so the caller's pen, brush and font come back unchanged.
 */
#include "charts/TransactionListPainter.h"

#include "charts/NamedColors.h"
#include "charts/PriceCell.h"
#include "foundation/ChineseConvert.h"
#include "foundation/EditionText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

namespace vxap {

namespace {

using namespace namedcolor;

// The prices are right-aligned to their titles' widths in the code page.
constexpr int kPriceWidth = 9;
// Passed to paintPriceCell as the cell width for bid and ask, narrower than the width used for the
// trade price.
constexpr int kBidAskWidth = 6;

// Left-aligned and vertically centred in r; TextDontClip lets text wider than its part spill past
// the part's right edge instead of being cut.
void drawLeft(QPainter& p, const QRect& r, const QString& text, QRgb color)
{
    p.setPen(QColor(color));
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, text);
}

} // namespace

QStringList tradeListTitles(bool simplified)
{
    // The leading blanks belong to the titles: tradeListParts measures the titles as written, so
    // the padding widens each column and, with left alignment, sets where its values start.
    QStringList titles { QStringLiteral("  時間  "), QStringLiteral(" BS "), QStringLiteral("   逐筆價"),
        QStringLiteral("  漲/跌"), QStringLiteral("  買價"), QStringLiteral("  賣價"), QStringLiteral("  單量"),
        QStringLiteral("    累計量") };
    if (simplified) {
        for (QString& t : titles)
            t = toSimplified(t);
    }
    return titles;
}

std::array<QRect, TransactionRecord::kColumns> tradeListParts(const QRect& rect, bool simplified, const QFont& font)
{
    const QFontMetrics fm(font);
    const QStringList titles = tradeListTitles(simplified);
    std::array<int, TransactionRecord::kColumns> widths {};
    int total = 0;
    for (int i = 0; i < TransactionRecord::kColumns; ++i) {
        widths[std::size_t(i)] = fm.horizontalAdvance(titles[i]);
        total += widths[std::size_t(i)];
    }
    // The width the titles leave over is shared into kColumns + 1 equal gaps, one before each
    // column and one after the last. Example: a 500-pixel rect with titles totalling 410 pixels
    // gives (500 - 410) / 9 = 10 pixels per gap; titles wider than the rect give a gap of 0 and
    // the columns run past its right edge.
    const int gap = std::max(0, (rect.width() - total) / (TransactionRecord::kColumns + 1));
    std::array<QRect, TransactionRecord::kColumns> parts;
    int x = rect.left() + gap;
    for (int i = 0; i < TransactionRecord::kColumns; ++i) {
        // Each part spans the row's full height and exactly its title's width, so values drawn
        // into it line up under their titles.
        parts[std::size_t(i)] = QRect(x, rect.top(), widths[std::size_t(i)], rect.height());
        x += widths[std::size_t(i)] + gap;
    }
    return parts;
}

void paintTradeHeader(QPainter& p, const QRect& rect, bool simplified, const QFont& font)
{
    p.save();
    p.setFont(font);
    p.fillRect(rect, QColor(transactionlist::kBack));
    const QStringList titles = tradeListTitles(simplified);
    // Laid out in the font passed in, the same one the titles are drawn in; rows are laid out in
    // the painter's current font instead.
    const auto parts = tradeListParts(rect, simplified, font);
    for (int i = 0; i < TransactionRecord::kColumns; ++i)
        drawLeft(p, parts[std::size_t(i)], titles[i], kWhite);
    p.restore();
}

void paintTradeRow(QPainter& p, const QRect& rect, const C_TRANSACTION_LIST& chart, int index, bool selected)
{
    p.save();
    p.fillRect(rect, QColor(selected ? transactionlist::kSelectedBack : transactionlist::kBack));
    // An index outside the chart's capacity, or a record whose time is 0, leaves only the
    // background, so the rows past the last trade still show the list colour.
    if (index < 0 || index >= chart.capacity() || !chart.records()[std::size_t(index)].loaded()) {
        p.restore();
        return;
    }
    const TransactionRecord& r = chart.records()[std::size_t(index)];
    const bool simplified = chart.simplifiedEdition();
    // The painter's current font: the header must be painted in the same font for the values to
    // sit under their titles.
    const auto parts = tradeListParts(rect, simplified, p.font());
    auto part = [&](TransactionRecord::Column c) { return parts[std::size_t(c)]; };
    // The row texts were formatted when the trade was loaded and are read here as Latin-1 bytes;
    // only the signal column goes through the edition's code page.
    auto text = [&](TransactionRecord::Column c) { return QString::fromLatin1(r.text(c)); };

    drawLeft(p, part(TransactionRecord::TimeColumn), text(TransactionRecord::TimeColumn), kWhite);
    drawLeft(p, part(TransactionRecord::SignalColumn),
        fromCodePage(r.text(TransactionRecord::SignalColumn), simplified), kWhite);

    // Price, bid and ask against the day's reference price.
    PriceRecord price;
    // One PriceRecord serves all three cells: the reference, limits and decimals stay fixed and
    // only last changes per cell, so paintPriceCell judges price, bid and ask against the same
    // reference and limits.
    price.previousClose = chart.referencePrice();
    price.limitUp = chart.limitUp();
    price.limitDown = chart.limitDown();
    price.decimals = chart.decimals();
    const struct {
        TransactionRecord::Column column;
        double value;
        int width;
    } cells[] = { { TransactionRecord::PriceColumn, r.price, kPriceWidth },
        { TransactionRecord::BidColumn, r.bid, kBidAskWidth }, { TransactionRecord::AskColumn, r.ask, kBidAskWidth } };
    for (const auto& cell : cells) {
        price.last = cell.value;
        paintPriceCell(p, part(cell.column), cell.width, price, {}, {});
    }

    // The change: a triangle the size of an "A", then the change.
    if (r.change != 0) {
        // Red for a rise, lime for a fall; a zero change draws neither triangle nor text.
        const QRgb color = r.change > 0 ? kRed : kLime;
        const QFontMetrics fm(p.font());
        const QRect a = fm.boundingRect(QLatin1Char('A'));
        const QRect box = part(TransactionRecord::ChangeColumn);
        // The triangle is one 'A' wide and as tall as the 'A' bounding box, at least 3 by 3
        // pixels, and is centred vertically in the change part.
        const int w = std::max(3, fm.horizontalAdvance(QLatin1Char('A')));
        const int h = std::max(3, a.height());
        const int top = box.top() + (box.height() - h) / 2;
        const int left = box.left();
        // Rise: apex at the top middle, base along the bottom; fall: the reverse. Example: w = 8,
        // h = 10, left = 100, top = 20 gives apex (104, 20) and base (107, 29) to (100, 29).
        const QPolygon triangle = r.change > 0
            ? QPolygon({ QPoint(left + w / 2, top), QPoint(left + w - 1, top + h - 1), QPoint(left, top + h - 1) })
            : QPolygon({ QPoint(left, top), QPoint(left + w - 1, top), QPoint(left + w / 2, top + h - 1) });
        p.setPen(QColor(color));
        p.setBrush(QColor(color));
        p.drawPolygon(triangle);
        p.setBrush(Qt::NoBrush);
        // The change text starts one pixel to the right of the triangle.
        drawLeft(p, box.adjusted(w + 1, 0, 0, 0), text(TransactionRecord::ChangeColumn), color);
    }

    // The volume is red on the buyer side, lime on the seller side, and white for no side or any
    // other value.
    const QRgb volumeColor = r.side == TransactionRecord::BuyerSide ? kRed
        : r.side == TransactionRecord::SellerSide                   ? kLime
                                                                    : kWhite;
    drawLeft(p, part(TransactionRecord::VolumeColumn), text(TransactionRecord::VolumeColumn), volumeColor);
    drawLeft(p, part(TransactionRecord::CumulativeColumn), text(TransactionRecord::CumulativeColumn), kWhite);
    p.restore();
}

void paintDecisionRow(QPainter& p, const QRect& rect, QByteArrayView text, bool fixed, bool selected)
{
    p.save();
    p.fillRect(rect, QColor(selected ? transactionlist::kSelectedBack : transactionlist::kBack));
    // Decoded before drawing, while the colour test below looks at the raw bytes.
    const QString shown = fromWire(text.toByteArray());
    if (fixed) {
        p.setPen(QColor(kWhite));
        p.drawText(rect, Qt::AlignCenter, shown);
    } else {
        // The sign test looks anywhere in the text and '+' is tested first, so a text containing
        // both signs is red.
        const QRgb color = text.contains('+') ? kRed : text.contains('-') ? kLime : kGray;
        // Non-fixed rows are left-aligned with a 2-pixel inset.
        drawLeft(p, rect.adjusted(2, 0, 0, 0), shown, color);
    }
    p.restore();
}

} // namespace vxap
