#pragma once
// The HTTP POST tunnel as the server sees it. A client behind an HTTP proxy
// that only forwards plain requests wraps every request it sends in a POST:
//
//   POST <any target> HTTP/1.x\r\n
//   header lines\r\n            (a proxy may add, drop or rewrite them)
//   Content-Length: n\r\n
//   \r\n
//   n body bytes                (scrambled requests, as on a raw connection)
//
// The client opens the tunnel with its proxy request, a POST without
// Content-Length (followed by a blank), and waits for the response header
// before it sends any request; that first POST has no body. Every later
// POST must have a Content-Length.
//
// The bodies, joined, are the client's request stream: a body may hold
// several requests and a request may continue in the next body. The server
// answers every POST with one response header (tunnelResponseHeader()) in
// its output stream, followed by whatever that request causes; there is no
// Content-Length, the response runs until the connection closes.
//
// SimTunnelReader cuts the incoming bytes into POST headers and body bytes.
// It trusts nothing: a header block over kMaxHeaderBytes, a request line
// that is not "POST <target> HTTP/1.<digit>" in printable ASCII, a control
// byte in a header, a header line without a name (or a folded one), a
// Content-Length that is absent (after the first POST), repeated with
// another value, not a plain decimal number or over kMaxContentLength, or
// any Transfer-Encoding make the stream unusable: the reader stops for good
// and the server drops the connection. Blank lines (and stray blanks)
// between requests are skipped.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace vxap::sim {

// One POST received on a tunnel connection.
struct SimTunnelPost {
    // The header block as received: request line through the empty line.
    QByteArray header;
    // -1 when the header had none (only the opening POST, whose body is
    // empty).
    int contentLength = 0;
    // Where its body starts in the request stream (all bodies joined).
    qint64 bodyOffset = 0;
};

class SimTunnelReader {
public:
    static constexpr qsizetype kMaxHeaderBytes = 16 * 1024;
    static constexpr int kMaxContentLength = 60000;

    struct Event {
        enum class Kind { Header, Body };
        Kind kind = Kind::Header;
        // Header: the header block as received. Body: body bytes.
        QByteArray bytes;
        // Header: its Content-Length, -1 when it had none.
        int contentLength = 0;
    };

    // The bytes the server writes for every POST.
    static QByteArray responseHeader();
    // The first bytes of a tunnel connection, before any scrambled byte.
    static QByteArrayView method() { return "POST "; }

    // Cuts raw bytes; returns the headers completed and the body bytes
    // received, in stream order. What comes before a failure is returned;
    // nothing once failed.
    QList<Event> feed(QByteArrayView bytes);

    bool failed() const { return !m_failure.isEmpty(); }
    QString failure() const { return m_failure; }
    // POST headers completed so far.
    int posts() const { return m_posts; }
    // Body bytes received so far (the length of the request stream).
    qint64 bodyBytes() const { return m_bodyBytes; }
    // True while a header block is incomplete or a body has bytes to come.
    bool midRequest() const { return m_state != State::BetweenRequests; }

private:
    enum class State { BetweenRequests, Header, Body };

    // Checks the line that ends m_header (it has its '\n'); at the empty
    // line, completes the header into out.
    void takeLine(QList<Event>& out);
    void takeRequestLine(QByteArrayView line);
    void takeField(QByteArrayView line);
    void fail(const QString& why);

    State m_state = State::BetweenRequests;
    QByteArray m_header; // the block being read
    qsizetype m_lineStart = 0; // start of the current line in m_header
    int m_contentLength = -1; // of the block being read; -1 = none yet
    int m_bodyLeft = 0;
    int m_posts = 0;
    qint64 m_bodyBytes = 0;
    QString m_failure;
};

} // namespace vxap::sim
