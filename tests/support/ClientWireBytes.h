#pragma once
// The client's side of the protocol, written out from the protocol rules for
// the simulator's tests (its own scrambling, request building and frame
// cutting), so that the simulator's code is never its own judge.

#include "foundation/ServiceConstants.h"
#include "support/ZlibBytes.h"

#include <QByteArray>
#include <QList>
#include <QStringEncoder>
#include <QStringView>

#include <lzo/lzo1x.h>

namespace vxap::test {

inline unsigned char byteAt(const QByteArray& bytes, qsizetype i)
{
    return static_cast<unsigned char>(bytes[i]);
}

// Client to server: each byte becomes ((b + addend) mod 256) ^ key.
inline QByteArray clientScramble(const QByteArray& plain)
{
    QByteArray out = plain;
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i] = static_cast<char>(static_cast<unsigned char>(byteAt(plain, i) + vxap::kTxAddend) ^ vxap::kTxXorKey);
    return out;
}

// Server to client: each byte becomes ((b ^ key) - subtrahend) mod 256.
inline QByteArray clientDescramble(const QByteArray& wire)
{
    QByteArray out = wire;
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i]
            = static_cast<char>(static_cast<unsigned char>((byteAt(wire, i) ^ vxap::kRxXorKey) - vxap::kRxSubtrahend));
    return out;
}

// Short form: class 7, code, (total - 3) mod 256, body.
inline QByteArray shortRequest(quint8 code, const QByteArray& body)
{
    QByteArray plain;
    plain += char(7);
    plain += char(code);
    plain += char(body.size() & 0xFF);
    plain += body;
    return clientScramble(plain);
}

// CRC-16/ARC, bit by bit.
inline quint16 crc16Arc(const QByteArray& bytes)
{
    quint16 crc = 0;
    for (char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<quint16>((crc >> 1) ^ 0xA001) : static_cast<quint16>(crc >> 1);
    }
    return crc;
}

// What the client's packer and long-form sender put on the wire: class 6,
// code, 16-bit (total - 4), the (optionally compressed) body, its CRC.
inline QByteArray packedRequest(quint8 code, const QByteArray& body, bool compressBody)
{
    const QByteArray packed = compressBody ? zlibCompress(body) : body;
    QByteArray plain;
    plain += char(6);
    plain += char(code);
    plain += QByteArray(2, '\0');
    plain += packed;
    const quint16 crc = crc16Arc(packed);
    plain += char(crc & 0xFF);
    plain += char(crc >> 8);
    const auto field = static_cast<quint16>(plain.size() - 4);
    plain[2] = char(field & 0xFF);
    plain[3] = char(field >> 8);
    return clientScramble(plain);
}

inline QByteArray lzoUnpack(const QByteArray& packed)
{
    QByteArray out(vxap::kPayloadCapacity, '\0');
    lzo_uint length = static_cast<lzo_uint>(out.size());
    if (lzo1x_decompress_safe(reinterpret_cast<const unsigned char*>(packed.constData()),
            static_cast<lzo_uint>(packed.size()), reinterpret_cast<unsigned char*>(out.data()), &length, nullptr)
        != LZO_E_OK)
        return "<lzo error>";
    out.truncate(static_cast<qsizetype>(length));
    return out;
}

inline QByteArray zlibUnpack(const QByteArray& packed)
{
    return zlibUncompress(packed, vxap::kPayloadCapacity).value_or("<zlib error>");
}

// The client's rule: a payload beginning with 'x' is zlib, any other LZO1X.
inline QByteArray unpack(const QByteArray& payload)
{
    return payload.startsWith('x') ? zlibUnpack(payload) : lzoUnpack(payload);
}

inline QByteArray big5(QStringView text)
{
    QStringEncoder encoder("Big5");
    return encoder.encode(text);
}

