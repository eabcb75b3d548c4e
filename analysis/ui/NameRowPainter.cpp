/*
 * Paints one row of the name list with QPainter, shaping texts anew or through a ShapedTexts
 * cache. paintNameRow fills the shaded background, takes the state letter from the row text's last
 * byte and picks the bar and text colors from it. It then draws either the row text or the name,
 * followed by the price cell and a mini candle. namePriceLeft gives the same left edge of the
 * price cell that paintNameRow uses, so a price update can repaint only the part to its right.
 */
#include "analysis/ui/NameRowPainter.h"

#include "foundation/EditionText.h"
#include "platform/Colors.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace vxap {

namespace {
constexpr std::uint32_t kOddRowBack = 0xE6E6E6;
constexpr std::uint32_t kEvenRowBack = 0xEBEBEB;
constexpr std::uint32_t kRowLine = 0xD2D2D2;
constexpr int kPriceCellWidth = 8; // characters
constexpr int kCandleWidth = 7;
const QColor kButtonFace(240, 240, 240);

bool wideBarLetter(char c)
{
    return c == 'c' || c == 'p' || c == 'b' || c == 's';
}

void paintStateBar(QPainter& p, const QRect& bar, const QColor& color)
{
    // Light at the top, the letter's color through the middle, a shade
    // darker at the bottom: reads as a small raised tab.
    QLinearGradient g(bar.topLeft(), bar.bottomLeft());
    // The top stop lies halfway between the color and white: red (255,0,0) gives (255,127,127).
    const QColor top = QColor((color.red() + 255) / 2, (color.green() + 255) / 2, (color.blue() + 255) / 2);
    g.setColorAt(0, top);
    g.setColorAt(0.35, color);
    g.setColorAt(0.65, color);
    g.setColorAt(1, color.darker(125));
    p.fillRect(bar, g);
}

void paintSquare(QPainter& p, const QRect& row, char letter)
{
    if (letter != 'F' && letter != 'H' && letter != 'D' && letter != 'U')
        return;
    // The square is a third of the row height, kept between 3 and 6 pixels: a 20 pixel row gives
    // 6, a 12 pixel row 4.
    const int side = qMax(3, qMin(6, row.height() / 3));
    const QRect square(row.left() + 1, row.center().y() - side / 2, side, side);
    p.setPen(Qt::white);
    // D and U get a filled square, F and H an outlined one; any other letter has already returned
    // above.
    if (letter == 'D' || letter == 'U')
        p.fillRect(square, Qt::white);
    else
        p.drawRect(square.adjusted(0, 0, -1, -1));
}

// A left-aligned text, vertically centred in rect: shaped anew or from the
// cache.
// The width of a text in a font: from the cache when there is one.
int advance(const QFont& font, const QString& text, ShapedTexts* shaped)
{
    return shaped ? shaped->width(font, text) : QFontMetrics(font).horizontalAdvance(text);
}

void drawLeft(QPainter& p, const QRect& rect, const QString& text, ShapedTexts* shaped)
{
    if (shaped)
        shaped->draw(p, rect, text);
    else
        p.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, text);
}

// The shared price cell with this list's colours: bold, the change or its
// percentage after a separator.
void paintRowPriceCell(QPainter& p, const QRect& cell, const NamePriceRow& prices, const NameRowLook& look,
    const NameListColors& colors, ShapedTexts* shaped)
{
    PriceCellSwitches on;
    on.change = on.separator = on.bold = true;
    // Prices always show bold, with the change and a separator; only the percentage form follows
    // the look.
    on.percent = look.percent;
    PriceCellColors c;
    c.up = colors.priceUp.rgb();
    c.down = colors.priceDown.rgb();
    c.flat = colors.priceFlat.rgb();
    c.limitUpText = colors.limitUpText.rgb();
    c.limitUpBack = colors.limitUpBack.rgb();
    c.limitDownText = colors.limitDownText.rgb();
    c.limitDownBack = colors.limitDownBack.rgb();
    paintPriceCell(p, cell, kPriceCellWidth, priceRecord(prices), on, c, shaped);
}

void paintCandle(QPainter& p, const QRect& row, const NamePriceRow& r, const NameListColors& colors)
{
    // Any zero price, or an open or last outside the low-high range, draws no candle.
    if (r.open == 0 || r.high == 0 || r.low == 0 || r.last == 0)
        return;
    if (!(r.low <= r.open && r.open <= r.high && r.low <= r.last && r.last <= r.high))
        return;
    const QRect box(row.right() - kCandleWidth - 2, row.top() + 2, kCandleWidth, row.height() - 4);
    const double span = r.high - r.low;
    auto y = [&](double price) {
        if (span <= 0)
            return box.center().y();
        // Prices map linearly from the high at the box top to the low at its bottom: high 110, low
        // 100 and a 21 pixel box put 105 ten pixels down.
        return box.top() + int(std::lround((r.high - price) / span * (box.height() - 1)));
    };
    const QColor color = r.last > r.open ? colors.candleUp : r.last < r.open ? colors.candleDown : colors.candleFlat;
    const int cx = box.left() + kCandleWidth / 2;
    p.setPen(color.darker(150));
    p.drawLine(cx, y(r.high), cx, y(r.low));
    const int top = qMin(y(r.open), y(r.last));
    const int bottom = qMax(y(r.open), y(r.last));
    // The body is at least 2 pixels tall, so an open equal to the last still shows.
    const QRect body(box.left(), top, kCandleWidth, qMax(2, bottom - top + 1));
    p.fillRect(body, color);
    // An outline keeps a light (flat) body visible on the light rows.
    p.setPen(QColor(96, 96, 96));
    p.drawRect(body.adjusted(0, 0, -1, -1));
}
} // namespace

