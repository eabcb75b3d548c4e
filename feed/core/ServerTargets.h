#pragma once
// Where the client connects: the rotating address patterns of the two
// editions, the command-line host, redirect targets, and the stored service
// domains and fallback address.

#include <QByteArray>
#include <QString>

#include <optional>

namespace vxap {

struct ServerTarget {
    QString host;
    quint16 port = 0;
    bool operator==(const ServerTarget&) const = default;
};

// The address pattern for a server index (the index rotates on every lost
// connection).
ServerTarget chooseServerTarget(
    quint16 serverIndex, bool simplifiedEdition, const QString& connect1, const QString& connect2);
// A command-line host alternates between the two ports.
ServerTarget commandLineTarget(const QString& host, quint16 serverIndex);
// "host:port" with both parts present and a port of 1..65535.
std::optional<ServerTarget> splitHostPort(const QString& text);

// Stored values are kept lightly scrambled: each byte (b + add) ^ key.
QByteArray scrambleStored(const QByteArray& plain, unsigned char add, unsigned char key);
QByteArray unscrambleStored(const QByteArray& stored, unsigned char add, unsigned char key);

// The service domains "Connect_1"/"Connect_2": a stored value shorter than 6
// characters or without one of the service's prefixes gives the default.
QString loadServiceDomain(int which);
void saveServiceDomain(int which, const QString& domain);
QString acceptedServiceDomain(const QString& candidate, int which);

// The last resolved address, remembered as "SIP" (4 bytes) and "SPORT" (2).
void rememberResolvedAddress(quint32 ipv4, quint16 port);
std::optional<ServerTarget> rememberedAddress();

} // namespace vxap
