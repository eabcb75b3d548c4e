#pragma once
// The animation pacer of an analysis window: runs the active tab's animation
// step on the UI thread, then waits as long as that step took (10 to 1000
// ms), so animation never takes more than about half of the thread's time.
// At most every 500 ms it posts the blink tick (1527) to its window.
//
// A step says when it next has something to do: the pacer sleeps until
// then (or the next blink tick), and stops while the window is not shown.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace vxap {

class C_CIRCLE_SHOW : public QObject {
    Q_OBJECT
public:
    static constexpr int kMinSleepMs = 10;
    static constexpr int kMaxSleepMs = 1000;
    static constexpr int kBlinkPeriodMs = 500;

    // What a step returns besides a wait in milliseconds (0: as soon as
    // the pacing allows).
    static constexpr int kIdle = -1; // nothing moves on the tab: blink ticks only
    static constexpr int kStop = -2; // the window is not shown: stop until resume()

    using Clock = std::function<qint64()>; // milliseconds
    using Step = std::function<int()>;

    explicit C_CIRCLE_SHOW(QObject* parent = nullptr);

    // The window that receives 1527.
    void setWindow(QObject* window) { m_window = window; }
    // The animation of the active tab (the quote grid's tick, a chart's step).
    void setStep(Step step) { m_step = std::move(step); }
    void setClock(Clock clock) { m_clock = std::move(clock); }

    // Runs soon (a sleep for nothing longer is cut short): something on
    // the tab wants to move.
    void resume();
    void suspend() { m_timer.stop(); }
    bool running() const { return m_timer.isActive(); }
    int currentIntervalMs() const { return m_timer.interval(); }

    // One cycle; returns the pause before the next, or -1: stopped.
    int runStep();

private:
    qint64 now() const;

    QPointer<QObject> m_window;
    Step m_step;
    Clock m_clock;
    QElapsedTimer m_elapsed;
    QTimer m_timer;
    qint64 m_lastBlink = -kBlinkPeriodMs;
};

} // namespace vxap
