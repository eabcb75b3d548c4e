/*
 * Draws and measures one-line cell texts by splitting them into runs of printable ASCII characters
 * that the font has glyphs for, and runs of everything else. setFont fills per-character glyph and
 * advance tables for those characters. pieces walks the text and hands each run to a callback:
 * ASCII runs become one glyph run built from the tables, and other runs are shaped with
 * QTextLayout through a bounded cache. draw and width share that traversal, so width returns
 * exactly the distance draw moves x. Until setFont has run, no character is known and all text
 * goes through shaping.
 */
#include "analysis/core/CellTextPainter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace vxap {

namespace {
// Shaped pieces are dropped when they grow past what a view shows in a while.
constexpr qsizetype kMaxShapedPieces = 4096;

// Bytes are read as unsigned, so 0x80..0xFF give 128..255 and can never be looked up as known.
inline uint codeOf(char c)
{
    return uint(uchar(c));
}
inline uint codeOf(QChar c)
{
    return c.unicode();
}
} // namespace

void CellTextPainter::setFont(const QFont& font)
{
    // The first call always builds the tables, because m_ready starts false; later calls with an
    // equal font keep the tables and the cache.
    if (m_ready && font == m_font)
        return;
    m_font = font;
    m_ready = true;
    // The cache and the known flags belong to the old font. If any step below fails, every
    // character stays unknown and all text is shaped.
    m_shaped.clear();
    m_known.fill(false);
    const QFontMetricsF metrics(font);
    m_ascent = metrics.ascent();
    m_lineHeight = metrics.height();
    m_raw = QRawFont::fromFont(font);
    if (!m_raw.isValid())
        return;
    QString printable;
    // Only 0x20..0x7E are looked up; control characters and 0x7F stay unknown.
    for (char16_t c = 0x20; c < 0x7F; ++c)
        printable.append(QChar(c));
    const QList<quint32> glyphs = m_raw.glyphIndexesForString(printable);
    // A list of another length cannot be matched to the characters one by one, so the fast path
    // stays off.
    if (glyphs.size() != printable.size())
        return;
    const QList<QPointF> advances = m_raw.advancesForGlyphIndexes(glyphs);
    if (advances.size() != glyphs.size())
        return;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        const std::size_t c = std::size_t(0x20 + i);
        // Glyph 0 is the font's "missing" box: those characters are shaped.
        m_known[c] = glyphs[i] != 0 || c == ' ';
        m_glyph[c] = glyphs[i];
        m_advance[c] = advances[i].x();
    }
    m_run.setRawFont(m_raw);
}

template <typename Text, typename Ascii, typename Other>
void CellTextPainter::pieces(const Text& text, bool bytes, Ascii&& ascii, Other&& other) const
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Each pass takes one maximal run of known or of unknown characters. For the bytes 'A', 0xA4,
    // 0x40, 'B': 'A' gives ascii(0, 1); 0xA4 is unknown and, as a lead byte, skips its trail 0x40
    // unchecked, giving other(1, 3); 'B' then gives ascii(3, 4).
    while (i < n) {
        const qsizetype from = i;
        const auto known = [&](qsizetype at) {
            const uint code = codeOf(text[at]);
            // Codes of 128 and up are never known, so the tables are only indexed below 128.
            return code < 128 && m_known[code];
        };
        if (known(i)) {
            while (i < n && known(i))
                ++i;
            ascii(from, i);
        } else {
            while (i < n && !known(i))
                i += bytes && codeOf(text[i]) >= 0x80 ? 2 : 1;
            // A lead byte at the very end steps past n; the clamp keeps the piece inside the text.
            i = qMin(i, n);
            other(from, i);
        }
    }
}

template <typename Text> qreal CellTextPainter::asciiWidth(const Text& text, qsizetype from, qsizetype to) const
{
    qreal w = 0;
    for (qsizetype i = from; i < to; ++i)
        w += m_advance[codeOf(text[i])];
    return w;
}

