#include "analysis/core/C_CIRCLE_SHOW.h"

#include "platform/AppMessage.h"

#include <algorithm>

namespace vxap {

C_CIRCLE_SHOW::C_CIRCLE_SHOW(QObject* parent)
    : QObject(parent)
{
    m_elapsed.start();
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (const int pause = runStep(); pause >= 0)
            m_timer.start(pause);
    });
}

qint64 C_CIRCLE_SHOW::now() const
{
    return m_clock ? m_clock() : m_elapsed.elapsed();
}

void C_CIRCLE_SHOW::resume()
{
    // It runs first, then paces itself; a long sleep with nothing to do is
    // cut to the shortest pause.
    if (!m_timer.isActive())
        m_timer.start(0);
    else if (m_timer.remainingTime() > kMinSleepMs)
        m_timer.start(kMinSleepMs);
}

int C_CIRCLE_SHOW::runStep()
{
    const qint64 start = now();
    const int wanted = m_step ? m_step() : kIdle;
    if (wanted == kStop)
        return -1;
    const qint64 end = now();
    if (end - m_lastBlink >= kBlinkPeriodMs && m_window) {
        m_lastBlink = end;
        postAppMessage(m_window, msg::kBlinkTick);
    }
    const qint64 paced = std::clamp<qint64>(end - start, kMinSleepMs, kMaxSleepMs);
    // Not before the step's own time, nor later than the next blink tick.
    const qint64 blink = m_window ? std::max<qint64>(0, m_lastBlink + kBlinkPeriodMs - end) : kMaxSleepMs;
    const qint64 next = wanted >= 0 ? std::min<qint64>(wanted, blink) : blink;
    return int(std::clamp<qint64>(next, paced, kMaxSleepMs));
}

} // namespace vxap