StateColors stateColors(char letter)
{
    switch (letter) {
    case 'B':
    case 'C':
        return { Qt::yellow, Qt::red };
    case 'D':
    case 'F':
    case 'b':
    case 'c':
        return { QColor(255, 0, 255), Qt::red };
    case 'H':
    case 'U':
        return { Qt::black, Qt::blue };
    case 'P':
    case 'S':
        return { QColor(0, 255, 255), Qt::blue };
    case 'p':
    case 's':
        return { QColor(0, 255, 0), Qt::blue };
    default:
        return { kButtonFace, Qt::black };
    }
}

PriceRecord priceRecord(const NamePriceRow& prices)
{
    PriceRecord r;
    r.open = prices.open;
    r.high = prices.high;
    r.low = prices.low;
    r.last = prices.last;
    r.previousClose = prices.previousClose;
    r.limitUp = prices.limitUp;
    r.limitDown = prices.limitDown;
    r.decimals = prices.decimals;
    return r;
}

CellTextPainter& ShapedTexts::forFont(const QFont& font)
{
    // Bold texts go to m_bold and all others to m_plain, each set to the requested font before
    // use.
    CellTextPainter& texts = font.bold() ? m_bold : m_plain;
    texts.setFont(font);
    return texts;
}

int ShapedTexts::width(const QFont& font, const QString& text)
{
    return qRound(forFont(font).width(text));
}

void ShapedTexts::draw(QPainter& p, const QRect& rect, const QString& text)
{
    if (text.isEmpty())
        return;
    CellTextPainter& texts = forFont(p.font());
    const qreal width = texts.width(text);
    // The line is centred on its own height, and the clip is set only when the text overflows,
    // with save and restore keeping it off later drawing.
    const qreal top = rect.top() + (rect.height() - texts.lineHeight()) / 2;
    const bool clip = width > rect.width() || texts.lineHeight() > rect.height();
    if (clip) {
        p.save();
        p.setClipRect(rect, Qt::IntersectClip);
    }
    texts.draw(p, rect.left(), top, text);
    if (clip)
        p.restore();
}

int namePriceLeft(const QFont& font, const QRect& rect, const QByteArray& name, ShapedTexts* shaped)
{
    // The margin matches paintNameRow's text margin, one '8' plus 2 pixels, so this edge falls 2
    // pixels after the drawn name.
    const int margin = advance(font, QStringLiteral("8"), shaped) + 2;
    return rect.left() + margin + advance(font, fromWire(name), shaped) + 2;
}

void paintNameRow(QPainter& p, const QRect& rect, int row, const QByteArray& text, const QByteArray& name,
    const NamePriceRow& prices, const NameRowLook& look, const NameListColors& colors, ShapedTexts* shaped)
{
    p.save();
    // Odd rows take kOddRowBack and even rows kEvenRowBack; the bottom pixel line is the
    // separator, which inner below leaves out.
    p.fillRect(rect, colorFromTColor(row % 2 ? kOddRowBack : kEvenRowBack));
    p.setPen(colorFromTColor(kRowLine));
    p.drawLine(rect.bottomLeft(), rect.bottomRight());

    const QFont& font = p.font();
    // An empty text has no state letter: it gets the default colors and no bar.
    const char letter = text.isEmpty() ? ' ' : text.back();
    const StateColors state = stateColors(letter);
    const QRect inner = rect.adjusted(0, 0, 0, -1);
    const int eight = advance(font, QStringLiteral("8"), shaped);
    int barWidth = eight;
    if (look.prices && wideBarLetter(letter))
        barWidth = int(0.7 * advance(font, QStringLiteral("123456789"), shaped));
    if (!text.isEmpty()) {
        paintStateBar(p, QRect(inner.left(), inner.top(), barWidth, inner.height()), state.bar);
        paintSquare(p, inner, letter);
    }

    const int margin = eight + 2;
    p.setPen(state.text);
    if (!look.prices) {
        // Without prices, the row text is drawn without its last byte, the state letter.
        drawLeft(p, inner.adjusted(margin, 0, 0, 0), fromWire(text.left(qMax<qsizetype>(0, text.size() - 1))), shaped);
    } else {
        const QString shownName = fromWire(name);
        drawLeft(p, inner.adjusted(margin, 0, 0, 0), shownName, shaped);
        const int cellLeft = namePriceLeft(font, rect, name, shaped);
        // The cell stops kCandleWidth plus 4 pixels short of the right edge, leaving room for the
        // candle box, and its width never goes below 0.
        const QRect cell(cellLeft, inner.top(), qMax(0, inner.right() - kCandleWidth - 4 - cellLeft), inner.height());
        paintRowPriceCell(p, cell, prices, look, colors, shaped);
        paintCandle(p, inner, prices, colors);
    }

    if (look.selected) {
        // Blinking alternates the frame between its color and a lighter shade; the 2 pixel pen is
        // inset by one so it stays inside the row.
        QPen frame(look.blinkPhase ? colors.selectedFrame.lighter(180) : colors.selectedFrame);
        frame.setWidth(2);
        p.setPen(frame);
        p.setBrush(Qt::NoBrush);
        p.drawRect(inner.adjusted(1, 1, -1, -1));
    }
    p.restore();
}

} // namespace vxap