template <typename Text>
void CellTextPainter::drawAscii(
    QPainter& painter, qreal x, qreal baseline, const Text& text, qsizetype from, qsizetype to)
{
    m_indexes.clear();
    m_positions.clear();
    qreal at = 0;
    // Positions are relative to x. A space adds its advance but no glyph, so a run of only spaces
    // draws nothing and returns below.
    for (qsizetype i = from; i < to; ++i) {
        const uint code = codeOf(text[i]);
        if (code != ' ') {
            m_indexes.append(m_glyph[code]);
            m_positions.append(QPointF(at, 0));
        }
        at += m_advance[code];
    }
    if (m_indexes.isEmpty())
        return;
    m_run.setGlyphIndexes(m_indexes);
    m_run.setPositions(m_positions);
    painter.drawGlyphRun(QPointF(x, baseline), m_run);
}

void CellTextPainter::drawShaped(QPainter& painter, qreal x, qreal baseline, const Shaped& piece)
{
    // The runs are placed from the top of their own line: move that line's
    // baseline onto ours.
    for (const QGlyphRun& run : piece.runs)
        painter.drawGlyphRun(QPointF(x, baseline - piece.ascent), run);
}

const CellTextPainter::Shaped& CellTextPainter::shaped(const QString& text)
{
    // The returned reference points into the hash and holds only until the next call, which may
    // insert or clear. Every caller here uses it at once.
    auto it = m_shaped.find(text);
    if (it != m_shaped.end())
        return *it;
    // The cache is emptied whole rather than trimmed.
    if (m_shaped.size() >= kMaxShapedPieces)
        m_shaped.clear();
    Shaped piece;
    QTextLayout layout(text, m_font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    // Without a valid line, the piece is cached with no runs and zero width, so it draws nothing
    // and does not move x.
    if (line.isValid()) {
        piece.runs = layout.glyphRuns();
        piece.ascent = line.ascent();
        piece.width = line.naturalTextWidth();
    }
    return *m_shaped.insert(text, piece);
}

void CellTextPainter::draw(QPainter& painter, qreal x, qreal top, const QString& text)
{
    // Every piece sits on this one baseline. x moves by each piece's width, the same amounts that
    // width() adds up.
    const qreal baseline = top + m_ascent;
    pieces(
        text, false,
        [&](qsizetype from, qsizetype to) {
            drawAscii(painter, x, baseline, text, from, to);
            x += asciiWidth(text, from, to);
        },
        [&](qsizetype from, qsizetype to) {
            const Shaped& piece = shaped(text.sliced(from, to - from));
            drawShaped(painter, x, baseline, piece);
            x += piece.width;
        });
}

// Not const, because measuring shapes and caches non-ASCII pieces just as drawing does.
qreal CellTextPainter::width(const QString& text)
{
    qreal w = 0;
    pieces(
        text, false, [&](qsizetype from, qsizetype to) { w += asciiWidth(text, from, to); },
        [&](qsizetype from, qsizetype to) { w += shaped(text.sliced(from, to - from)).width; });
    return w;
}

void CellTextPainter::draw(QPainter& painter, qreal x, qreal top, QByteArrayView text, const Decode& decode)
{
    const qreal baseline = top + m_ascent;
    pieces(
        text, true,
        [&](qsizetype from, qsizetype to) {
            drawAscii(painter, x, baseline, text, from, to);
            x += asciiWidth(text, from, to);
        },
        [&](qsizetype from, qsizetype to) {
            // The cache is keyed by the decoded text, so decode runs for every non-ASCII piece on
            // each draw, even on a cache hit.
            const Shaped& piece = shaped(decode(text.sliced(from, to - from)));
            drawShaped(painter, x, baseline, piece);
            x += piece.width;
        });
}

qreal CellTextPainter::width(QByteArrayView text, const Decode& decode)
{
    qreal w = 0;
    pieces(
        text, true, [&](qsizetype from, qsizetype to) { w += asciiWidth(text, from, to); },
        [&](qsizetype from, qsizetype to) { w += shaped(decode(text.sliced(from, to - from))).width; });
    return w;
}

} // namespace vxap
