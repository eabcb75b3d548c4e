/*
 * Builds the bytes that open a tunnel through a SOCKS4, SOCKS5 or HTTP proxy, reads each proxy
 * reply into the next handshake step, and strips proxy response headers from the received stream.
 * For SOCKS5 the greeting goes first, and readProxyReply's SendAuth and SendRequest answers say
 * which of the built requests follows. In POST mode, postTunnelHeader turns the stored POST
 * request into the header placed before each body. HttpHeaderSkipper keeps its state between
 * received pieces, so a header split across two reads is still recognised.
 */
#include "feed/core/ProxyHandshake.h"

#include "foundation/PayloadCodec.h"

#include <QHostAddress>
#include <QStringList>

#include <cstring>

namespace vxap {

namespace {
// process compares and skips exactly kStatusLength bytes, so it must equal the length of
// kStatusLine (15); kHeaderEndLength likewise matches the 4 bytes of kHeaderEnd.
constexpr char kStatusLine[] = "HTTP/1.1 200 OK";
constexpr int kStatusLength = 15;
constexpr char kHeaderEnd[] = "\r\n\r\n";
constexpr int kHeaderEndLength = 4;

// True for text of only digits and dots with at least one dot, such as "1.2.3". Such a host is
// taken as an IPv4 literal and must then pass ipv4Bytes, so "1.2.3" makes buildProxyRequests fail
// instead of being sent as a name.
bool looksDotted(const QString& host)
{
    for (const QChar c : host) {
        if (!(c.isDigit() || c == QLatin1Char('.')))
            return false;
    }
    return host.contains(QLatin1Char('.'));
}

// The four bytes of a dotted IPv4 address.
std::optional<QByteArray> ipv4Bytes(const QString& host)
{
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    QByteArray bytes;
    for (const QString& p : parts) {
        bool ok = false;
        const uint v = p.toUInt(&ok);
        // Each part needs 1 to 3 digits worth at most 255; "256", or the empty part of "1..2.3",
        // rejects the whole address.
        if (!ok || v > 255 || p.isEmpty() || p.size() > 3)
            return std::nullopt;
        bytes.append(char(v));
    }
    return bytes;
}

// Network byte order: port 8080 (0x1F90) gives the bytes 0x1F, 0x90.
QByteArray portBytes(quint16 port)
{
    QByteArray b;
    b.append(char(port >> 8)).append(char(port & 0xFF));
    return b;
}
} // namespace

QByteArray socks5Greeting()
{
    return QByteArray("\x05\x02\x00\x02", 4);
}

std::optional<ProxyRequests> buildProxyRequests(
    const ProxySettings& proxy, const QString& host, quint16 port, quint16 modeToggle)
{
    ProxyRequests r;
    // Only the IPv6 result of this parse is used; IPv4 text goes through looksDotted, so the same
    // dotted rules hold for every proxy kind.
    const QHostAddress literal(host);
    const bool ipv6 = literal.protocol() == QAbstractSocket::IPv6Protocol;
    const bool dotted = !ipv6 && looksDotted(host);
    const std::optional<QByteArray> address = dotted ? ipv4Bytes(host) : std::nullopt;
    // A dotted host that is not four valid octets fails here for every kind, HTTP included.
    if (dotted && !address)
        return std::nullopt;
    switch (proxy.kind) {
    case ProxySettings::Socks4:
        if (!address)
            return std::nullopt; // SOCKS4 reaches addresses only
        // Version 4, command 1 (connect), the port, the four address bytes and an empty
        // zero-terminated user id.
        r.request = QByteArray("\x04\x01", 2) + portBytes(port) + *address + QByteArray(1, '\0');
        break;
    case ProxySettings::Socks5: {
        if (address) {
            // The address type byte is 0x01 for four IPv4 bytes, 0x04 for sixteen IPv6 bytes, and
            // 0x03 for a name preceded by its one-byte length, which is why names over 255 bytes
            // are refused.
            r.request = QByteArray("\x05\x01\x00\x01", 4) + *address + portBytes(port);
        } else if (ipv6) {
            const Q_IPV6ADDR v6 = literal.toIPv6Address();
            r.request = QByteArray("\x05\x01\x00\x04", 4) + QByteArray(reinterpret_cast<const char*>(v6.c), sizeof v6.c)
                + portBytes(port);
        } else {
            const QByteArray name = host.toLatin1();
            if (name.isEmpty() || name.size() > 255)
                return std::nullopt;
            r.request = QByteArray("\x05\x01\x00\x03", 4) + char(name.size()) + name + portBytes(port);
        }
        // Built whatever method the proxy later picks. Each field is cut to 255 bytes so its
        // length fits one byte; the leading 0x01 is the sub-negotiation version.
        const QByteArray user = proxy.user.toUtf8().left(255);
        const QByteArray password = proxy.password.toUtf8().left(255);
        r.authRequest = QByteArray(1, '\x01') + char(user.size()) + user + char(password.size()) + password;
        break;
    }
    case ProxySettings::Http: {
        // For example, modeToggle 3 selects the POST tunnel and 4 selects CONNECT.
        const bool post = modeToggle % 2 == 1;
        const QByteArray name = ipv6 ? '[' + host.toLatin1() + ']' : host.toLatin1();
        // The port is left out only for POST to port 80; CONNECT always names it, e.g. "host:443".
        const QByteArray target = (post && port == 80) ? name : name + ':' + QByteArray::number(port);
        const QByteArray credentials = proxy.user.toUtf8() + ':' + proxy.password.toUtf8();
        QByteArray authLine;
        // An empty user and password give just ":", so no authorization line is sent.
        if (credentials.size() > 1) {
            // The encoder breaks long output into lines; a header needs one.
            authLine = "Proxy-Authorization: Basic " + Base64Encode(credentials).replace("\r\n", "") + "\r\n";
        }
        if (!post) {
            r.request = "CONNECT " + target + " HTTP/1.1\r\nUser-Agent: NLU/1.21\r\n" + authLine + "\r\n";
        } else {
            // postTunnelHeader relies on this request ending in "\r\n ", whose last three
            // characters it cuts off.
            r.request = "POST http://" + target
                + " HTTP/1.1\r\nUser-Agent: QVR/2.2\r\nAccept: */*\r\nProxy-Connection: Keep-Alive\r\n"
                  "Connection: Keep-Alive\r\nPragma: no-cache\r\n"
                + authLine + "\r\n ";
        }
        break;
    }
    }
    return r;
}

QByteArray postTunnelHeader(const QByteArray& postRequest, int contentLength)
{
    // The header ends in "\r\n\r\n "; its last three characters give way
    // to the Content-Length line and the empty line.
    return postRequest.left(postRequest.size() - 3) + "Content-Length: " + QByteArray::number(contentLength)
        + "\r\n\r\n";
}

ProxyStep readProxyReply(ProxySettings::Kind kind, const QByteArray& reply)
{
    const auto byte = [&reply](qsizetype i) { return static_cast<unsigned char>(reply.at(i)); };
    switch (kind) {
    case ProxySettings::Socks4:
        // Version 0, then the status: 0x5A granted, 0x5B-0x5D refused.
        if (reply.size() < 8)
            return ProxyStep::Wait;
        // Once eight bytes are in, only the status byte is read: 0x5A is granted, any other value
        // a refusal.
        return byte(1) == 0x5A ? ProxyStep::Established : ProxyStep::Refused;
    case ProxySettings::Socks5:
        // A two-byte reply is either the method choice, with the method in the second byte, or the
        // user/password answer when the first byte is 0x01.
        if (reply.size() == 2) {
            if (byte(0) == 0x01) // the user/password check
                return byte(1) == 0x00 ? ProxyStep::SendRequest : ProxyStep::Refused;
            if (byte(1) == 0x00)
                return ProxyStep::SendRequest; // no authentication
            if (byte(1) == 0x02)
                return ProxyStep::SendAuth;
            return ProxyStep::Refused; // 0xFF: none of the offered methods
        }
        // The CONNECT counts as established once three bytes show success 0 and reserved 0,
        // without waiting for the bound address that follows.
        if (reply.size() >= 3 && byte(1) == 0x00 && byte(2) == 0x00)
            return ProxyStep::Established;
        if (reply.size() >= 3 && byte(0) == 0x05 && byte(1) != 0x00)
            return ProxyStep::Refused; // the CONNECT failed with this reply code
        return ProxyStep::Wait;
    case ProxySettings::Http: {
        const qsizetype end = reply.indexOf("\r\n");
        if (end < 0)
            return ProxyStep::Wait; // the status line is not complete yet
        // Only the first line is read, and any "200" on it counts: "HTTP/1.1 200 Connection
        // established" is Established, "HTTP/1.1 407 ..." Refused.
        return reply.left(end).contains("200") ? ProxyStep::Established : ProxyStep::Refused;
    }
    }
    return ProxyStep::Wait;
}

QByteArray proxyRefusalDetail(ProxySettings::Kind kind, const QByteArray& reply)
{
    if (kind == ProxySettings::Http) {
        const qsizetype end = reply.indexOf("\r\n");
        return (end >= 0 ? reply.left(end) : reply).left(120);
    }
    // For SOCKS, the first two bytes in hex, e.g. "00 5b" for a SOCKS4 refusal.
    return reply.left(2).toHex(' ');
}

// The leading-header-only setting is left as it is.
void HttpHeaderSkipper::reset()
{
    m_pending.clear();
    m_inHeader = false;
}

// The held-back bytes are joined with the new piece, so a status line or empty line split across
// pieces still matches; whatever cannot be decided yet goes back into m_pending and is not output.
void HttpHeaderSkipper::process(const char* bytes, int count, QByteArray& out)
{
    // Once a CONNECT tunnel's leading header is skipped, each piece is copied without a scan.
    if (m_leadingOnly && !m_inHeader && m_pending.isEmpty()) {
        if (bytes && count > 0)
            out.append(bytes, count);
        return;
    }
    QByteArray data = m_pending;
    if (bytes && count > 0)
        data.append(bytes, count);
    m_pending.clear();
    const char* p = data.constData();
    const qsizetype n = data.size();
    qsizetype i = 0;
    while (i < n) {
        if (!m_inHeader && m_leadingOnly) {
            out.append(p + i, n - i);
            break;
        }
        if (!m_inHeader) {
            // Copy everything up to the next possible status line at once.
            const void* h = memchr(p + i, kStatusLine[0], size_t(n - i));
            const qsizetype next = h ? static_cast<const char*>(h) - p : n;
            out.append(p + i, next - i);
            i = next;
            if (i == n)
                break;
            const qsizetype avail = std::min<qsizetype>(kStatusLength, n - i);
            // Only the bytes present are compared. A mismatch sends this 'H' out and the scan goes
            // on after it; a full 15-byte match enters the header.
            if (memcmp(p + i, kStatusLine, size_t(avail)) != 0) {
                out.append(p[i++]);
            } else if (avail < kStatusLength) {
                // Example: a piece ending "dataHTTP/1." outputs "data" and holds back the 7 bytes
                // "HTTP/1.", which heldBack() reports.
                m_pending = data.mid(i); // decided by the next piece
                return;
            } else {
                m_inHeader = true;
                i += kStatusLength;
            }
            continue;
        }
        // Inside a header: drop bytes up to and including the empty line.
        const void* r = memchr(p + i, '\r', size_t(n - i));
        // With no '\r' left, the rest of the piece is header and is dropped, and m_inHeader stays
        // true for the next piece.
        if (!r)
            break;
        i = static_cast<const char*>(r) - p;
        const qsizetype avail = std::min<qsizetype>(kHeaderEndLength, n - i);
        // The "\r\n" that ends each header line only advances one byte; just the full "\r\n\r\n"
        // ends the header, and a partial one at the end is held back.
        if (memcmp(p + i, kHeaderEnd, size_t(avail)) != 0) {
            ++i;
        } else if (avail < kHeaderEndLength) {
            m_pending = data.mid(i);
            return;
        } else {
            m_inHeader = false;
            i += kHeaderEndLength;
        }
    }
}

} // namespace vxap
