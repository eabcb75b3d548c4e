#include "feed/core/FrameReader.h"

#include "feed/core/WireScramble.h"

#include <algorithm>
#include <cstring>

namespace vxap {

FrameReader::FrameReader()
    : m_ring(std::make_unique<unsigned char[]>(kRingSize))
    , m_payload(std::make_unique<char[]>(kPayloadCapacity + 1))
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
        m_ring[static_cast<std::size_t>(m_writePos)] = descrambleReceived(static_cast<unsigned char>(bytes[i]));
        if (++m_writePos == kRingSize)
            m_writePos = 0;
    }
    return n;
}

void FrameReader::reportProgress(Sink& sink, int before)
{
    // The counts c in (before, m_payloadCount] that are a multiple of the
    // step or one short of the frame's end, in order.
    const int last = m_frameLength - 1;
    bool lastSent = !(last > before && last <= m_payloadCount);
    for (int c = (before / m_progressStep + 1) * m_progressStep; c <= m_payloadCount; c += m_progressStep) {
        if (!lastSent && last < c) {
            sink.frameProgress(last, m_frameLength);
            lastSent = true;
        }
        if (c == last)
            lastSent = true;
        sink.frameProgress(c, m_frameLength);
    }
    if (!lastSent)
        sink.frameProgress(last, m_frameLength);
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
        const unsigned char byte = m_ring[static_cast<std::size_t>(m_readPos)];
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
            const qint32 high = byte < 0x80 ? byte : byte - 0x100;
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
        case Payload: {
            if (quint32(now - m_frameStartTick) > kStallMs)
                sink.frameStalled(); // the bytes still count; the disconnect follows
            // Take the payload in one piece as far as the ring holds it
            // contiguously; progress is reported at the same counts as if
            // the bytes came one by one.
            const int contiguous = (m_writePos > m_readPos ? m_writePos : kRingSize) - m_readPos;
            const int n = std::min(contiguous, m_frameLength - m_payloadCount);
            const int room = std::max(0, std::min(n, (kPayloadCapacity - 1) - m_payloadCount));
            std::memcpy(m_payload.get() + m_payloadCount, m_ring.get() + m_readPos, std::size_t(room));
            const int before = m_payloadCount;
            m_payloadCount += n;
            m_readPos += n;
            if (m_readPos == kRingSize)
                m_readPos = 0;
            reportProgress(sink, before);
            if (m_payloadCount >= m_frameLength) {
                m_state = HuntMarker;
                m_payload[static_cast<std::size_t>(std::min(m_payloadCount, kPayloadCapacity))] = 0;
                sink.frameReceived(m_frameType, m_payload.get(), m_frameLength);
            }
            continue;
        }
        }
        if (++m_readPos == kRingSize)
            m_readPos = 0;
    }
}

} // namespace vxap
