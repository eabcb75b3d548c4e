/*
 * Routes each received frame by its message type. A route says whether the payload must be
 * decompressed in place, how to name a save file for it, and which handler parses it. The
 * constructor installs routes that send market data payloads on to the analysis windows as 1027
 * broadcasts with a code, or as view messages. Other code can add routes through setRoute.
 * Numbered payloads of the form "<number>;<rest>" go through a second table of sub-routes keyed by
 * that number. Saving happens between decompression and handling, so the saved file holds the
 * decompressed bytes the handler parses.
 */
#include "feed/core/MessageDispatcher.h"

#include "feed/core/AnalysisWindows.h"
#include "foundation/FrameTypes.h"
#include "foundation/PayloadCodec.h"
#include "foundation/ServiceConstants.h"
#include "foundation/WireNumber.h"

#include <cstring>

namespace vxap {

namespace {
// Message types that go straight to the analysis windows as 1027 with a code.
struct CodeBroadcast {
    quint8 type;
    int firstCode;
    // A type with a second code is broadcast twice with the same payload.
    int secondCode; // -1: one broadcast only
};
constexpr CodeBroadcast kCodeBroadcasts[] = {
    { 1, 3, -1 },
    { frametype::kDayBars, 0, -1 },
    { frametype::kMinuteBars, 1, 2 },
    { frametype::kSecondMinuteBars, 2, -1 },
    { frametype::kTicks, 4, -1 },
    { frametype::kQuotePage, 5, -1 },
    { frametype::kDayLive, 6, -1 },
    { frametype::kMinuteLive, 7, 8 },
    { frametype::kSecondMinuteLive, 8, -1 },
    { frametype::kSmallTicks, 9, -1 },
    { frametype::kDayLettered, 10, -1 },
    { frametype::kQuoteUpdate, 12, -1 },
    { 111, 14, -1 },
};
struct ViewBroadcast {
    quint8 type;
    int firstMessage;
    int secondMessage;
};
constexpr ViewBroadcast kViewBroadcasts[] = {
    { frametype::kDayProfit, msg::kMarketData1028, -1 },
    { frametype::kDayEnergy, msg::kMarketData1029, -1 },
    { frametype::kMinuteStorage, msg::kMarketData1030, msg::kMarketData1031 },
    { frametype::kSecondMinuteStorage, msg::kMarketData1031, -1 },
};
// Sub-route 10 broadcasts its remaining bytes as a 1027 message with code 16.
constexpr int kSubRouteBroadcast = 10;
constexpr int kSubRouteBroadcastCode = 16;
} // namespace

MessageDispatcher::MessageDispatcher(AnalysisWindows* windows)
    : m_windows(windows)
    , m_lzo(std::make_unique<W_LZO1X_Compressor>())
    , m_clientVersion(clientVersionNumber())
{
    // The compressor is initialised before any route can run, since every route here decompresses
    // first.
    m_lzo->initialise(W_LZO1X_Compressor::kDefaultMethod);
    for (const CodeBroadcast& b : kCodeBroadcasts) {
        setRoute(b.type, { Decompression::Required, {}, [this, b](char* payload, int length) {
                              broadcast1027(payload, length, b.firstCode);
                              if (b.secondCode >= 0)
                                  broadcast1027(payload, length, b.secondCode);
                          } });
    }
    for (const ViewBroadcast& b : kViewBroadcasts) {
        setRoute(b.type, { Decompression::Required, {}, [this, b](char* payload, int length) {
                              broadcastView(b.firstMessage, payload, length);
                              if (b.secondMessage >= 0)
                                  broadcastView(b.secondMessage, payload, length);
                          } });
    }
    // Numbered frames are decompressed once, and the whole payload is then split by subDispatch.
    setRoute(frametype::kNumbered, { Decompression::Required, {}, [this](char* p, int n) { subDispatch(p, n); } });
    setSubRoute(kSubRouteBroadcast, [this](char* p, int n) { broadcast1027(p, n, kSubRouteBroadcastCode); });
}

MessageDispatcher::~MessageDispatcher() = default;

void MessageDispatcher::setRoute(quint8 type, Route route)
{
    m_routes.emplace(type, std::move(route));
}
void MessageDispatcher::removeRoute(quint8 type)
{
    m_routes.remove(type);
}
void MessageDispatcher::setSubRoute(int number, Handler handler)
{
    m_subRoutes.emplace(number, std::move(handler));
}

int MessageDispatcher::decompress(char* payload, int length)
{
    return Decompress(payload, length, kPayloadCapacity + 1, m_lzo.get(), m_clientVersion);
}

void MessageDispatcher::dispatchFrame(quint8 type, char* payload, int length)
{
    const auto it = m_routes.constFind(type);
    // Unknown types, null payloads and lengths of zero or less are dropped before any
    // decompression.
    if (it == m_routes.constEnd() || !payload || length <= 0)
        return;
    const Route& route = *it;
    int n = length;
    if (route.decompression != Decompression::None) {
        // Decompression works in place, and n becomes the decompressed length.
        n = decompress(payload, length);
        // A failed required decompression drops the frame, so it is neither saved nor handled.
        if (n < 0 && route.decompression == Decompression::Required)
            return;
    }
    // Saving needs saving switched on, a save-name function on the route and a saver. An empty
    // name from the route also skips saving.
    if (n >= 0 && m_saveInfo && route.saveName && m_saver) {
        const QString name = route.saveName(payload, n);
        if (!name.isEmpty())
            m_saver(name, payload, n);
    }
    if (route.handler)
        route.handler(payload, n);
}

// The frame type is not sent; receivers tell payloads apart only by the code in the high 16 bits.
void MessageDispatcher::broadcast1027(const char* payload, int length, int code)
{
    if (!m_windows)
        return;
    BroadcastPayload view { payload, length };
    // Only the low 16 bits of the length reach the message. For example, code 4 with length 300
    // gives (4 << 16) | 300 = 262444. The view is on the stack, so its address is valid only until
    // this function returns.
    m_windows->BroadcastSend(
        msg::kMarketData, reinterpret_cast<std::intptr_t>(&view), (std::intptr_t(code) << 16) | (length & 0xFFFF));
}

void MessageDispatcher::broadcastView(int message, const char* payload, int length)
{
    if (!m_windows)
        return;
    BroadcastPayload view { payload, length };
    m_windows->BroadcastSend(message, reinterpret_cast<std::intptr_t>(&view), length);
}

void MessageDispatcher::subDispatch(char* payload, int length)
{
    // "<number>;<rest>"
    const WireNumber<int> number = readWireInteger<int>(QByteArrayView(payload, length));
    const auto rest = int(number.length) + 1;
    // The number must have at least one digit and be followed by ';' inside the payload. For
    // example, "12;abc" with length 6 reads 12 with length 2, giving rest = 3, and the handler
    // receives "abc" with length 3.
    if (number.length == 0 || rest > length || payload[rest - 1] != ';')
        return;
    const auto it = m_subRoutes.constFind(number.value);
    if (it != m_subRoutes.constEnd() && *it)
        (*it)(payload + rest, length - rest);
}

} // namespace vxap
