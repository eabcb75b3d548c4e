/*
 * Keeps an overlay of animated buy/sell glyphs, a cursor column, a price line and its price label
 * on the chart image without repainting the chart beneath. After each drawing pass, frameRedrawn
 * copies the price area into m_clean. Every later change copies the pixels under the old pieces
 * back from that copy and then draws the new ones. refresh, gated by due/untilDue, steps the glyph
 * animation, and liftOverlay takes everything off. The sub-pane cursor is XORed so that drawing it
 * again erases it, and each changed rectangle is collected as damage for takeDamage to hand out.
 */
#include "charts/DayChartAnimator.h"

#include "charts/ChartGlyphs.h"
#include "charts/DirectFill.h"

#include <QPainter>

#include <algorithm>

namespace vxap {

namespace {

const QColor kSilver(192, 192, 192);

// XORs the color into every pixel of r (clipped to the image): done twice,
// the pixels are as before.
void xorRect(QImage& image, QRect r, QRgb color)
{
    r &= image.rect();
    if (r.isEmpty())
        return;
    // Other depths have no 32-bit words to flip directly, so a painter does the XOR.
    if (image.depth() != 32) {
        QPainter p(&image);
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.fillRect(r, QColor(color));
        return;
    }
    const quint32 bits = color & 0x00FFFFFFu; // the alpha byte stays
    for (int y = r.top(); y <= r.bottom(); ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = r.left(); x <= r.right(); ++x)
            row[x] ^= bits;
    }
}

} // namespace

// Two pieces match when they would leave the same pixels; for the cursor and price lines that
// means the kind and glyph, which holds the column or row.
bool DayChartAnimator::Piece::sameAs(const Piece& o) const
{
    if (kind != o.kind || glyph != o.glyph)
        return false;
    switch (kind) {
    case Glyph:
        return moved == o.moved && place == o.place;
    case PriceLabel:
        return text == o.text && at == o.at;
    default:
        return true;
    }
}

void DayChartAnimator::passDrawn()
{
    // Takes the sub-pane cursor off and forgets its column, so frameRedrawn will not draw it again
    // until moveCursor gives a new one.
    if (m_cursorShown)
        xorSubPaneCursor();
    m_cursorX = -1;
}

QRect DayChartAnimator::priceArea() const
{
    if (!m_s.target || !m_s.in.info)
        return {};
    const K_CHAR_FRAME_INFO& info = m_s.info();
    // Empty when the frame lies outside the target; an empty area makes frameRedrawn drop the
    // overlay.
    return QRect(0, info.priceAreaTop, info.chartWidth, info.priceAreaHeight) & m_s.target->rect();
}

void DayChartAnimator::forget()
{
    m_clean = QImage();
    m_area = QRect();
    m_drawn.clear();
    m_lifted = false;
    m_animated = false;
    m_cursorShown = false;
    m_cursorX = -1;
}

void DayChartAnimator::xorSubPaneCursor()
{
    // Drawn: at the rows of the present layout; removed: at those it was
    // drawn at.
    if (!m_cursorShown) {
        const K_CHAR_FRAME_INFO& info = m_s.info();
        if (m_cursorX < 0 || info.subPaneUnits <= 0)
            return;
        m_cursorTop = info.subPaneTop;
        // Example: top 400, three units of 50 rows and an image 480 high give min(480, 550) - 1 =
        // 479, so the cursor stops at the last image row.
        m_cursorBottom = std::min(info.imageHeight, m_cursorTop + info.subPaneUnits * info.subPaneUnitHeight) - 1;
        if (m_cursorBottom < m_cursorTop)
            return;
    }
    xorColumn(*m_s.target, m_cursorX, m_cursorTop, m_cursorBottom, kSilver.rgb());
    m_cursorShown = !m_cursorShown;
    // The damage covers the rows just toggled, whether the cursor went on or off.
    addDamage(QRect(m_cursorX, m_cursorTop, 1, m_cursorBottom - m_cursorTop + 1));
}

void DayChartAnimator::moveCursor(int x)
{
    if (m_cursorShown)
        xorSubPaneCursor();
    m_cursorX = x;
    // While the overlay is lifted only the column is recorded; frameRedrawn draws it after the
    // next pass.
    if (!m_lifted && m_s.target)
        xorSubPaneCursor();
}

