#pragma once
// The stocks an analysis window has shown, with the tab each was shown on,
// for going back with Esc: at most 50 entries, the oldest dropped first.

#include "feed/core/STOCK_NAME.h"

#include <QList>

#include <optional>

namespace vxap {

class ViewHistory {
public:
    static constexpr int kCapacity = 50;

    struct Entry {
        STOCK_NAME stock;
        int kind; // 0 day K, 1 first minute, 2 second minute, 4 tick, 5 quote
    };

    void add(const STOCK_NAME& stock, int kind);
    // The view to go back to: entries that show what is on screen now are
    // dropped first, but the only remaining entry is never dropped. The
    // returned entry is taken out of the list.
    std::optional<Entry> back(const STOCK_NAME& current, int currentKind);

    int size() const { return int(m_entries.size()); }
    const QList<Entry>& entries() const { return m_entries; }
    void clear() { m_entries.clear(); }

private:
    QList<Entry> m_entries;
};

} // namespace vxap
