/*
 * Keeps up to five extra top-level windows in guarded slots beside the document-area children that
 * a supplied callback lists, and delivers messages to both groups, children first. Each slot is a
 * QPointer, so a destroyed window reads as an empty slot even without an unregister call.
 */
#include "feed/core/AnalysisWindows.h"

#include "platform/AppMessage.h"

namespace vxap {

QObject* AnalysisWindows::extraWindow(int slot) const
{
    return slot >= 0 && slot < kSlots ? m_extra[std::size_t(slot)].data() : nullptr;
}

int AnalysisWindows::ExtraWindowCount() const
{
    int n = 0;
    for (const auto& w : m_extra)
        n += w ? 1 : 0;
    return n;
}

bool AnalysisWindows::setExtraWindow(int slot, QObject* window)
{
    // An occupied slot is refused rather than overwritten; a slot whose window was destroyed reads
    // as empty and can be taken again.
    if (slot < 0 || slot >= kSlots || m_extra[std::size_t(slot)])
        return false;
    m_extra[std::size_t(slot)] = window;
    return true;
}

void AnalysisWindows::unregisterExtraWindow(QObject* window)
{
    for (auto& w : m_extra) {
        if (w == window)
            w = nullptr;
    }
}

QList<QObject*> AnalysisWindows::targets() const
{
    QList<QObject*> all = children();
    for (const auto& w : m_extra) {
        if (w)
            all.append(w.data());
    }
    return all;
}

void AnalysisWindows::BroadcastSend(int message, std::intptr_t wParam, std::intptr_t lParam) const
{
    // A receiver may close a window while handling; guard every pointer.
    QList<QPointer<QObject>> guarded;
    for (QObject* o : targets())
        guarded.append(o);
    for (const auto& o : guarded) {
        if (o)
            sendAppMessage(o, message, wParam, lParam);
    }
}

void AnalysisWindows::PostToWindows(
    int message, int wParam, int lParam, bool activeOnly, bool firstOnly, const QVariant& payload) const
{
    const QList<QObject*> kids = children();
    for (QObject* o : kids) {
        // With activeOnly set and no active test installed, every window counts as inactive and
        // nothing is posted.
        if (!activeOnly || (m_isActive && m_isActive(o)))
            postAppMessage(o, message, payload, wParam, lParam);
        if (firstOnly)
            return;
    }
    for (const auto& w : m_extra) {
        if (!w)
            continue;
        if (!activeOnly || (m_isActive && m_isActive(w)))
            postAppMessage(w, message, payload, wParam, lParam);
        if (firstOnly)
            return;
    }
}

} // namespace vxap