void DayChartAnimator::restoreDrawn()
{
    for (const Piece& p : m_drawn) {
        const QRect r = p.at & m_area;
        if (!r.isEmpty())
            copyPixels(m_clean, r.translated(-m_area.topLeft()), *m_s.target, r.topLeft());
    }
}

void DayChartAnimator::liftOverlay()
{
    if (!m_s.target || m_lifted)
        return;
    if (ready())
        restoreDrawn();
    if (m_cursorShown)
        xorSubPaneCursor();
    // Marked lifted so the next replaceWith or frameRedrawn does not restore the same pixels
    // again.
    m_lifted = true;
}

void DayChartAnimator::frameRedrawn(const QRect& area)
{
    if (!m_s.target || m_s.target->isNull() || !m_s.in.info)
        return;
    const QRect price = priceArea();
    if (price.isEmpty()) {
        forget();
        return;
    }
    if (price != m_area || m_clean.format() != m_s.target->format()) {
        // Another layout: the pass drew the whole price area, nothing of the
        // old overlay is left on it.
        m_clean = QImage(price.size(), m_s.target->format());
        m_area = price;
        m_drawn.clear();
        copyPixels(*m_s.target, m_area, m_clean, QPoint(0, 0));
    } else {
        // Only the part the pass drew is copied in; the rest of m_clean stays as it was, since the
        // target there may still carry overlay pieces.
        const QRect fresh = area & m_area;
        if (!fresh.isEmpty())
            copyPixels(*m_s.target, fresh, m_clean, fresh.topLeft() - m_area.topLeft());
        // Without a lift the old pieces are still on the target outside the
        // area: the clean copy has the frame under them.
        if (!m_lifted)
            restoreDrawn();
    }
    // With the old pieces gone, lifted makes replaceWith draw the plan in full; advance is false
    // so a redraw never steps the animation.
    m_lifted = true;
    replaceWith(plan(m_mouseY, false));
    if (m_cursorX >= 0 && !m_cursorShown)
        xorSubPaneCursor();
}

bool DayChartAnimator::due(qint64 t)
{
    // Due at most once per kPeriodMs; a clock that went backwards counts as due, so the animation
    // cannot stall until time catches up.
    if (m_ran && t - m_last < kPeriodMs && t >= m_last)
        return false;
    m_ran = true;
    m_last = t;
    return true;
}

qint64 DayChartAnimator::untilDue(qint64 t) const
{
    if (!m_ran || t < m_last)
        return 0;
    // Example: a last run at 1000 and t at 1030 leave 1000 + kPeriodMs - 1030 to wait, never below
    // 0.
    return std::max<qint64>(0, m_last + kPeriodMs - t);
}

int DayChartAnimator::cursorColumn() const
{
    const BarGeometry* g = m_s.drawnGeometry(m_s.view().selectedBar);
    // -1 when the selected bar has no drawn geometry.
    return g ? px(g->centre) : -1;
}

int DayChartAnimator::priceLineRow(int mouseY) const
{
    const K_CHAR_FRAME_INFO& info = m_s.info();
    // The row is the mouse row itself; above the price area, or with the switch off, there is no
    // line.
    return info.switches.priceLine && mouseY >= info.priceAreaTop ? mouseY : -1;
}

