#pragma once
// Payload decompression of the market-data stream and the small encoders
// used around it: CRC-16 of packed requests, Base64 of proxy credentials and
// the MD5 hex digest of web page tickets.

#include <QByteArray>
#include <QByteArrayView>

namespace vxap {

class W_LZO1X_Compressor;

// The client's version text read as a decimal number (2.2196), the value the
// protocol thresholds are compared with.
double clientVersionNumber();

// Decompresses a received payload in place and returns its new length, or -1
// when the payload must be dropped.
//   - clientVersion <= 1.04: payloads are plain, length is returned unchanged.
//   - clientVersion >= 1.21 and a first byte other than 'x': LZO1X, always
//     through the bounds-checked decompressor of lzo (null lzo: -1).
//   - otherwise: a zlib stream, inflated whole by libdeflate with one
//     decompressor per thread.
// The output may be at most kPayloadCapacity (140000) bytes; it is copied
// over the payload and followed by a zero byte, so payload must hold
// bufferCapacity bytes with bufferCapacity >= output + 1 (a frame reader
// keeps kPayloadCapacity + 1). Only the output buffer is allocated per call.
int Decompress(char* payload, int length, int bufferCapacity, W_LZO1X_Compressor* lzo, double clientVersion);

// The same for a payload held in a QByteArray, resized to the new length on
// success and left unchanged on failure.
int Decompress(QByteArray& payload, W_LZO1X_Compressor* lzo, double clientVersion);

// Inflates a whole zlib stream (no LZO, whatever its first byte) into at most
// kPayloadCapacity bytes; an empty result for a stream that must be dropped.
QByteArray InflateZlib(QByteArrayView stream);

// CRC-16/ARC: reflected polynomial 0x8005, initial value 0, no final XOR.
// 0 for no bytes (and for a null pointer or negative count).
quint16 Crc16(const char* bytes, qsizetype count);
inline quint16 Crc16(QByteArrayView bytes)
{
    return Crc16(bytes.data(), bytes.size());
}

// Standard Base64 with '=' padding; a "\r\n" follows every 76 output
// characters, including the last ones when the text ends on a full line.
QByteArray Base64Encode(QByteArrayView bytes);

// The MD5 digest of text as 32 lowercase hex digits; empty for empty text.
QByteArray Md5Hex(QByteArrayView text);

// Writes the digest and a terminating zero into output and returns output;
// returns nullptr and writes nothing when text is empty, output is null or
// outputCapacity is 32 or less.
char* Md5Hex(QByteArrayView text, char* output, int outputCapacity);

} // namespace vxap
