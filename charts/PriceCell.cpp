/*
 * Builds and paints a price cell. priceCellTexts formats the price and its signed change,
 * priceCellLook picks the text colour and any limit background, and paintPriceCell lays these out
 * left to right, followed by the volume and the cumulative volume in yellow. Measuring and drawing
 * go through a PriceCellText, or a plain local one when the caller passes none.
 */
#include "charts/PriceCell.h"

#include "charts/NamedColors.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace vxap {

namespace {

using namespace namedcolor;

// Measured and drawn by the painter itself.
class PlainText final : public PriceCellText {
public:
    int width(const QFont& font, const QString& text) override { return QFontMetrics(font).horizontalAdvance(text); }
    void draw(QPainter& painter, const QRect& rect, const QString& text) override
    {
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, text);
    }
};

QString volumeText(double v)
{
    return QString::asprintf("%.0f", v);
}

} // namespace

PriceCellTexts priceCellTexts(const PriceRecord& prices, int widthChars, bool percent)
{
    PriceCellTexts texts;
    // !(last > 0) also rejects NaN; an empty price text makes paintPriceCell draw nothing.
    if (!(prices.last > 0))
        return texts;
    const int decimals = qBound(0, prices.decimals, 9);
    texts.price = QString::number(prices.last, 'f', decimals);
    // rightJustified pads on the left and does not cut a longer text: "12.5" at width 6 becomes "
    // 12.5".
    if (widthChars >= 1)
        texts.price = texts.price.rightJustified(widthChars, QLatin1Char(' '));
    const double change = prices.last - prices.previousClose;
    // An unchanged price gets no arrow and no change text.
    if (change == 0)
        return texts;
    texts.change = change > 0 ? QStringLiteral("▲") : QStringLiteral("▼");
    // A percentage needs a positive previous close; otherwise the absolute change is shown, with 2
    // decimals when a percentage was asked for. For example, last 105 against 100 gives "▲5.00%".
    if (percent && prices.previousClose > 0)
        texts.change += QString::number(std::fabs(change * 100 / prices.previousClose), 'f', 2) + QLatin1Char('%');
    else
        texts.change += QString::number(std::fabs(change), 'f', percent ? 2 : decimals);
    return texts;
}

PriceCellLook priceCellLook(const PriceRecord& prices, const PriceCellColors& colors)
{
    PriceCellLook look;
    look.text = prices.last > prices.previousClose ? colors.up
        : prices.last < prices.previousClose       ? colors.down
                                                   : colors.flat;
    // At or beyond a limit, the limit colours replace the up, down or flat colour and add a
    // background.
    if (prices.limitUp > 0 && prices.limitDown > 0) {
        if (prices.last >= prices.limitUp) {
            look = { colors.limitUpText, colors.limitUpBack, true };
        } else if (prices.last <= prices.limitDown) {
            look = { colors.limitDownText, colors.limitDownBack, true };
        }
    }
    return look;
}

int paintPriceCell(QPainter& p, const QRect& rect, int widthChars, const PriceRecord& prices,
    const PriceCellSwitches& switches, const PriceCellColors& colors, PriceCellText* texts)
{
    const PriceCellTexts cell = priceCellTexts(prices, widthChars, switches.percent);
    if (cell.price.isEmpty())
        return rect.left();
    PlainText plain;
    // `plain` lives on the stack, so `out` refers to it only during this call.
    PriceCellText& out = texts ? *texts : plain;
    p.save();
    QFont font = p.font();
    if (switches.bold) {
        font.setBold(true);
        p.setFont(font);
    }
    const PriceCellLook look = priceCellLook(prices, colors);
    // Each text's box is exactly as wide as its measured text, and the returned x is where the
    // next text starts.
    auto text = [&](int x, const QString& s, QRgb color, bool back) {
        const int w = out.width(font, s);
        const QRect box(x, rect.top(), w, rect.height());
        if (back)
            p.fillRect(box, QColor(look.back));
        p.setPen(QColor(color));
        out.draw(p, box, s);
        return x + w;
    };

    int x = text(rect.left(), cell.price, look.text, look.hasBack);
    if (switches.change && switches.separator) {
        // The 3-pixel silver, grey, silver bar is drawn whenever the change is switched on, even
        // when the change text is empty.
        const QRgb bar[] = { kSilver, kGray, kSilver };
        for (int i = 0; i < 3; ++i)
            p.fillRect(QRect(x + i, rect.top(), 1, rect.height()), QColor(bar[i]));
        x += 3;
    }
    if (switches.change && !cell.change.isEmpty())
        x = text(x, cell.change, look.text, look.hasBack);
    // Each volume is set one space's width after the previous text and printed with no decimals.
    const int blank = out.width(font, QStringLiteral(" "));
    if (switches.volume)
        x = text(x + blank, volumeText(prices.volume), kYellow, false);
    if (switches.cumulative)
        x = text(x + blank, volumeText(prices.cumulative), kYellow, false);
    p.restore();
    return x;
}

} // namespace vxap