std::vector<DayChartAnimator::Piece> DayChartAnimator::plan(int mouseY, bool advance)
{
    std::vector<Piece> pieces;
    const K_CHAR_FRAME_INFO& info = m_s.info();
    const KChartSwitches& sw = info.switches;
    if (sw.headFundusMarks || sw.buySellMarks) {
        const std::span<DayBar> bars = m_s.bars();
        // The bars as the last pass drew them: those put in front since have
        // no place in the picture.
        const int shift = m_s.view().insertedInFront;
        // Example: two bars put in front since the pass (shift 2) with 100 drawn slots map bars
        // 2..101 to slots 0..99, and the loop ends at the smaller of that and the bar count.
        const int end = std::min(m_s.count(), shift + int(std::min(m_s.geometry.size(), m_s.marks.size())));
        for (int i = std::max(m_s.first(), shift); i < end; ++i) {
            const char mark = m_s.marks[std::size_t(i - shift)];
            if (mark != 's' && mark != 'b' && mark != 'U' && mark != 'D')
                continue;
            const BarGeometry& g = m_s.geometry[std::size_t(i - shift)];
            // A bar sharing its column, or one the pass left without a slot (left and right both
            // 0), gets no glyph.
            if (g.shared || (g.left == 0 && g.right == 0))
                continue;
            DayBar& b = bars[std::size_t(i)];
            // A strong code of 'p' or 'a' makes the pointer bold and shows it even when only
            // buySellMarks is on; rings need headFundusMarks.
            const bool strong = b.strongCode() == 'p' || b.strongCode() == 'a';
            int kind = -1;
            if (mark == 's' && (sw.headFundusMarks || strong))
                kind = strong ? BoldSellPointer : SellPointer;
            else if (mark == 'b' && (sw.headFundusMarks || strong))
                kind = strong ? BoldBuyPointer : BuyPointer;
            else if (mark == 'U' && sw.headFundusMarks)
                kind = SellRing;
            else if (mark == 'D' && sw.headFundusMarks)
                kind = BuyRing;
            if (kind < 0)
                continue;
            int counter = b.animationCounter();
            if (advance) {
                // Counts down through 15: from 3 the counter goes 2, 1, 0, 15, 14, and so on, so
                // the offset goes 2, 1, 0 and then stays 2 for fourteen steps before 1 and 0 come
                // round again.
                counter = (counter + 15) % 16;
                b.setAnimationCounter(counter);
            }
            Piece p;
            p.kind = Piece::Glyph;
            p.glyph = kind;
            p.moved = std::clamp(counter, 0, 2); // the glyph's offset: all a counter changes in it
            p.place = { g.centre, g.yHigh, g.yLow, g.step };
            pieces.push_back(p);
        }
    }
    if (const int x = cursorColumn(); x >= 0) {
        Piece p;
        p.kind = Piece::CursorLine;
        p.glyph = x;
        pieces.push_back(p);
    }
    if (const int y = priceLineRow(mouseY); y >= 0) {
        Piece line;
        line.kind = Piece::PriceLine;
        line.glyph = y;
        pieces.push_back(line);
        // Example: priceAtTop 100, area top 20, 0.1 per pixel and mouse row 70 give 100 - 50 × 0.1
        // = 95.
        const double price = info.priceAtTop - (y - info.priceAreaTop) * info.pricePerPixel;
        Piece label;
        label.kind = Piece::PriceLabel;
        // Exchange codes outside the Simplified edition show the price rounded down to its tick
        // with two decimals; others use the scene's own price text.
        if (!m_s.simplified && m_s.stock.numericCode)
            label.text = QString::asprintf("%.2f", RoundToTick(price, m_s.stock.warrantLike, false));
        else
            label.text = m_s.priceText(price);
        const int slot = DayChartScene::MainText;
        // The label starts one row under the line and is four pixels wider than its text.
        label.at = QRect(0, y + 1, m_s.texts.width(slot, label.text) + 4, m_s.texts.height(slot));
        // Above the line where it would reach into the volume pane.
        if (label.at.bottom() >= info.priceAreaTop + info.priceAreaHeight - info.volumePaneHeight)
            label.at.moveBottom(y - 1);
        pieces.push_back(label);
    }
    return pieces;
}

const QImage& DayChartAnimator::label(const QString& text, QSize size)
{
    // The label image is rebuilt only when its text, size or pixel format changes; otherwise the
    // cached one is reused.
    if (text != m_labelText || m_label.size() != size || m_label.format() != m_s.target->format()) {
        m_labelText = text;
        m_label = QImage(size, m_s.target->format());
        m_label.fill(Qt::yellow);
        QPainter p(&m_label);
        p.setPen(Qt::black);
        const int slot = DayChartScene::MainText;
        m_s.texts.draw(p, slot, 2, m_s.texts.ascent(slot), text);
    }
    return m_label;
}

