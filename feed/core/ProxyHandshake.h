#pragma once
// Proxies between the client and the market-data server: the requests that
// open a SOCKS4, SOCKS5 or HTTP tunnel, the reading of the proxy's replies,
// and the removal of HTTP response headers from the stream of an HTTP POST
// tunnel.

#include "feed/core/LoginInputs.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace vxap {

struct ProxyRequests {
    QByteArray request; // SOCKS4 request, SOCKS5 CONNECT, or the HTTP request / POST header
    QByteArray authRequest; // SOCKS5 user/password sub-negotiation
};

// The greeting a SOCKS5 proxy receives first: two methods, none and
// user/password.
QByteArray socks5Greeting();

// Builds the requests for a target. modeToggle chooses, for HTTP proxies,
// CONNECT (even) or the POST tunnel (odd). Fails for SOCKS4 without an IPv4
// target and for a dotted target that is no valid address.
std::optional<ProxyRequests> buildProxyRequests(
    const ProxySettings& proxy, const QString& targetHost, quint16 targetPort, quint16 modeToggle);

// The tunnel header that precedes every request in POST mode: the POST
// header with its closing "\r\n " replaced by the Content-Length line.
QByteArray postTunnelHeader(const QByteArray& postRequest, int contentLength);

// What to do with the bytes a proxy sent during the handshake. Refused: the
// proxy answered and said no (a SOCKS status other than granted, a failed
// user/password check, no acceptable method, an HTTP status other than 200).
enum class ProxyStep { Wait, SendRequest, SendAuth, Established, Refused };
ProxyStep readProxyReply(ProxySettings::Kind kind, const QByteArray& reply);
// A short account of a refusal for the log: the SOCKS status or the HTTP
// status line.
QByteArray proxyRefusalDetail(ProxySettings::Kind kind, const QByteArray& reply);

// Removes "HTTP/1.1 200 OK" response headers (up to and including their
// empty line) from anywhere in a received stream and joins the bytes around
// them. A possible start of a header at the end of a piece is held back
// until the next piece shows what it is.
//
// Through a CONNECT tunnel the stream is the server's own after the proxy's
// one reply header: setLeadingHeaderOnly(true) removes the rest of that
// header and then passes every byte through untouched.
class HttpHeaderSkipper {
public:
    void setLeadingHeaderOnly(bool on) { m_leadingOnly = on; }
    // Appends the stream bytes of this piece (header bytes removed) to out.
    void process(const char* bytes, int count, QByteArray& out);
    void reset();
    // The rest of a header whose status line was already consumed elsewhere
    // is still to come: skip up to its empty line.
    void continueHeader() { m_inHeader = true; }
    bool inHeader() const { return m_inHeader; }
    int heldBack() const { return int(m_pending.size()); }

private:
    QByteArray m_pending;
    bool m_inHeader = false;
    bool m_leadingOnly = false;
};

} // namespace vxap
