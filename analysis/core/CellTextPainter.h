#pragma once
// CellTextPainter: draws the short texts of live cells (prices, volumes,
// changes, names) without shaping them each time. Live values are new texts
// all the time, so a cache of shaped texts would miss on most of them;
// instead the glyph and the advance of every printable ASCII character are
// looked up once per font, and a run of such characters is laid out by
// adding up advances and drawn as one glyph run. Other characters (names,
// the change marks, code-page texts) are shaped once per distinct piece and
// then kept; every piece sits on the same baseline.

#include <QByteArrayView>
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QString>

#include <array>
#include <functional>

class QPainter;

namespace vxap {

class CellTextPainter {
public:
    // Turns code-page bytes into text.
    using Decode = std::function<QString(QByteArrayView)>;

    CellTextPainter() = default;
    explicit CellTextPainter(const QFont& font) { setFont(font); }

    // Starts afresh for another font (nothing happens for the same one).
    void setFont(const QFont& font);
    const QFont& font() const { return m_font; }
    qreal lineHeight() const { return m_lineHeight; }

    // Draws text in the painter's pen with the top of its line at top.
    void draw(QPainter& painter, qreal x, qreal top, const QString& text);
    qreal width(const QString& text);
    // The same for code-page bytes: a byte from 0x80 up starts a two-byte
    // character, as in Big5 and GBK; those pieces go through decode.
    void draw(QPainter& painter, qreal x, qreal top, QByteArrayView text, const Decode& decode);
    qreal width(QByteArrayView text, const Decode& decode);

private:
    struct Shaped {
        QList<QGlyphRun> runs;
        qreal ascent = 0;
        qreal width = 0;
    };
    const Shaped& shaped(const QString& text);
    // Calls ascii(from, to) and other(from, to) for the pieces of text, in
    // order; a character the font has no glyph for counts as other.
    template <typename Text, typename Ascii, typename Other>
    void pieces(const Text& text, bool bytes, Ascii&& ascii, Other&& other) const;
    template <typename Text> qreal asciiWidth(const Text& text, qsizetype from, qsizetype to) const;
    template <typename Text>
    void drawAscii(QPainter& painter, qreal x, qreal baseline, const Text& text, qsizetype from, qsizetype to);
    void drawShaped(QPainter& painter, qreal x, qreal baseline, const Shaped& piece);

    QFont m_font;
    bool m_ready = false;
    QRawFont m_raw;
    qreal m_ascent = 0;
    qreal m_lineHeight = 0;
    std::array<quint32, 128> m_glyph {};
    std::array<qreal, 128> m_advance {};
    std::array<bool, 128> m_known {};
    QHash<QString, Shaped> m_shaped;
    // Kept between draws so that building a run allocates nothing.
    QList<quint32> m_indexes;
    QList<QPointF> m_positions;
    QGlyphRun m_run;
};

} // namespace vxap