void DayChartAnimator::draw(std::vector<Piece>& pieces)
{
    QImage& target = *m_s.target;
    QPainter fallback; // only for a target that is not 32-bit
    if (target.depth() != 32)
        fallback.begin(&target);
    DirectFill fill(&target, m_area, &fallback);
    const QRgb silver = kSilver.rgb();
    for (Piece& p : pieces) {
        if (p.kind != Piece::Glyph && fallback.isActive())
            fallback.end(); // the glyphs come first; the rest have painters of their own
        switch (p.kind) {
        case Piece::Glyph: {
            QRect covered;
            // The bounds DirectFill tracks while drawing become the piece's rectangle, so
            // restoreDrawn later copies back exactly what the glyph covered.
            fill.trackBounds(&covered);
            drawGlyph(fill, p.glyph, GlyphPlace { p.place[0], p.place[1], p.place[2], p.place[3] },
                m_s.palette.buyArrow, m_s.palette.sellArrow, p.moved);
            fill.trackBounds(nullptr);
            p.at = covered;
            break;
        }
        case Piece::CursorLine:
            // Lines are clipped to the price area, so a column or row outside it becomes an empty
            // rect and draws nothing.
            p.at = QRect(p.glyph, m_area.top(), 1, m_area.height()) & m_area;
            xorRect(target, p.at, silver);
            break;
        case Piece::PriceLine:
            p.at = QRect(m_area.left(), p.glyph, m_area.width(), 1) & m_area;
            xorRect(target, p.at, silver);
            break;
        case Piece::PriceLabel: {
            const QRect shown = p.at & m_area;
            if (!shown.isEmpty())
                copyPixels(label(p.text, p.at.size()), shown.translated(-p.at.topLeft()), target, shown.topLeft());
            break;
        }
        }
    }
}

void DayChartAnimator::replaceWith(std::vector<Piece>&& next)
{
    // Set even when nothing is redrawn, since wantsRefresh keeps asking for refreshes while glyphs
    // are shown.
    m_animated = std::any_of(next.begin(), next.end(), [](const Piece& p) { return p.kind == Piece::Glyph; });
    // Pieces on the target that match the plan one for one need no work; after a lift they are
    // gone and must be drawn again.
    const bool same = !m_lifted && next.size() == m_drawn.size()
        && std::equal(
            next.begin(), next.end(), m_drawn.begin(), [](const Piece& a, const Piece& b) { return a.sameAs(b); });
    if (same)
        return;
    if (!m_lifted)
        restoreDrawn();
    draw(next);
    m_lifted = false;
    // A piece drawn with the same inputs as before left the same pixels:
    // only those that changed are damage.
    const std::size_t n = std::max(next.size(), m_drawn.size());
    // Pieces are compared by position, which works because plan lists them in a fixed order.
    for (std::size_t i = 0; i < n; ++i) {
        const Piece* before = i < m_drawn.size() ? &m_drawn[i] : nullptr;
        const Piece* after = i < next.size() ? &next[i] : nullptr;
        if (before && after && before->sameAs(*after) && before->at == after->at)
            continue;
        if (before)
            addDamage(before->at & m_area);
        if (after)
            addDamage(after->at & m_area);
    }
    m_drawn = std::move(next);
}

void DayChartAnimator::refresh(int mouseY)
{
    m_mouseY = mouseY;
    if (!ready() || !m_s.target)
        return;
    replaceWith(plan(mouseY, true));
}

bool DayChartAnimator::wantsRefresh(int mouseY) const
{
    if (!ready() || !m_s.in.info || !m_s.in.view)
        return false;
    // Glyphs animate, so while any glyph is drawn every refresh has something to do.
    if (m_animated)
        return true;
    int x = -1, y = -1;
    for (const Piece& p : m_drawn) {
        if (p.kind == Piece::CursorLine)
            x = p.glyph;
        else if (p.kind == Piece::PriceLine)
            y = p.glyph;
    }
    return x != cursorColumn() || y != priceLineRow(mouseY);
}

namespace {

// The union of rects[from, to), halves first: adding rectangles one by one
// to a region grows quadratically with their number.
QRegion unite(const std::vector<QRect>& rects, std::size_t from, std::size_t to)
{
    // Called only with from < to; every split of two or more rects gives two nonempty halves.
    if (to - from == 1)
        return QRegion(rects[from]);
    const std::size_t mid = from + (to - from) / 2;
    return unite(rects, from, mid).united(unite(rects, mid, to));
}

} // namespace

void DayChartAnimator::addDamage(const QRect& r)
{
    if (r.isEmpty())
        return;
    // Nobody took it for long: one rectangle around it all will do.
    constexpr std::size_t kMostRects = 4096;
    // At 4096 rectangles the list collapses into their bounding rectangle before the new one is
    // added.
    if (m_damage.size() >= kMostRects) {
        QRect all;
        for (const QRect& d : m_damage)
            all |= d;
        m_damage.assign(1, all);
    }
    m_damage.push_back(r);
}

QRegion DayChartAnimator::takeDamage()
{
    QRegion damage;
    if (!m_damage.empty())
        damage = unite(m_damage, 0, m_damage.size());
    // Cleared on each take, so every damaged spot is handed out once.
    m_damage.clear();
    return damage;
}

} // namespace vxap
