/*
 * Keeps a list of frame steps under increasing ids and drives them from one precise timer. request
 * starts the timer, each tick calls runFrame, and runFrame keeps the timer running only while some
 * step returned true. removeStep also stops the timer once no steps remain.
 */
#include "analysis/core/FrameClock.h"

#include <QTimerEvent>

#include <algorithm>

namespace vxap {

FrameClock::FrameClock(QObject* parent)
    : QObject(parent)
{
}

int FrameClock::addStep(Step step)
{
    // Ids grow by one per step and are not reused, so removeStep with an id already removed erases
    // nothing.
    const int id = m_nextId++;
    m_steps.push_back({ id, std::move(step) });
    return id;
}

void FrameClock::removeStep(int id)
{
    std::erase_if(m_steps, [id](const Entry& e) { return e.id == id; });
    if (m_steps.empty())
        m_timer.stop();
}

void FrameClock::request()
{
    if (!m_timer.isActive())
        m_timer.start(kFrameMs, Qt::PreciseTimer, this);
}

void FrameClock::runFrame()
{
    ++m_frames;
    bool more = false;
    // A step may add or remove steps: run over a copy of the ids.
    std::vector<int> ids;
    ids.reserve(m_steps.size());
    for (const Entry& e : m_steps)
        ids.push_back(e.id);
    for (int id : ids) {
        // Each id is looked up again because an earlier step may have removed it. Steps added
        // during this frame are not in ids, so they first run on the next frame.
        auto it = std::find_if(m_steps.begin(), m_steps.end(), [id](const Entry& e) { return e.id == id; });
        if (it == m_steps.end())
            continue;
        // The step is copied before the call, so a step that removes itself does not destroy the
        // function it is running.
        const Step step = it->step;
        // The call comes before the or, so short-circuiting never skips a step.
        more = step() || more;
    }
    if (more)
        request();
    else
        m_timer.stop();
}

void FrameClock::timerEvent(QTimerEvent* event)
{
    // Ticks of other timers on this object go to QObject's handler.
    if (event->timerId() != m_timer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    runFrame();
}

} // namespace vxap
