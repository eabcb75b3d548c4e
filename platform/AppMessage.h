#pragma once
// Private window messages between the client's windows: a number with two
// arguments, posted (queued, in order) or sent (synchronously).

#include <QEvent>
#include <QObject>

#include <cstdint>

namespace vxap {

// Message numbers shared by the main window and the analysis windows.
namespace msg {
inline constexpr int kSize = 5; // re-layout
inline constexpr int kConnect = 1124; // start connecting
inline constexpr int kFramesReady = 1125; // the ring holds new bytes
inline constexpr int kLayout = 1126; // main window layout pass
inline constexpr int kLoginSequence = 1127; // run the login sequence
inline constexpr int kExtraWindowClosed = 1128; // wParam: the window
inline constexpr int kNewVersion = 1129; // a newer client exists
inline constexpr int kShowAlerts = 1130; // enable the alert dialog timer
inline constexpr int kFocusLastChild = 1131;
inline constexpr int kWeightCentre = 1132;
inline constexpr int kAlertText = 1133; // wParam: text or 0
inline constexpr int kBackgroundColor = 1134; // wParam 0, lParam: colour 0xBBGGRR
inline constexpr int kOpenWindows = 1135; // wParam: count
inline constexpr int kCreateAuxWindows = 1136; // create the auxiliary windows once
inline constexpr int kPostFirstWParam = 1137; // wParam: message, lParam: value
inline constexpr int kPostFirstLParam = 1138; // wParam: message, lParam: value
inline constexpr int kChildrenNormal = 1139;
inline constexpr int kChildrenMaximized = 1140;
inline constexpr int kSettingsChanged = 1525;
inline constexpr int kConditionRequest = 1529; // wParam: text or 0, lParam: number
inline constexpr int kPackedRequest = 1530; // wParam: bytes, lParam: count
inline constexpr int kShowNotice = 1532;
inline constexpr int kSettingsChangedToWindows = 1025;
inline constexpr int kShowStockOrFunction = 1524; // wParam: a 76-byte stock record
// Private: the main window tells a new analysis window to load its settings
// (wParam 1: restore its bounds too).
inline constexpr int kLoadWindowSettings = 11030;
inline constexpr int kStockNamesLoaded = 1035; // the stock name table was (re)loaded
inline constexpr int kStockNamesReady = 1039; // after a load; first message of a new window
inline constexpr int kStockStates = 1526; // the per-stock states arrived
} // namespace msg

class AppMessage : public QEvent {
public:
    static QEvent::Type eventType();

    AppMessage(int number, std::intptr_t wParam = 0, std::intptr_t lParam = 0)
        : QEvent(eventType())
        , m_number(number)
        , m_wParam(wParam)
        , m_lParam(lParam)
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

} // namespace vxap
