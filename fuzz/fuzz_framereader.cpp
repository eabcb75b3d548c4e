// Arbitrary bytes as the received market-data stream: cut into pieces by the
// first input byte, descrambled into the ring, cut into frames and handed to
// the dispatch and to the parsers of the connection-control messages (login
// reply, account configuration, server list).

#include "feed/core/AccountConfig.h"
#include "feed/core/AnalysisWindows.h"
#include "feed/core/FrameReader.h"
#include "feed/core/LoginReply.h"
#include "feed/core/MessageDispatcher.h"

#include <cstddef>
#include <cstdint>

namespace {

// Receives each frame the reader cuts out and routes frame types 0, 253, 239 and 255 to the
// connection-control parsers. Each route also carries a decompression setting.
class FuzzSink : public vxap::FrameReader::Sink {
public:
    FuzzSink()
        : m_dispatcher(&m_windows)
    {
        using D = vxap::MessageDispatcher::Decompression;
        // The login reply is parsed with a fixed version number. Its user section, when present,
        // is applied into m_table, which persists across inputs.
        m_dispatcher.setRoute(0, { D::KeepOnFailure, {}, [this](char* p, int n) {
                                      const vxap::LoginReply reply = vxap::parseLoginReply(p, n, 2.2196);
                                      if (reply.hasUserSection)
                                          vxap::applyUserSection(reply.userSection, 2.2196, m_table);
                                  } });
        m_dispatcher.setRoute(253, { D::Required, {}, [this](char* p, int n) {
                                        vxap::parseAccountConfig(p, n);
                                        // After the configuration is parsed, the bytes that follow
                                        // it are applied as service keys into m_addresses.
                                        vxap::applyServiceKeys(vxap::accountConfigRest(p, n), "demo", m_addresses);
                                    } });
        m_dispatcher.setRoute(239, { D::Required, {}, [](char* p, int n) { vxap::parseServerList(p, n); } });
        // Same parser as type 239, but routed without decompression.
        m_dispatcher.setRoute(255, { D::None, {}, [](char* p, int n) { vxap::parseServerList(p, n); } });
    }
    void frameReceived(quint8 type, char* payload, int length) override
    {
        // Every payload must be followed by a zero byte, because parsers may rely on the
        // terminator.
        if (payload[length] != '\0')
            __builtin_trap();
        m_dispatcher.dispatchFrame(type, payload, length);
    }
    void frameProgress(int, int) override { }
    void frameStalled() override { }

private:
    // Declared before m_dispatcher so it is constructed first; the dispatcher's constructor
    // receives its address.
    vxap::AnalysisWindows m_windows;
    vxap::MessageDispatcher m_dispatcher;
    vxap::UserStockTable m_table;
    vxap::ServiceAddresses m_addresses;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // Static, so the sink's tables carry state from earlier inputs, while each input gets a fresh
    // reader.
    static FuzzSink sink;
    vxap::FrameReader reader;
    // Piece size is 1 to 64 bytes: for example, a first byte of 70 gives 70 % 64 + 1 = 7. This
    // splits frames across several pushes.
    const size_t piece = 1 + data[0] % 64;
    quint32 now = 0;
    for (size_t at = 1; at < size; at += piece) {
        const size_t n = std::min(piece, size - at);
        reader.pushReceived(reinterpret_cast<const char*>(data + at), static_cast<int>(n));
        reader.readFrames(sink, now);
        // A fake clock that advances by a fixed step per piece and is handed to readFrames.
        now += 997;
    }
    return 0;
}
