#pragma once
// A scrolling text painted into a rectangle of a creator's canvas: a marquee
// running left (mode 0), lines rolling up with a 5 s pause on each (mode 2),
// or lines rolling up and down with the same pauses (mode 4). Modes 3 and any
// other value draw nothing.
//
// The text is laid out once into two hidden images: the line image (the whole
// text on one line, repeated until it is at least as wide as the rectangle)
// and the column image (one rectangle-high band per line). Each step copies
// the visible part of one of them into the rectangle, wrapping around the
// image's end without a gap, and emits painted().
//
// A timer on the UI thread runs tick(), which steps once per interval and
// handles the pauses; the timer sleeps until the next step or the end of a
// pause is due (never less than 5 ms), not waking for nothing in between.
// Everything happens on the UI thread, so the creator may change the text,
// rectangle or colors at any time without stopping it.

#include "views/EffectMarkup.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QTimer>

#include <functional>
#include <optional>

namespace vxap {

class C_IMAGE_EFFECT : public QObject {
    Q_OBJECT
public:
    enum Mode { ScrollLeft = 0, RollUp = 2, Blank = 3, RollUpDown = 4 };

    // A millisecond tick; tests substitute their own.
    using Clock = std::function<qint64()>;

    static constexpr int kTimerPeriodMs = 5;
    static constexpr qint64 kPauseMs = 4999; // a pause ends once it has lasted longer
    // An image this wide or narrower holds no laid-out text: nothing is drawn.
    static constexpr int kUnsetImageWidth = 10;

    // target is the creator's canvas (not owned); rect is where the text runs
    // on it. The effect starts stopped: call start() once it has a text.
    explicit C_IMAGE_EFFECT(QImage* target, const QRect& rect, QObject* parent = nullptr);
    ~C_IMAGE_EFFECT() override;

    // The canvas may be replaced when the creator's panel is resized.
    void setTarget(QImage* target) { m_target = target; }
    QImage* target() const { return m_target; }

    // The font of the texts; used from the next SetEffectText().
    void setFont(const QFont& font) { m_font = font; }
    const QFont& font() const { return m_font; }

    // A negative width or height counts as 0. The images keep the old size
    // until the next SetEffectText().
    void SetEffectRect(const QRect& rect);
    QRect effectRect() const { return m_rect; }
    // Fill of both images; used from the next SetEffectText().
    void SetEffectBackground(const QColor& color) { m_background = color; }
    // Changing the mode ends a running pause.
    void SetEffectMode(int mode);
    int effectMode() const { return m_mode; }
    void SetEffectInterval(int milliseconds) { m_interval = milliseconds; }
    // Pixels per step; 0 (or less) keeps the text still where it is.
    void SetEffectStep(int pixels) { m_step = qMax(0, pixels); }

    // Lays out text (bytes of the edition's code page, with color markup)
    // for the current rectangle, font and background; lines is the number of
    // lines of the column image. 0 keeps the old column image, and until one
    // has been made nothing is drawn in any mode, so pass at least 1. An empty
    // text, or one that measures 0 pixels wide, changes nothing. The position
    // is kept, so handing the same text again on every repaint is cheap and
    // does not restart the scrolling.
    void SetEffectText(const QByteArray& text, int lines);

    void setClock(Clock clock);
    void start() { m_timer.start(0); }
    void stop() { m_timer.stop(); }
    bool isRunning() const { return m_timer.isActive(); }

    // The timer's work: one step when the interval has passed, with the
    // pauses of modes 2 and 4. Public so tests drive it with their clock.
    void tick();
    // One painting step regardless of time: draw, then move (unless paused).
    void step();
    // Draws the text where it stands, without a step (a canvas made anew).
    void repaint();
    // Milliseconds from now until tick() has something to do.
    int untilNextTick() const;

    // The position in the image (pixels) and whether a line pause runs.
    int offset() const { return m_offset; }
    bool paused() const { return m_paused; }

Q_SIGNALS:
    // Part of the target that was just painted.
    void painted(const QRect& rect);

private:
    QImage blankImage(int width, qint64 height) const;
    void layoutLineImage(const QList<EffectSegment>& segments, int width);
    void layoutColumnImage(const QList<EffectSegment>& segments, int lines);
    void move();
    bool drawable() const;
    bool pausesOnLines() const { return m_mode == RollUp || m_mode == RollUpDown; }

    QImage* m_target;
    QRect m_rect;
    QFont m_font;
    QColor m_background = Qt::white;
    int m_mode = ScrollLeft;
    int m_step = 1;
    int m_interval = 33;

    QImage m_lineImage;
    QImage m_columnImage;
    // Inputs of the last layout: the same call again keeps the images.
    struct LayoutKey {
        QByteArray text;
        int lines;
        QSize size;
        QFont font;
        QColor background;
        bool operator==(const LayoutKey&) const = default;
    };
    std::optional<LayoutKey> m_layout;

    int m_offset = 0;
    bool m_goingDown = true; // mode 4
    bool m_paused = false;
    qint64 m_pauseStart = 0;
    std::optional<qint64> m_lastStep; // none: the next tick steps at once

    Clock m_clock;
    QTimer m_timer;
};

} // namespace vxap
