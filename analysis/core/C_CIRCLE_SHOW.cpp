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
    connect(&m_timer, &QTimer::timeout, this, [this] { m_timer.start(runStep()); });
}

qint64 C_CIRCLE_SHOW::now() const
{
    return m_clock ? m_clock() : m_elapsed.elapsed();
}

void C_CIRCLE_SHOW::resume()
{
    // It runs first, then paces itself.
    if (!m_timer.isActive())
        m_timer.start(0);
}

int C_CIRCLE_SHOW::runStep()
{
    const qint64 start = now();
    if (m_step)
        m_step();
    const qint64 end = now();
    if (end - m_lastBlink >= kBlinkPeriodMs && m_window) {
        m_lastBlink = end;
        postAppMessage(m_window, msg::kBlinkTick);
    }
    return int(std::clamp<qint64>(end - start, kMinSleepMs, kMaxSleepMs));
}

} // namespace vxap
