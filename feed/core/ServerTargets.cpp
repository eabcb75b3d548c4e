/*
 * Works out connection targets and keeps the service domains and the last resolved address in the
 * registry, scrambled byte by byte. chooseServerTarget maps a rotating server index onto host
 * labels and ports by edition, and commandLineTarget applies the same parity rule to a fixed host.
 * The load and save pairs go through scrambleStored and unscrambleStored, so any value read back
 * must have been written by the matching save function with the same constants.
 */
#include "feed/core/ServerTargets.h"

#include "foundation/C_REGISTER.h"
#include "foundation/ServiceConstants.h"

#include <QHostAddress>

namespace vxap {

namespace {
// k 0 gives the base alone and any other k appends it, so ("open", 2) gives "open2".
QString label(const char* base, int k)
{
    return k == 0 ? QLatin1String(base) : QLatin1String(base) + QString::number(k);
}
} // namespace

ServerTarget chooseServerTarget(
    quint16 serverIndex, bool simplifiedEdition, const QString& connect1, const QString& connect2)
{
    const int s = serverIndex;
    // k runs 0..4 for each ten indices; s = 7 gives k = 3.
    const int k = (s % 10) / 2;
    if (simplifiedEdition) {
        // Odd r uses the "open" label and connect1, with the service port for r 1 and the HTTP
        // port for r 3. Even r uses "server" and connect2, with the service port for r 2 and HTTP
        // for r 0. For example s = 6 gives k 3 and r 2, so "server3.c." plus connect2 on
        // kPortService.
        const int r = s % 4;
        if (r == 1 || r == 3)
            return { label("open", k) + QLatin1String(".c.") + connect1, r == 1 ? kPortService : kPortHttp };
        return { label("server", k) + QLatin1String(".c.") + connect2, r == 2 ? kPortService : kPortHttp };
    }
    // Odd indices use "open" and connect1 on the HTTP port, and even ones use "server" and
    // connect2 on the service port. s = 0 gives "server.t." plus connect2.
    if (s % 2 == 1)
        return { label("open", k) + QLatin1String(".t.") + connect1, kPortHttp };
    return { label("server", k) + QLatin1String(".t.") + connect2, kPortService };
}

ServerTarget commandLineTarget(const QString& host, quint16 serverIndex)
{
    // This is the same parity rule as the Traditional pattern: odd uses HTTP and even uses the
    // service port.
    return { host, serverIndex % 2 == 1 ? kPortHttp : kPortService };
}

std::optional<ServerTarget> splitHostPort(const QString& text)
{
    // The last ':' is used, so for "h:1:8080" the host is "h:1". A colon at 0 leaves no host, and
    // one at the end leaves no port.
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0 || colon == text.size() - 1)
        return std::nullopt;
    bool ok = false;
    // toUInt fails on an empty or non-numeric port, and port 0 is rejected separately.
    const uint port = text.mid(colon + 1).trimmed().toUInt(&ok);
    const QString host = text.left(colon).trimmed();
    if (!ok || port == 0 || port > 65535 || host.isEmpty())
        return std::nullopt;
    return ServerTarget { host, quint16(port) };
}

QByteArray scrambleStored(const QByteArray& plain, unsigned char add, unsigned char key)
{
    QByteArray out = plain;
    // The arithmetic wraps modulo 256. With add 3 and key 0x0F, byte 0x41 becomes 0x44 and then
    // 0x4B. unscrambleStored reverses the steps in the opposite order.
    for (char& c : out)
        c = static_cast<char>(static_cast<unsigned char>(static_cast<unsigned char>(c) + add) ^ key);
    return out;
}

QByteArray unscrambleStored(const QByteArray& stored, unsigned char add, unsigned char key)
{
    QByteArray out = stored;
    for (char& c : out)
        c = static_cast<char>(static_cast<unsigned char>((static_cast<unsigned char>(c) ^ key) - add));
    return out;
}

QString acceptedServiceDomain(const QString& candidate, int which)
{
    bool ours = false;
    // Any one prefix matching without regard to case is enough.
    for (const char* prefix : kServiceDomainPrefixes)
        ours = ours || candidate.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
    // Any which other than 1 falls back to the second default.
    if (candidate.size() < 6 || !ours)
        return QLatin1String(which == 1 ? kDefaultDomain1 : kDefaultDomain2);
    return candidate;
}

QString loadServiceDomain(int which)
{
    const QString name = which == 1 ? QStringLiteral("Connect_1") : QStringLiteral("Connect_2");
    const C_REGISTER reg;
    const std::optional<QByteArray> stored = reg.readBinary(name);
    // A missing value becomes an empty string, which acceptedServiceDomain turns into the default.
    const QString plain
        = stored ? QString::fromLatin1(unscrambleStored(*stored, kDomainAddend, kDomainXorKey)) : QString();
    return acceptedServiceDomain(plain, which);
}

void saveServiceDomain(int which, const QString& domain)
{
    C_REGISTER reg;
    reg.writeBinary(which == 1 ? QStringLiteral("Connect_1") : QStringLiteral("Connect_2"),
        scrambleStored(domain.toLatin1(), kDomainAddend, kDomainXorKey));
}

void rememberResolvedAddress(quint32 ipv4, quint16 port)
{
    // Both values are stored high byte first, which is the order rememberedAddress reassembles.
    const char ipBytes[4] = { char(ipv4 >> 24), char(ipv4 >> 16), char(ipv4 >> 8), char(ipv4) };
    const char portBytes[2] = { char(port >> 8), char(port) };
    const QByteArray ip(ipBytes, 4);
    const QByteArray p(portBytes, 2);
    C_REGISTER reg;
    reg.writeBinary(QStringLiteral("SIP"), scrambleStored(ip, kAddressAddend, kAddressXorKey));
    reg.writeBinary(QStringLiteral("SPORT"), scrambleStored(p, kAddressAddend, kAddressXorKey));
}

std::optional<ServerTarget> rememberedAddress()
{
    const C_REGISTER reg;
    const std::optional<QByteArray> ipStored = reg.readBinary(QStringLiteral("SIP"));
    // An address of any other size gives nullopt, while a missing or malformed port falls back to
    // kPortHttp below.
    if (!ipStored || ipStored->size() != 4)
        return std::nullopt;
    const QByteArray ip = unscrambleStored(*ipStored, kAddressAddend, kAddressXorKey);
    const auto byte = [&](int i) { return quint32(static_cast<unsigned char>(ip[i])); };
    const quint32 v = (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
    quint16 port = kPortHttp;
    const std::optional<QByteArray> portStored = reg.readBinary(QStringLiteral("SPORT"));
    if (portStored && portStored->size() == 2) {
        const QByteArray p = unscrambleStored(*portStored, kAddressAddend, kAddressXorKey);
        port = quint16((quint16(static_cast<unsigned char>(p[0])) << 8) | static_cast<unsigned char>(p[1]));
    }
    return ServerTarget { QHostAddress(v).toString(), port };
}

} // namespace vxap
