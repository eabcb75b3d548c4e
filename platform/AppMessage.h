#pragma once
// Private window messages between the client's windows: a number with two
// arguments, posted (queued, in order) or sent (synchronously).
//
// A posted message arrives after its sender has moved on, so it carries
// values only: two numbers and, where it needs more, an owned payload (the
// bytes of a record or a list, a guarded object pointer). Only a sent
// message may point at the sender's data, which lives until the send
// returns; the receiver reads such a pointer through sentPointer(), which is
// null for a posted message.

#include <QEvent>
#include <QObject>
#include <QVariant>

#include <cstdint>

namespace vxap {

// Every message number, named once.
namespace msg {
// To the main window.
inline constexpr int kConnect = 1124; // start connecting
inline constexpr int kFramesReady = 1125; // the ring holds new bytes
inline constexpr int kLayout = 1126; // main window layout pass
inline constexpr int kLoginSequence = 1127; // run the login sequence
inline constexpr int kExtraWindowClosed = 1128; // payload: the window (guarded)
inline constexpr int kNewVersion = 1129; // a newer client exists
inline constexpr int kShowAlerts = 1130; // enable the alert dialog timer
inline constexpr int kFocusLastChild = 1131;
inline constexpr int kWeightCentre = 1132;
inline constexpr int kAlertText = 1133; // sent: wParam text or 0
inline constexpr int kBackgroundColor = 1134; // wParam 0, lParam: color 0xBBGGRR
inline constexpr int kOpenWindows = 1135; // wParam: count
inline constexpr int kCreateAuxWindows = 1136; // create the auxiliary windows once
inline constexpr int kPostFirstWParam = 1137; // wParam: message, lParam: value, payload passed on
inline constexpr int kPostFirstLParam = 1138; // wParam: message, lParam: value, payload passed on
inline constexpr int kChildrenNormal = 1139;
inline constexpr int kChildrenMaximized = 1140;
inline constexpr int kSettingsChanged = 1525;
inline constexpr int kConditionRequest = 1529; // text (payload, or sent wParam) or none, lParam: number
inline constexpr int kPackedRequest = 1530; // bytes (payload, or sent wParam with lParam count)
inline constexpr int kShowNotice = 1532;

// To the analysis windows.
inline constexpr int kSize = 5; // re-layout
inline constexpr int kRefreshActiveChart = 1025; // also after the settings changed
inline constexpr int kMarketData = 1027; // sent: wParam BroadcastPayload, lParam code << 16 | length & 0xFFFF
inline constexpr int kMarketData1028 = 1028; // sent: wParam BroadcastPayload
inline constexpr int kMarketData1029 = 1029;
inline constexpr int kMarketData1030 = 1030;
inline constexpr int kMarketData1031 = 1031;
inline constexpr int kRenewHints = 1034; // the tool buttons' hints for the current switches
inline constexpr int kStockNamesLoaded = 1035; // the stock name table was (re)loaded
inline constexpr int kResetDayKSize = 1037;
inline constexpr int kStockNamesReady = 1039; // after a load; first message of a new window
inline constexpr int kHideFuncToolBar = 1040; // ToolBarFunc hidden, then layout
inline constexpr int kShowFuncToolBar = 1041;
inline constexpr int kHideTabHeaders = 1042;
inline constexpr int kShowTabHeaders = 1043;
inline constexpr int kShowMessagePage = 1044; // lParam 1: the scrolling message bar was pressed
inline constexpr int kFirstShow = 1045;
inline constexpr int kArrange = 1046;
inline constexpr int kActivateTab = 1047; // wParam: tab index
inline constexpr int kScreeningArrived = 1049; // the user wants to see the screening results
inline constexpr int kSelectCondition = 1050; // to the screening dialog: wParam the slot (0..9)
inline constexpr int kSelectCategory = 1053; // wParam: category tag
inline constexpr int kSameCategoryList = 1056; // sent: wParam a stock record
inline constexpr int kShowStockList = 1057; // payload: the records' bytes
inline constexpr int kConnectionLost = 1059; // also after the common stock lists were refilled
inline constexpr int kWindowState = 1060; // lParam: 0 normal, 1 minimised, 2 maximised
inline constexpr int kGroupCodeClick = 1062; // sent: wParam a group code
inline constexpr int kCodeEntryList = 1063; // sent: wParam code entries, lParam count
inline constexpr int kShowStockOrFunction = 1524; // a 76-byte stock record: payload, or sent wParam
inline constexpr int kStockStates = 1526; // the per-stock states arrived
inline constexpr int kBlinkTick = 1527; // wParam 1: forced
// The main window tells a new analysis window to load its settings
// (wParam 1: restore its bounds too).
inline constexpr int kLoadWindowSettings = 11030;
// The decision setup window to its analysis window: test a strategy
// (wParam 0 single, 1 batch step; lParam the strategy), and store the live
// setup (wParam 1) or reload the stored one and test it (wParam 0).
inline constexpr int kDecisionRun = 11024;
inline constexpr int kDecisionStore = 11025;
// The decision setup window to itself: close the ranking connection.
inline constexpr int kRankingClose = 11026;
} // namespace msg

class AppMessage : public QEvent {
public:
    static QEvent::Type eventType();

    AppMessage(
        int number, std::intptr_t wParam = 0, std::intptr_t lParam = 0, QVariant payload = {}, bool posted = false)
        : QEvent(eventType())
        , m_number(number)
        , m_wParam(wParam)
        , m_lParam(lParam)
        , m_payload(std::move(payload))
        , m_posted(posted)
    {
    }

    int number() const { return m_number; }
    std::intptr_t wParam() const { return m_wParam; }
    std::intptr_t lParam() const { return m_lParam; }
    // The owned value the message carries, if any.
    const QVariant& payload() const { return m_payload; }
    // The payload's bytes (empty when it holds none).
    QByteArray payloadBytes() const { return m_payload.toByteArray(); }
    bool posted() const { return m_posted; }
    // wParam as the sender's data: only while a send runs.
    template <class T> const T* sentPointer() const
    {
        // NOLINTNEXTLINE(performance-no-int-to-ptr): a sent message's wParam is an address by design
        return m_posted ? nullptr : reinterpret_cast<const T*>(m_wParam);
    }

private:
    int m_number;
    std::intptr_t m_wParam;
    std::intptr_t m_lParam;
    QVariant m_payload;
    bool m_posted;
};

// Queued delivery, in the order posted. The arguments are plain numbers: an
// address does not fit, and any data travels owned in the payload.
void postAppMessage(QObject* target, int number, int wParam = 0, int lParam = 0);
void postAppMessage(QObject* target, int number, const QVariant& payload, int wParam = 0, int lParam = 0);
// Synchronous delivery; returns whether the receiver accepted the message.
bool sendAppMessage(QObject* target, int number, std::intptr_t wParam = 0, std::intptr_t lParam = 0);

} // namespace vxap
