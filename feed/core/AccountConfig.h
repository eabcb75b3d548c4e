#pragma once
// The account configuration the server sends after login (message type 253)
// and the server address list (type 239).

#include <QByteArray>
#include <QList>
#include <QPair>

#include <optional>

namespace vxap {

// Addresses of the service's pages and services, by configuration key.
struct ServiceAddresses {
    QByteArray about, operationManual, update, announcement, freeAnnouncement;
    QByteArray rollNews, compService, helpCommon, helpSimple, member, rollMsgMember, service;
    QByteArray noticeUrl, browserPopup, chatUrl, soundData, ttsSoundData, backgroundJobHost;
    int noticeIntervalMs = 0;
    std::optional<int> noticeDisplay;
    QByteArray connect1, connect2; // replacement service domains
};

struct GroupEntry {
    QByteArray code; // the item's first blank-separated word
    QByteArray name; // the next word
};

struct AccountConfigUpdate {
    int subCode = -1;
    QByteArray memo; // 0
    QList<QPair<QByteArray, QByteArray>> helpPages; // 1: name, address (at most 20)
    QByteArray editionName, editionVersion; // 2
    QList<GroupEntry> groups1, groups2; // 4
};

// Splits "<sub-code>;<rest>"; nullopt when there is no number and ';'.
std::optional<AccountConfigUpdate> parseAccountConfig(const char* payload, int length);

// Sub-code 3: "KEY value;KEY value;…" applied over addresses; the account
// name is appended to the announcement addresses.
void applyServiceKeys(const QByteArray& rest, const QByteArray& account, ServiceAddresses& addresses);

// The rest of a sub-code 3 payload (keys), kept raw for applyServiceKeys.
QByteArray accountConfigRest(const char* payload, int length);

// Type 239: "host:port;host:port;…" → entries; empty when the payload is too
// short to carry a list (5 bytes or fewer).
QList<QByteArray> parseServerList(const char* payload, int length);

} // namespace vxap
