#include "sim/SimHttpTunnel.h"

namespace vxap::sim {

namespace {

// Header bytes may be printable ASCII, tab, CR, LF or bytes of 0x80 and
// more (old-style text in values); anything else is binary, not a header.
bool isHeaderByte(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= 0x20 && u != 0x7F) || c == '\t' || c == '\r' || c == '\n';
}

// A plain decimal number of at most five digits, no sign, no blanks inside.
int parseContentLength(QByteArrayView text)
{
    if (text.isEmpty() || text.size() > 5)
        return -1;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

QString printable(QByteArrayView bytes)
{
    constexpr qsizetype kShown = 60;
    QString text = QString::fromLatin1(bytes.first(qMin(bytes.size(), kShown)));
    for (QChar& c : text) {
        if (c.unicode() < 0x20 || c.unicode() >= 0x7F)
            c = QLatin1Char('?');
    }
    return text;
}

} // namespace

QByteArray SimTunnelReader::responseHeader()
{
    return QByteArrayLiteral("HTTP/1.1 200 OK\r\n"
                             "Content-Type: application/octet-stream\r\n"
                             "Cache-Control: no-cache\r\n"
                             "Connection: Keep-Alive\r\n"
                             "\r\n");
}

QList<SimTunnelReader::Event> SimTunnelReader::feed(QByteArrayView bytes)
{
    QList<Event> out;
    qsizetype at = 0;
    while (at < bytes.size() && !failed()) {
        switch (m_state) {
        case State::BetweenRequests: {
            const char c = bytes[at];
            if (c == '\r' || c == '\n' || c == ' ' || c == '\t') {
                ++at;
                break;
            }
            m_state = State::Header;
            m_header.clear();
            m_lineStart = 0;
            m_contentLength = -1;
            break;
        }
        case State::Header: {
            const qsizetype newline = bytes.indexOf('\n', at);
            const qsizetype end = newline < 0 ? bytes.size() : newline + 1;
            const QByteArrayView piece = bytes.sliced(at, end - at);
            at = end;
            if (m_header.size() + piece.size() > kMaxHeaderBytes) {
                fail(QStringLiteral("POST header longer than %1 bytes").arg(kMaxHeaderBytes));
                break;
            }
            // The request line is ASCII; header values may carry old-style
            // text of 0x80 and more.
            const bool requestLine = m_lineStart == 0;
            for (char c : piece) {
                const auto u = static_cast<unsigned char>(c);
                if (!isHeaderByte(c) || (requestLine && u >= 0x7F)) {
                    fail(QStringLiteral("byte 0x%1 in a POST header")
                             .arg(static_cast<unsigned char>(c), 2, 16, QLatin1Char('0')));
                    break;
                }
            }
            if (failed())
                break;
            const qsizetype before = m_header.size();
            m_header += piece;
            // Say no at the first byte that cannot begin a POST.
            if (before < method().size()) {
                const qsizetype n = qMin(m_header.size(), method().size());
                if (QByteArrayView(m_header).first(n) != method().first(n)) {
                    fail(QStringLiteral("request \"%1\" is not a POST").arg(printable(m_header)));
                    break;
                }
            }
            if (newline >= 0)
                takeLine(out);
            break;
        }
        case State::Body: {
            const qsizetype n = qMin<qsizetype>(m_bodyLeft, bytes.size() - at);
            out.append({ Event::Kind::Body, bytes.sliced(at, n).toByteArray(), 0 });
            at += n;
            m_bodyLeft -= static_cast<int>(n);
            m_bodyBytes += n;
            if (m_bodyLeft == 0)
                m_state = State::BetweenRequests;
            break;
        }
        }
    }
    return out;
}

void SimTunnelReader::takeLine(QList<Event>& out)
{
    const qsizetype start = m_lineStart;
    QByteArrayView line = QByteArrayView(m_header).sliced(start, m_header.size() - start - 1);
    if (line.endsWith('\r'))
        line.chop(1);
    m_lineStart = m_header.size();
    if (line.contains('\r')) {
        fail(QStringLiteral("carriage return inside the POST header line \"%1\"").arg(printable(line)));
        return;
    }
    if (start == 0) {
        takeRequestLine(line);
        return;
    }
    if (!line.isEmpty()) {
        takeField(line);
        return;
    }
    // The client opens the tunnel with a POST that has no length and no
    // body (its proxy request, answered like any other); every later POST
    // must say how long its body is.
    if (m_contentLength < 0 && m_posts > 0) {
        fail(QStringLiteral("POST without Content-Length"));
        return;
    }
    ++m_posts;
    out.append({ Event::Kind::Header, m_header, m_contentLength });
    m_bodyLeft = qMax(0, m_contentLength);
    m_state = m_bodyLeft > 0 ? State::Body : State::BetweenRequests;
}

void SimTunnelReader::takeRequestLine(QByteArrayView line)
{
    // POST, one blank, a target of any form (path, absolute URL, host:port),
    // one blank, HTTP/1.<digit>.
    const QList<QByteArray> parts = line.toByteArray().split(' ');
    const bool ok = parts.size() == 3 && parts[0] == "POST" && !parts[1].isEmpty() && parts[2].size() == 8
        && parts[2].startsWith("HTTP/1.") && parts[2].back() >= '0' && parts[2].back() <= '9';
    if (!ok)
        fail(QStringLiteral("bad POST request line \"%1\"").arg(printable(line)));
}

void SimTunnelReader::takeField(QByteArrayView line)
{
    const qsizetype colon = line.indexOf(':');
    const QByteArrayView name = colon > 0 ? line.first(colon) : QByteArrayView();
    // A name with blanks is also how a folded continuation line looks;
    // neither is taken.
    if (name.isEmpty() || name.contains(' ') || name.contains('\t')) {
        fail(QStringLiteral("bad POST header line \"%1\"").arg(printable(line)));
        return;
    }
    const QByteArrayView value = line.sliced(colon + 1).trimmed();
    if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
        fail(QStringLiteral("POST with Transfer-Encoding \"%1\"").arg(printable(value)));
        return;
    }
    if (name.compare("Content-Length", Qt::CaseInsensitive) != 0)
        return;
    const int length = parseContentLength(value);
    if (length < 0 || length > kMaxContentLength) {
        fail(QStringLiteral("bad Content-Length \"%1\"").arg(printable(value)));
        return;
    }
    if (m_contentLength >= 0 && m_contentLength != length) {
        fail(QStringLiteral("two Content-Length values, %1 and %2").arg(m_contentLength).arg(length));
        return;
    }
    m_contentLength = length;
}

void SimTunnelReader::fail(const QString& why)
{
    m_failure = why;
    m_header.clear();
}

} // namespace vxap::sim
