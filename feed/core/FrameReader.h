#pragma once
// The receive ring and the frame cutter of the market-data stream.
//
// Received bytes are descrambled into a 140000-byte ring; readFrames()
// drains the ring through the frame state machine (marker 8, type + 24,
// 16-bit length, payload) and hands every complete frame to the sink before
// the next ring byte is read. The state survives between calls, so a frame
// may arrive in any number of pieces.

#include "foundation/ServiceConstants.h"

#include <QtGlobal>

#include <memory>

namespace vxap {

class FrameReader {
public:
    enum State { HuntMarker = -1, TypeNext = 0, LengthLowNext = 1, LengthHighNext = 2, Payload = 3 };

    class Sink {
    public:
        virtual ~Sink() = default;
        // payload holds length bytes followed by a zero byte and has room for
        // kPayloadCapacity + 1 bytes, so it may be decompressed in place.
        virtual void frameReceived(quint8 type, char* payload, int length) = 0;
        // The progress display of a long payload.
        virtual void frameProgress(int payloadCount, int frameLength) = 0;
        // A payload stalled for more than 15 s: the connection must go.
        virtual void frameStalled() = 0;
    };

    static constexpr int kRingSize = kPayloadCapacity;
    static constexpr quint32 kStallMs = 15000;

    FrameReader();

    // Free room in the ring; a writer never stores more than this, so
    // unread bytes are never overwritten.
    int ringFree() const;
    bool ringEmpty() const { return m_readPos == m_writePos; }

    // Descrambles and stores received bytes (at most ringFree() of them;
    // returns how many were stored).
    int pushReceived(const char* bytes, int count);

    // Drains the ring. now is a 32-bit millisecond tick. The sink may call
    // back into the owner, but not into this reader.
    void readFrames(Sink& sink, quint32 now);

    // A new connection never continues the frame of an old one.
    void resetForNewConnection();

    State state() const { return m_state; }
    quint8 frameType() const { return m_frameType; }
    int frameLength() const { return m_frameLength; }
    int payloadCount() const { return m_payloadCount; }
    int readPos() const { return m_readPos; }
    int writePos() const { return m_writePos; }

private:
    void reportProgress(Sink& sink, int before);

    std::unique_ptr<unsigned char[]> m_ring;
    std::unique_ptr<char[]> m_payload; // kPayloadCapacity + 1: room for the terminating zero
    int m_readPos = 0;
    int m_writePos = 0;
    State m_state = HuntMarker;
    quint8 m_frameType = 0;
    int m_frameLength = 0;
    int m_payloadCount = 0;
    int m_progressStep = 10;
    quint32 m_frameStartTick = 0;
};

} // namespace vxap
