// Proxy requests, the reading of proxy replies and the removal of HTTP
// response headers from a tunnelled stream.

#include "feed/core/ProxyHandshake.h"
#include "support/WireBytes.h"

#include <QTest>

using namespace vxap;
using vxap::test::bytes;

namespace {
// Builds settings with inUse set, so each test goes through the proxy path; user and password
// default to empty, which the credentials test relies on to get a request with no authorization
// header.
ProxySettings proxy(ProxySettings::Kind kind, const QString& user = {}, const QString& password = {})
{
    ProxySettings p;
    p.inUse = true;
    p.kind = kind;
    p.user = user;
    p.password = password;
    return p;
}
} // namespace

class tst_ProxyHandshake : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void requests_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("toggle");
        QTest::addColumn<QByteArray>("request");
        // The SOCKS4 connect request puts the port in two bytes, high byte first (0x48 * 256 +
        // 0x6F = 18543), then the four address bytes and a closing zero byte. A toggle of 0 means
        // CONNECT-style requests throughout.
        QTest::newRow("SOCKS4 address") << int(ProxySettings::Socks4) << "10.1.2.3" << 18543 << 0
                                        << bytes({ 4, 1, 0x48, 0x6F, 10, 1, 2, 3, 0 });
        // In the SOCKS5 request, the fourth byte gives the address type: 1 for four IPv4 bytes, 3
        // for a name with a length byte, 4 for sixteen IPv6 bytes. The port follows as two bytes,
        // high byte first, so 80 becomes 0, 80.
        QTest::newRow("SOCKS5 address") << int(ProxySettings::Socks5) << "127.0.0.1" << 80 << 0
                                        << bytes({ 5, 1, 0, 1, 127, 0, 0, 1, 0, 80 });
        // The name goes in with its length byte (9 for "open.c.vx") and is not resolved locally.
        QTest::newRow("SOCKS5 name") << int(ProxySettings::Socks5) << "open.c.vx" << 18543 << 0
                                     << bytes({ 5, 1, 0, 3, 9 }) + "open.c.vx" + bytes({ 0x48, 0x6F });
        QTest::newRow("SOCKS5 IPv6 address")
            << int(ProxySettings::Socks5) << "::1" << 80 << 0
            << bytes({ 5, 1, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 80 });
        // For CONNECT, an IPv6 host is put in brackets so the colon before the port stays clear.
        QTest::newRow("HTTP CONNECT IPv6 address")
            << int(ProxySettings::Http) << "::1" << 18543 << 0
            << QByteArray("CONNECT [::1]:18543 HTTP/1.1\r\nUser-Agent: NLU/1.21\r\n\r\n");
        QTest::newRow("HTTP CONNECT") << int(ProxySettings::Http) << "open.t.vx" << 80 << 0
                                      << QByteArray("CONNECT open.t.vx:80 HTTP/1.1\r\nUser-Agent: NLU/1.21\r\n\r\n");
        // A non-zero toggle (1 and 3 here) gives the POST form instead of CONNECT. Port 80 is left
        // out of the URL, while other ports are written, as the next row shows. Both expected
        // requests end with one space after the blank line.
        QTest::newRow("HTTP POST on port 80")
            << int(ProxySettings::Http) << "open.t.vx" << 80 << 1
            << QByteArray("POST http://open.t.vx HTTP/1.1\r\nUser-Agent: QVR/2.2\r\nAccept: */*\r\n"
                          "Proxy-Connection: Keep-Alive\r\nConnection: Keep-Alive\r\nPragma: no-cache\r\n\r\n ");
        QTest::newRow("HTTP POST on another port")
            << int(ProxySettings::Http) << "127.0.0.1" << 18543 << 3
            << QByteArray("POST http://127.0.0.1:18543 HTTP/1.1\r\nUser-Agent: QVR/2.2\r\nAccept: */*\r\n"
                          "Proxy-Connection: Keep-Alive\r\nConnection: Keep-Alive\r\nPragma: no-cache\r\n\r\n ");
    }
    void requests()
    {
        QFETCH(int, kind);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(int, toggle);
        QFETCH(QByteArray, request);
        // The result is checked before it is dereferenced, because a failed build returns
        // something that tests false.
        const auto r = buildProxyRequests(proxy(ProxySettings::Kind(kind)), host, quint16(port), quint16(toggle));
        QVERIFY(r);
        QCOMPARE(r->request, request);
    }

    void unusableTargetsFail_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("host");
        // Each row must fail outright: SOCKS4 cannot carry a name, and a host that looks like a
        // dotted address but is malformed or out of range is rejected rather than sent as a name.
        QTest::newRow("SOCKS4 needs an address") << int(ProxySettings::Socks4) << "open.c.vx";
        QTest::newRow("malformed address") << int(ProxySettings::Socks5) << "10.1.2";
        QTest::newRow("number over 255") << int(ProxySettings::Socks4) << "10.1.2.300";
        // 256 characters cannot fit the single length byte that SOCKS5 gives a name, whose maximum
        // is 255.
        QTest::newRow("name too long") << int(ProxySettings::Socks5) << QString(256, 'n');
    }
    void unusableTargetsFail()
    {
        QFETCH(int, kind);
        QFETCH(QString, host);
        QVERIFY(!buildProxyRequests(proxy(ProxySettings::Kind(kind)), host, 80, 0));
    }

    void credentials()
    {
        const auto s5 = buildProxyRequests(proxy(ProxySettings::Socks5, "usr", "secret"), "1.2.3.4", 80, 0);
        // The SOCKS5 user and password step is sent separately from the connect request: a version
        // byte of 1, then a length byte and the user, then a length byte and the password.
        QCOMPARE(s5->authRequest, bytes({ 1, 3 }) + "usr" + bytes({ 6 }) + "secret");
        const auto connect = buildProxyRequests(proxy(ProxySettings::Http, "usr", "secret"), "h", 80, 0);
        QVERIFY(connect->request.contains("Proxy-Authorization: Basic dXNyOnNlY3JldA==\r\n\r\n"));
        const auto post = buildProxyRequests(proxy(ProxySettings::Http, "usr", "secret"), "h", 80, 1);
        QVERIFY(post->request.endsWith("Pragma: no-cache\r\nProxy-Authorization: Basic dXNyOnNlY3JldA==\r\n\r\n "));
        // A long user name still gives one header line.
        const auto longUser = buildProxyRequests(proxy(ProxySettings::Http, QString(80, 'u'), "p"), "h", 80, 0);
        // The four line ends are the request line, User-Agent, Proxy-Authorization and the blank
        // line, so the encoded credential is not wrapped onto further lines even when it is long.
        QCOMPARE(longUser->request.count("\r\n"), 4);
        // ":" alone is no credential.
        QVERIFY(!buildProxyRequests(proxy(ProxySettings::Http), "h", 80, 0)->request.contains("Authorization"));
    }

    void tunnelHeaderCarriesTheLength()
    {
        const auto post = buildProxyRequests(proxy(ProxySettings::Http), "127.0.0.1", 9000, 1);
        // The header is built from an already built POST request with a body length of 10; the
        // request's trailing space is not carried into it.
        const QByteArray header = postTunnelHeader(post->request, 10);
        QVERIFY(header.startsWith("POST http://127.0.0.1:9000 HTTP/1.1\r\n"));
        QVERIFY(header.endsWith("Pragma: no-cache\r\nContent-Length: 10\r\n\r\n"));
    }

    void replies_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("step");
        // readProxyReply gets only the proxy kind and the bytes received so far, so each expected
        // step must follow from those bytes alone. SOCKS4 replies are 8 bytes long, and fewer
        // bytes give Wait.
        QTest::newRow("SOCKS4 granted") << int(ProxySettings::Socks4) << bytes({ 0, 0x5A, 0, 0, 0, 0, 0, 0 })
                                        << int(ProxyStep::Established);
        QTest::newRow("SOCKS4 short") << int(ProxySettings::Socks4) << bytes({ 0, 0x5A, 0 }) << int(ProxyStep::Wait);
        QTest::newRow("SOCKS4 rejected") << int(ProxySettings::Socks4) << bytes({ 0, 0x5B, 0, 0, 0, 0, 0, 0 })
                                         << int(ProxyStep::Refused);
        QTest::newRow("SOCKS4 no identd")
            << int(ProxySettings::Socks4) << bytes({ 0, 0x5C, 0, 0, 0, 0, 0, 0 }) << int(ProxyStep::Refused);
        QTest::newRow("SOCKS4 identd mismatch")
            << int(ProxySettings::Socks4) << bytes({ 0, 0x5D, 0, 0, 0, 0, 0, 0 }) << int(ProxyStep::Refused);
        // The SOCKS5 rows cover the method choice (first byte 5), the reply to the user step
        // (first byte 1) and the connect reply, whose second byte is 0 only on success.
        QTest::newRow("SOCKS5 no auth") << int(ProxySettings::Socks5) << bytes({ 5, 0 }) << int(ProxyStep::SendRequest);
        QTest::newRow("SOCKS5 wants user") << int(ProxySettings::Socks5) << bytes({ 5, 2 }) << int(ProxyStep::SendAuth);
        QTest::newRow("SOCKS5 auth ok") << int(ProxySettings::Socks5) << bytes({ 1, 0 }) << int(ProxyStep::SendRequest);
        QTest::newRow("SOCKS5 auth refused")
            << int(ProxySettings::Socks5) << bytes({ 1, 1 }) << int(ProxyStep::Refused);
        QTest::newRow("SOCKS5 no method")
            << int(ProxySettings::Socks5) << bytes({ 5, 0xFF }) << int(ProxyStep::Refused);
        QTest::newRow("SOCKS5 connected")
            << int(ProxySettings::Socks5) << bytes({ 5, 0, 0, 1, 127, 0, 0, 1, 0, 80 }) << int(ProxyStep::Established);
        QTest::newRow("SOCKS5 connect refused")
            << int(ProxySettings::Socks5) << bytes({ 5, 5, 0, 1, 0, 0, 0, 0, 0, 0 }) << int(ProxyStep::Refused);
        QTest::newRow("SOCKS5 one byte") << int(ProxySettings::Socks5) << bytes({ 5 }) << int(ProxyStep::Wait);
        QTest::newRow("HTTP 200") << int(ProxySettings::Http)
                                  << QByteArray("HTTP/1.0 200 Connection established\r\nProxy-agent: x\r\n\r\n")
                                  << int(ProxyStep::Established);
        // The "200" inside a later header line must not count; only the status code on the status
        // line decides.
        QTest::newRow("HTTP 407") << int(ProxySettings::Http)
                                  << QByteArray("HTTP/1.0 407 Proxy Authentication Required\r\nX: 200\r\n\r\n")
                                  << int(ProxyStep::Refused);
        QTest::newRow("HTTP status line cut")
            << int(ProxySettings::Http) << QByteArray("HTTP/1.0 2") << int(ProxyStep::Wait);
    }
    void replies()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, reply);
        QFETCH(int, step);
        QCOMPARE(int(readProxyReply(ProxySettings::Kind(kind), reply)), step);
    }

    void headersAreRemovedAnywhere_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray header = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n\r\n";
        QTest::newRow("in front") << header + "frames" << QByteArray("frames");
        QTest::newRow("inside a frame") << "fra" + header + "mes" << QByteArray("frames");
        QTest::newRow("two headers") << header + "ab" + header + "cd" << QByteArray("abcd");
        QTest::newRow("no header") << QByteArray("HTTP/1.0 and H alone") << QByteArray("HTTP/1.0 and H alone");
        // Explicit lengths keep the zero bytes. A lone H before the header and CR LF after it must
        // pass through and must not disturb the matching.
        QTest::newRow("binary around") << QByteArray("\x00H\xff", 3) + header + QByteArray("\r\n\x00", 3)
                                       << QByteArray("\x00H\xff\r\n\x00", 6);
    }
    void headersAreRemovedAnywhere()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QByteArray, expected);
        // Each stream is cut into pieces of several sizes, from single bytes up to one piece, so a
        // header split across piece boundaries at any point must still be removed the same way.
        for (int piece : { 1, 2, 5, 16, 1000 }) {
            HttpHeaderSkipper skipper;
            QByteArray out;
            for (qsizetype at = 0; at < stream.size(); at += piece) {
                const QByteArray part = stream.mid(at, piece);
                skipper.process(part.constData(), int(part.size()), out);
            }
            QCOMPARE(out, expected);
            // At the end of a complete stream nothing may stay buffered, and the skipper must not
            // still be inside a header.
            QCOMPARE(skipper.heldBack(), 0);
            QVERIFY(!skipper.inHeader());
        }
    }

    // Through CONNECT only the rest of the proxy's reply header is removed;
    // after it the server's bytes pass untouched, whatever they look like.
    void connectTunnelPassesTheStreamUntouched()
    {
        const QByteArray stream = QByteArray("Proxy-agent: x\r\n\r\n") + "abHTTP/1.1 200 OK\r\n\r\ncdH";
        for (int piece : { 1, 3, 1000 }) {
            HttpHeaderSkipper skipper;
            // The status line was already consumed during the handshake, so the skipper starts
            // inside the header with continueHeader. Leading-only mode stops it from treating the
            // server's later "HTTP/1.1 200 OK" as another header.
            skipper.setLeadingHeaderOnly(true);
            skipper.continueHeader();
            QByteArray out;
            for (qsizetype at = 0; at < stream.size(); at += piece) {
                const QByteArray part = stream.mid(at, piece);
                skipper.process(part.constData(), int(part.size()), out);
            }
            QCOMPARE(out, QByteArray("abHTTP/1.1 200 OK\r\n\r\ncdH"));
            // The trailing H is not held back either, because in leading-only mode nothing after
            // the first header is treated as a possible header start.
            QCOMPARE(skipper.heldBack(), 0);
        }
    }

    void possibleHeaderStartWaitsForTheNextPiece()
    {
        HttpHeaderSkipper skipper;
        QByteArray out;
        // The six bytes "HTTP/1" could begin a status line, so they are held back instead of being
        // written to out until more data decides.
        skipper.process("abHTTP/1", 8, out);
        QCOMPARE(out, QByteArray("ab"));
        QCOMPARE(skipper.heldBack(), 6);
        skipper.process(".0 x", 4, out); // not the status line after all
        QCOMPARE(out, QByteArray("abHTTP/1.0 x"));
        QCOMPARE(skipper.heldBack(), 0);
    }
};

// The tests need no application object, so the appless main is enough.
QTEST_APPLESS_MAIN(tst_ProxyHandshake)
#include "tst_proxyhandshake.moc"
