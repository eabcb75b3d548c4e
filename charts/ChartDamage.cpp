/*
 * Tracks what changed between drawing passes by keeping copies of the frame bytes, of each item
 * array and of the derived values. A pass calls beginPass, then compareItems once per channel,
 * then endPass. All channels widen one shared index range, so item 3 changed in one array and item
 * 7 in another report 3..7.
 */
#include "charts/ChartDamage.h"

#include <algorithm>
#include <cstring>

namespace vxap {

bool ChartDamage::beginPass(QByteArrayView frame)
{
    const bool same = m_valid && QByteArrayView(m_frame) == frame;
    m_frame = frame.toByteArray();
    m_first = 0;
    m_last = -1;
    // Dropping the kept copies makes every compareItems call in this pass meet a size mismatch and
    // mark all its items changed.
    if (!same)
        m_items.clear();
    return same;
}

void ChartDamage::compareItems(int channel, const void* items, int count, std::size_t stride, std::size_t compared)
{
    if (channel < 0 || count < 0)
        return;
    if (m_items.size() <= std::size_t(channel))
        m_items.resize(std::size_t(channel) + 1);
    QByteArray& kept = m_items[std::size_t(channel)];
    const qsizetype size = qsizetype(count) * qsizetype(compared);
    const char* in = static_cast<const char*>(items);
    if (kept.size() != size) {
        // Another count (or nothing kept): every item counts as changed.
        kept.resize(size);
        for (int i = 0; i < count; ++i)
            std::memcpy(kept.data() + qsizetype(i) * qsizetype(compared), in + std::size_t(i) * stride, compared);
        if (count > 0) {
            m_first = 0;
            m_last = std::max(m_last, count - 1);
        }
        return;
    }
    char* out = kept.data();
    for (int i = 0; i < count; ++i, out += compared) {
        const char* item = in + std::size_t(i) * stride;
        if (std::memcmp(item, out, compared) == 0)
            continue;
        std::memcpy(out, item, compared);
        // An empty range (first > last) takes i as its first index; otherwise first only moves
        // down. Items 5 and 9 differing in an empty range give 5..9.
        m_first = std::min(m_first <= m_last ? m_first : i, i);
        m_last = std::max(m_last, i);
    }
}

bool ChartDamage::endPass(bool partial, std::vector<double>&& derived)
{
    // Compared bit for bit (an empty list has no data to compare).
    const bool same = derived.size() == m_derived.size()
        && (derived.empty() || std::memcmp(derived.data(), m_derived.data(), derived.size() * sizeof(double)) == 0);
    m_derived = std::move(derived);
    // Bit comparison counts 0.0 against -0.0 as a change. Any pass, whole or partial, lets the
    // next beginPass match frames.
    m_valid = true;
    return !partial || same;
}

QRect changedColumns(
    std::span<const BarGeometry> geometry, std::span<const int> columns, int lo, int hi, const QRect& frame)
{
    if (lo > hi || columns.empty())
        return {};
    // The column of a bar is the last column start at or before it.
    auto columnOf = [&](int bar) {
        const auto it = std::upper_bound(columns.begin(), columns.end(), bar);
        return it == columns.begin() ? 0 : int(it - columns.begin()) - 1;
    };
    // Example: column starts {0,2,5,9} and lo = hi = 6. upper_bound lands on index 3, so the
    // column is 2, from..to is 1..3 and the bars used are 2 and 9. The margin adds the widest of
    // their steps plus 12 pixels.
    const int from = std::max(0, columnOf(lo) - 1);
    const int to = std::min(int(columns.size()) - 1, columnOf(hi) + 1);
    double step = 0;
    for (int c = from; c <= to; ++c)
        step = std::max(step, geometry[std::size_t(columns[std::size_t(c)])].step);
    const int margin = int(step) + 12;
    const int x0 = px(geometry[std::size_t(columns[std::size_t(from)])].left) - margin;
    const int x1 = px(geometry[std::size_t(columns[std::size_t(to)])].right) + margin;
    return QRect(QPoint(x0, frame.top()), QPoint(x1, frame.bottom())) & frame;
}

} // namespace vxap
