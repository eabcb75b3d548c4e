#pragma once
// Texts laid out once and drawn many times. Shaping and font fallback are
// most of the cost of a chart's texts, and a redraw mostly shows the texts
// of the pass before. A slot holds one font; a different font, or more than
// kLimit texts, empties it.

#include <QFont>
#include <QHash>
#include <QPainter>
#include <QStaticText>
#include <QString>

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
    // Draws text in the pen's color with its left end at x and its baseline at y.
    void draw(QPainter& painter, int slot, int x, int baseline, const QString& text);

private:
    struct Entry {
        QStaticText text;
        int width = 0;
    };
    struct Slot {
        QFont font;
        int ascent = 0;
        int height = 0;
        bool set = false;
        QHash<QString, Entry> texts;
        const Entry& entry(const QString& text);
    };
    Slot m_slots[kSlots];
};

} // namespace vxap
