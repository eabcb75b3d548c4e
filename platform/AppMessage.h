#pragma once
// Private window messages between the client's windows: a number with two
// arguments, posted (queued, in order) or sent (synchronously).

#include <QEvent>
#include <QObject>

#include <cstdint>

namespace vxap {

// Message numbers shared by the main window and the analysis windows.
namespace msg {
inline constexpr int kSize = 5;                     // re-layout
inline constexpr int kConnect = 1124;               // start connecting
inline constexpr int kFramesReady = 1125;           // the ring holds new bytes
inline constexpr int kLayout = 1126;                // main window layout pass
inline constexpr int kLoginSequence = 1127;         // run the login sequence
inline constexpr int kCreateAuxWindows = 1136;      // create the auxiliary windows once
}  // namespace msg

class AppMessage : public QEvent {
public:
    static QEvent::Type eventType();

    AppMessage(int number, std::intptr_t wParam = 0, std::intptr_t lParam = 0)
        : QEvent(eventType()), m_number(number), m_wParam(wParam), m_lParam(lParam)
    {
    }

    int number() const { return m_number; }
    std::intptr_t wParam() const { return m_wParam; }
    std::intptr_t lParam() const { return m_lParam; }

private:
    int m_number;
    std::intptr_t m_wParam;
    std::intptr_t m_lParam;
};

// Queued delivery, in the order posted.
void postAppMessage(QObject* target, int number, std::intptr_t wParam = 0, std::intptr_t lParam = 0);
// Synchronous delivery; returns whether the receiver accepted the message.
bool sendAppMessage(QObject* target, int number, std::intptr_t wParam = 0, std::intptr_t lParam = 0);

}  // namespace vxap
