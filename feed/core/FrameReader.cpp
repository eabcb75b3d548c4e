#include "feed/core/FrameReader.h"

#include "feed/core/WireScramble.h"

#include <algorithm>
#include <cstring>

namespace vxap {

FrameReader::FrameReader()
    : m_ring(std::make_unique<unsigned char[]>(kRingSize)), m_payload(std::make_unique<char[]>(kPayloadCapacity + 1))
{
}

int FrameReader::ringFree() const
{
    // One slot stays empty so that a full ring is not mistaken for an empty one.
    const int used = (m_writePos - m_readPos + kRingSize) % kRingSize;
    return kRingSize - 1 - used;
}

int FrameReader::pushReceived(const char* bytes, int count)
{
    if (!bytes || count <= 0)
        return 0;
    const int n = std::min(count, ringFree());
    for (int i = 0; i < n; ++i) {
        m_ring[m_writePos] = descrambleReceived(static_cast<unsigned char>(bytes[i]));
        if (++m_writePos == kRingSize)
            m_writePos = 0;
    }
    return n;
}

void FrameReader::resetForNewConnection()
{
    std::memset(m_ring.get(), 0, kRingSize);
    m_readPos = m_writePos;
    m_state = HuntMarker;
}

void FrameReader::readFrames(Sink& sink, quint32 now)
{
    while (m_readPos != m_writePos) {
        const unsigned char byte = m_ring[m_readPos];
        switch (m_state) {
        case HuntMarker:
            if (byte == kFrameMarker)
                m_state = TypeNext;
            break;
        case TypeNext:
            m_frameType = static_cast<quint8>(byte - kFrameTypeOffset);
            m_state = LengthLowNext;
            break;
        case LengthLowNext:
            m_frameLength = byte;
            m_state = LengthHighNext;
            break;
        case LengthHighNext: {
            // The high byte is signed: 0x80 and above give a length far past
            // the limit, so such frames are dropped below.
            const qint32 high = static_cast<qint32>(static_cast<qint8>(byte));
            m_frameLength |= (high & 0xFFFF) << 8;
            m_payloadCount = 0;
            sink.frameProgress(m_payloadCount, m_frameLength);
            m_progressStep = std::max(m_frameLength / 50, 10);
            if (m_frameLength == 0 || m_frameLength >= kPayloadCapacity) {
                m_state = HuntMarker;
            } else {
                m_frameStartTick = now;
                m_state = Payload;
            }
            break;
        }
        case Payload:
            if (quint32(now - m_frameStartTick) > kStallMs)
                sink.frameStalled();  // the byte still counts; the disconnect follows
            if (m_payloadCount < kPayloadCapacity - 1)
                m_payload[m_payloadCount] = static_cast<char>(byte);
            ++m_payloadCount;
            if ((m_payloadCount > 0 && m_payloadCount % m_progressStep == 0) || m_payloadCount + 1 == m_frameLength)
                sink.frameProgress(m_payloadCount, m_frameLength);
            if (m_payloadCount >= m_frameLength) {
                m_state = HuntMarker;
                m_payload[std::min(m_payloadCount, kPayloadCapacity)] = 0;
                // Advance first: the sink may send requests or open dialogs.
                if (++m_readPos == kRingSize)
                    m_readPos = 0;
                sink.frameReceived(m_frameType, m_payload.get(), m_frameLength);
                continue;
            }
            break;
        }
        if (++m_readPos == kRingSize)
            m_readPos = 0;
    }
}

}  // namespace vxap