inline QByteArray gbk(QStringView text)
{
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

struct Frame {
    int type = -1;
    QByteArray payload; // as received (compressed or not)
    int readIndex = -1; // which receive completed it
};

// Cuts descrambled bytes into frames the way the client does: hunt for 8,
// type - 24, length low and high; a zero length or a high byte of 0x80 or
// more drops the header and hunting resumes.
class FrameCutter {
public:
    QList<Frame> feed(const QByteArray& plain, int readIndex)
    {
        QList<Frame> done;
        for (char c : plain) {
            const auto b = static_cast<unsigned char>(c);
            switch (m_state) {
            case -1:
                if (b == 8)
                    m_state = 0;
                break;
            case 0:
                m_type = static_cast<unsigned char>(b - 24);
                m_state = 1;
                break;
            case 1:
                m_length = b;
                m_state = 2;
                break;
            case 2:
                if (b >= 0x80 || (m_length | (b << 8)) == 0) {
                    ++m_rejectedHeaders;
                    m_state = -1;
                    break;
                }
                m_length |= b << 8;
                m_payload.clear();
                m_state = 3;
                break;
            case 3:
                m_payload += c;
                if (m_payload.size() == m_length) {
                    done.append({ m_type, m_payload, readIndex });
                    m_state = -1;
                }
                break;
            }
        }
        return done;
    }
    bool midFrame() const { return m_state != -1; }
    int rejectedHeaders() const { return m_rejectedHeaders; }

private:
    int m_state = -1;
    int m_type = 0;
    int m_length = 0;
    QByteArray m_payload;
    int m_rejectedHeaders = 0;
};

inline QByteArray loginBody(const QByteArray& name, const QByteArray& password)
{
    return QByteArray(vxap::kBrandTag) + 'h' + name + ',' + password;
}

// The login request sequence of a connecting client: keep-alive first.
inline QByteArray loginRequests(const QByteArray& name, const QByteArray& password)
{
    return shortRequest(29, QByteArray(vxap::kClientVersion) + ';') + shortRequest(24, loginBody(name, password));
}

// --- The HTTP tunnel, the client's side -------------------------------------

// The header the client writes before each request it sends through the
// tunnel.
inline QByteArray clientPostHeader(quint16 port, qsizetype contentLength)
{
    return "POST http://127.0.0.1:" + QByteArray::number(port)
        + " HTTP/1.1\r\nUser-Agent: QVR/2.2\r\nAccept: */*\r\nProxy-Connection: Keep-Alive\r\n"
          "Connection: Keep-Alive\r\nPragma: no-cache\r\nContent-Length: "
        + QByteArray::number(contentLength) + "\r\n\r\n";
}

// The client's proxy request in tunnel mode, sent once when it connects:
// no length, no body, a blank after the empty line. The client sends
// nothing more before it has the response header.
inline QByteArray clientOpeningHeader(quint16 port)
{
    return "POST http://127.0.0.1:" + QByteArray::number(port)
        + " HTTP/1.1\r\nUser-Agent: QVR/2.2\r\nAccept: */*\r\nProxy-Connection: Keep-Alive\r\n"
          "Connection: Keep-Alive\r\nPragma: no-cache\r\n\r\n ";
}

// The opening request as tinyproxy passes it on. It rewrites the first
// request only and relays everything after it as it is, the blank
// included.
inline QByteArray tinyproxyOpeningHeader(quint16 port)
{
    return "POST / HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port)
        + "\r\nConnection: close\r\nVia: 1.1 proxy (tinyproxy/1.11.1)\r\nUser-Agent: QVR/2.2\r\nAccept: */*\r\n"
          "Pragma: no-cache\r\n\r\n";
}

// The same as a proxy that forwards plain HTTP passes it on: path-only
// target, its own headers added, names in another case.
inline QByteArray proxiedPostHeader(quint16 port, qsizetype contentLength)
{
    return "POST / HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port)
        + "\r\nConnection: close\r\nVia: 1.1 proxy (tinyproxy/1.11)\r\nX-Forwarded-For: 127.0.0.1\r\n"
          "user-agent: QVR/2.2\r\naccept: */*\r\npragma: no-cache\r\ncontent-length: "
        + QByteArray::number(contentLength) + "\r\n\r\n";
}

} // namespace vxap::test
