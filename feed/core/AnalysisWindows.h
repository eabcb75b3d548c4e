#pragma once
// The analysis windows that receive the main window's broadcasts: the
// document-area children in their order, then the extra top-level windows
// on other monitors in slot order.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <array>
#include <cstdint>
#include <functional>

namespace vxap {

class AnalysisWindows {
public:
    static constexpr int kSlots = 5;

    using ChildSource = std::function<QList<QObject*>()>;
    using ActiveTest = std::function<bool(QObject*)>;

    void setChildSource(ChildSource source) { m_children = std::move(source); }
    void setActiveTest(ActiveTest test) { m_isActive = std::move(test); }

    QList<QObject*> children() const { return m_children ? m_children() : QList<QObject*> {}; }
    QObject* extraWindow(int slot) const;
    int ExtraWindowCount() const;
    bool setExtraWindow(int slot, QObject* window);
    // Message 1128: clears every slot holding the window.
    void unregisterExtraWindow(QObject* window);
    int openCount() const { return int(children().size()) + ExtraWindowCount(); }

    // Synchronous delivery: children in order, then the extra windows.
    void BroadcastSend(int message, std::intptr_t wParam, std::intptr_t lParam) const;
    // Queued delivery to the same windows; activeOnly skips inactive ones,
    // firstOnly stops after the first child (or, without children, after the
    // first occupied extra slot). Values only: data goes in the payload.
    void PostToWindows(int message, int wParam, int lParam, bool activeOnly = false, bool firstOnly = false,
        const QVariant& payload = {}) const;

private:
    QList<QObject*> targets() const;

    ChildSource m_children;
    ActiveTest m_isActive;
    std::array<QPointer<QObject>, kSlots> m_extra;
};

} // namespace vxap
