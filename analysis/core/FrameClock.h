#pragma once
// FrameClock: the frame tick of one window. Views that change often (the
// quote board, the name list) do not draw when their data changes: they
// mark what changed and ask for a frame; the clock then runs every view's
// frame step once per kFrameMs, and stops as soon as no view wants another
// frame, so an idle window has no timer running.

#include <QBasicTimer>
#include <QObject>

#include <functional>
#include <vector>

namespace vxap {

class FrameClock : public QObject {
    Q_OBJECT
public:
    static constexpr int kFrameMs = 16;

    // A frame step returns true while it wants further frames.
    using Step = std::function<bool()>;

    explicit FrameClock(QObject* parent = nullptr);

    // Adds a step; the returned number removes it again.
    int addStep(Step step);
    void removeStep(int id);

    // Starts the tick when it is not running: the next frame comes within
    // kFrameMs.
    void request();
    bool running() const { return m_timer.isActive(); }
    // Runs every step once, as a tick does; stops the tick when none wants
    // another frame.
    void runFrame();
    // Frames run since the clock was made.
    qint64 frameCount() const { return m_frames; }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    struct Entry {
        int id;
        Step step;
    };
    std::vector<Entry> m_steps;
    QBasicTimer m_timer;
    int m_nextId = 1;
    qint64 m_frames = 0;
};

} // namespace vxap
