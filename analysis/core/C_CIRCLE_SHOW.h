#pragma once
// The animation pacer of an analysis window: runs the active tab's animation
// step on the UI thread, then waits as long as that step took (10 to 1000
// ms), so animation never takes more than about half of the thread's time.
// At most every 500 ms it posts the blink tick (1527) to its window.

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

    using Clock = std::function<qint64()>; // milliseconds

    explicit C_CIRCLE_SHOW(QObject* parent = nullptr);

    // The window that receives 1527.
    void setWindow(QObject* window) { m_window = window; }
    // The animation of the active tab (the quote grid's tick, a chart's step).
    void setStep(std::function<void()> step) { m_step = std::move(step); }
    void setClock(Clock clock) { m_clock = std::move(clock); }

    void resume();
    void suspend() { m_timer.stop(); }
    bool running() const { return m_timer.isActive(); }
    int currentIntervalMs() const { return m_timer.interval(); }

    // One cycle; returns the pause before the next.
    int runStep();

private:
    qint64 now() const;

    QPointer<QObject> m_window;
    std::function<void()> m_step;
    Clock m_clock;
    QElapsedTimer m_elapsed;
    QTimer m_timer;
    qint64 m_lastBlink = -kBlinkPeriodMs;
};

} // namespace vxap
