#pragma once
// Texts laid out once and drawn many times. Shaping and font fallback are
// most of the cost of a chart's texts, and a redraw mostly shows the texts
// of the pass before. A slot holds one font; a different font, or more than
// kLimit texts, empties it.

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QStaticText>
#include <QString>

#include <array>
#include <vector>

namespace vxap {

class TextCache {
public:
    static constexpr int kSlots = 4;
    static constexpr int kLimit = 512;

    void setFont(int slot, const QFont& font);
    const QFont& font(int slot) const { return m_slots[slot].font; }
    int ascent(int slot) const { return m_slots[slot].ascent; }
    int height(int slot) const { return m_slots[slot].height; }
    int width(int slot, const QString& text) { return m_slots[slot].entry(text).width; }
    // The text as a run of a longer line: its advance to the next whole
    // pixel (where the next run goes) and the rows from the top of its
    // picture down to its baseline (a run in a fallback font sits lower).
    struct RunMetrics {
        int advance = 0;
        int ascent = 0;
    };
    RunMetrics runMetrics(int slot, const QString& text);
    // The same for one ASCII character, from a table.
    RunMetrics charMetrics(int slot, char16_t c);
    // Draws text in the pen's color with its left end at x and its baseline at y.
    void draw(QPainter& painter, int slot, int x, int baseline, const QString& text);
    // The text drawn in color over back, `pad` pixels of back around its
    // box (advance width by the font's height): the pixels draw() gives over
    // a solid back, to be copied. Unless `always`, null the first time a
    // text is asked for (most texts of a live chart are shown once): draw it
    // then. At most kLimit pictures a slot are kept.
    const QImage& picture(int slot, const QString& text, QRgb color, QRgb back, int pad, bool always);
    // The picture of one ASCII character, from a table.
    const QImage& charPicture(int slot, char16_t c, QRgb color, QRgb back, int pad);

private:
    struct Entry {
        QStaticText text;
        int width = 0;
        bool measured = false; // run metrics taken
        RunMetrics run;
    };
    struct PictureKey {
        QString text;
        QRgb color = 0;
        QRgb back = 0;
        int pad = 0;
        bool operator==(const PictureKey&) const = default;
    };
    friend size_t qHash(const PictureKey& k, size_t seed) { return qHashMulti(seed, k.text, k.color, k.back, k.pad); }
    struct Slot {
        QFont font;
        int ascent = 0;
        int height = 0;
        bool set = false;
        QHash<QString, Entry> texts;
        QHash<PictureKey, QImage> pictures;
        QSet<PictureKey> seen;
        QImage none;
        // One ASCII character: its metrics, its pictures in a few colors.
        struct Char {
            bool measured = false;
            RunMetrics metrics;
        };
        std::array<Char, 128> chars {};
        struct CharPictures {
            QRgb color = 0;
            QRgb back = 0;
            int pad = 0;
            std::array<QImage, 128> images;
        };
        std::vector<CharPictures> charPictures;
        const Entry& entry(const QString& text);
    };
    Slot m_slots[kSlots];
};

} // namespace vxap
