/*
 * Keeps the stocks and tab kinds a window has shown as a list capped at kCapacity entries. add()
 * drops the oldest entry when the list is full, and back() searches from the newest entry for one
 * that differs from the current view.
 */
#include "analysis/core/ViewHistory.h"

#include <cstring>

namespace vxap {

void ViewHistory::add(const STOCK_NAME& stock, int kind)
{
    // Adding the 51st entry first removes the oldest one.
    if (m_entries.size() >= kCapacity)
        m_entries.removeFirst();
    m_entries.append({ stock, kind });
}

std::optional<ViewHistory::Entry> ViewHistory::back(const STOCK_NAME& current, int currentKind)
{
    while (!m_entries.isEmpty()) {
        const Entry& last = m_entries.last();
        // The stock is compared byte for byte over the whole STOCK_NAME.
        const bool onScreen = last.kind == currentKind && std::memcmp(&last.stock, &current, sizeof(STOCK_NAME)) == 0;
        if (!onScreen)
            return m_entries.takeLast();
        // When the only entry left matches the screen, it is kept and nothing is returned.
        if (m_entries.size() == 1)
            return std::nullopt;
        m_entries.removeLast();
    }
    return std::nullopt;
}

} // namespace vxap
