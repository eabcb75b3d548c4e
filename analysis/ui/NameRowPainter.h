#pragma once
// Draws one row of the stock name list: the alternating background, the
// state bar with its square, the row text or the name with its price cell
// and mini candle, and the frame of the selected row.

#include "analysis/core/CellTextPainter.h"
#include "analysis/core/NameListRows.h"
#include "charts/PriceCell.h"

#include <QByteArray>
#include <QColor>
#include <QRect>
#include <QString>

class QPainter;

namespace vxap {

struct NameListColors {
    // The mini candle: shared chart settings, so the window may override them.
    QColor candleUp = QColor(230, 0, 0);
    QColor candleDown = QColor(0, 150, 0);
    QColor candleFlat = QColor(245, 245, 245);
    // The price cell of this list.
    QColor priceUp = Qt::red;
    QColor priceDown = QColor(0, 128, 0);
    QColor priceFlat = Qt::gray;
    QColor limitUpText = Qt::yellow;
    QColor limitUpBack = Qt::red;
    QColor limitDownText = QColor(0, 255, 0);
    QColor limitDownBack = QColor(0, 128, 128);
    QColor selectedFrame = QColor(0, 0, 128);
};

struct NameRowLook {
    bool prices = false; // the list shows prices
    bool percent = false; // PercentChangeDisplay
    bool selected = false;
    bool blinkPhase = false; // alternates the selected frame's shade
};

// The colors a state letter gives the bar and the text.
struct StateColors {
    QColor bar;
    QColor text;
};
StateColors stateColors(char letter);

// The price cell's record of a row's prices.
PriceRecord priceRecord(const NamePriceRow& prices);
// Price and change texts of a row's price cell (empty price: nothing to draw).
inline PriceCellTexts priceCellTexts(const NamePriceRow& prices, int widthChars, bool percent)
{
    return priceCellTexts(priceRecord(prices), widthChars, percent);
}

// The texts of the rows, drawn without shaping them each time (names and
// prices repeat from frame to frame, price texts change all the time).
class ShapedTexts final : public PriceCellText {
public:
    // Draws text left-aligned and centred vertically in rect, in the
    // painter's font and pen, clipped to rect when it is wider.
    void draw(QPainter& painter, const QRect& rect, const QString& text) override;
    // The width text is drawn with in font.
    int width(const QFont& font, const QString& text) override;

private:
    CellTextPainter& forFont(const QFont& font);

    CellTextPainter m_plain;
    CellTextPainter m_bold;
};

// Where the price cell of a row showing prices starts: a price update
// changes nothing left of it.
int namePriceLeft(const QFont& font, const QRect& rect, const QByteArray& name, ShapedTexts* shaped = nullptr);

// row is the row's index (odd rows are the darker shade); text is the full
// row text with its state letter last; name is the record's name. With
// shaped, the texts come from that cache.
void paintNameRow(QPainter& painter, const QRect& rect, int row, const QByteArray& text, const QByteArray& name,
    const NamePriceRow& prices, const NameRowLook& look, const NameListColors& colors, ShapedTexts* shaped = nullptr);

} // namespace vxap
