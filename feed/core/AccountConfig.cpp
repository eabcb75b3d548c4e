/*
 * Parses the account-configuration and server-list payloads into plain structures, keeping no
 * state between calls. Each payload is first cut at its first zero byte within the given length.
 * Account configuration then splits into a leading number and the rest: parseAccountConfig decodes
 * the rest by sub-code, while accountConfigRest hands the rest back raw so applyServiceKeys can
 * merge sub-code 3's keys into an existing ServiceAddresses.
 */
#include "feed/core/AccountConfig.h"

#include "foundation/ServiceConstants.h"

#include <cstring>

namespace vxap {

namespace {
QByteArray zeroTerminated(const char* payload, int length)
{
    // A null payload or a length of 0 or less gives an empty array; otherwise the text stops at
    // the first zero byte or at length, whichever comes first.
    if (!payload || length <= 0)
        return {};
    return QByteArray(payload, qsizetype(strnlen(payload, std::size_t(length))));
}

std::optional<QPair<int, QByteArray>> splitSubCode(const char* payload, int length)
{
    const QByteArray text = zeroTerminated(payload, length);
    const qsizetype sep = text.indexOf(';');
    // The number must take 1 to 9 characters before the first ';': a leading ';' or no ';' at all
    // is rejected. Example: "3;KEY v" gives 3 and "KEY v", and " 4 ;x" gives 4 and "x" because the
    // number is trimmed.
    if (sep <= 0 || sep > 9)
        return std::nullopt;
    bool ok = false;
    const int code = text.left(sep).trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return qMakePair(code, text.mid(sep + 1));
}

QList<GroupEntry> parseGroups(const QByteArray& list)
{
    QList<GroupEntry> entries;
    for (const QByteArray& item : list.split(';')) {
        // simplified() collapses runs of whitespace, so a blank item is skipped and only the first
        // two words are kept.
        const QList<QByteArray> words = item.simplified().split(' ');
        if (words.isEmpty() || words.first().isEmpty())
            continue;
        // Fixed 80-byte entries: the code fits 15 bytes, the name the rest.
        entries.append({ words.first().left(15), words.size() > 1 ? words.at(1).left(63) : QByteArray() });
    }
    return entries;
}
} // namespace

QByteArray accountConfigRest(const char* payload, int length)
{
    const auto split = splitSubCode(payload, length);
    return split ? split->second : QByteArray();
}

std::optional<AccountConfigUpdate> parseAccountConfig(const char* payload, int length)
{
    const auto split = splitSubCode(payload, length);
    if (!split)
        return std::nullopt;
    AccountConfigUpdate update;
    update.subCode = split->first;
    const QByteArray& rest = split->second;
    switch (update.subCode) {
    case 0:
        update.memo = rest;
        break;
    case 1:
        // Each entry is name=address; entries without '=' or with an empty name are skipped, and
        // reading stops at the twentieth page.
        for (const QByteArray& entry : rest.split(';')) {
            const qsizetype eq = entry.indexOf('=');
            if (eq <= 0)
                continue;
            update.helpPages.append({ entry.left(eq), entry.mid(eq + 1) });
            if (update.helpPages.size() == 20)
                break;
        }
        break;
    case 2:
        for (const QByteArray& entry : rest.split(';')) {
            const QList<QByteArray> fields = entry.split(',');
            // Only entries whose first comma field is EDITION count, and a later one overwrites an
            // earlier one.
            if (fields.size() >= 3 && fields.first().trimmed() == "EDITION") {
                update.editionName = fields.at(1);
                update.editionVersion = fields.at(2);
            }
        }
        break;
    case 4: {
        const qsizetype colon = rest.indexOf(':');
        // The first ':' splits the two group lists; without one, everything goes to the first list
        // and the second stays empty.
        update.groups1 = parseGroups(colon >= 0 ? rest.left(colon) : rest);
        update.groups2 = colon >= 0 ? parseGroups(rest.mid(colon + 1)) : QList<GroupEntry> {};
        break;
    }
    // Any other sub-code, 3 included, returns only the number with every other field empty.
    default:
        break;
    }
    return update;
}

void applyServiceKeys(const QByteArray& rest, const QByteArray& account, ServiceAddresses& a)
{
    const QByteArray brand(kBrandTag);
    struct Key {
        QByteArray name;
        QByteArray ServiceAddresses::*field;
    };
    // Tried in this order; a received key matches when it starts with one.
    const Key keys[] = {
        { brand + "_ABOUT", &ServiceAddresses::about },
        { brand + "_OPERATION_MANUAL", &ServiceAddresses::operationManual },
        { brand + "_UPDATE", &ServiceAddresses::update },
        { brand + "_ANNOUNCEMENT", &ServiceAddresses::announcement },
        { brand + "_FreeANNOUNCEMENT", &ServiceAddresses::freeAnnouncement },
        { "CONNECTURL_1", &ServiceAddresses::connect1 },
        { "CONNECTURL_2", &ServiceAddresses::connect2 },
        { brand + "_ROLLNEWS", &ServiceAddresses::rollNews },
        { brand + "_COMPSERVICE", &ServiceAddresses::compService },
        { brand + "_HELPCOMMON", &ServiceAddresses::helpCommon },
        { brand + "_HELPSIMPLE", &ServiceAddresses::helpSimple },
        { brand + "_MEMBER", &ServiceAddresses::member },
        { brand + "_ROLLMSGMEMBER", &ServiceAddresses::rollMsgMember },
        { brand + "_SERVICE", &ServiceAddresses::service },
        { brand + "_NOTICE_1_URL", &ServiceAddresses::noticeUrl },
        { brand + "_BROWSERPOPUP", &ServiceAddresses::browserPopup },
        { brand + "_CHAT_URL", &ServiceAddresses::chatUrl },
        { "SOUNDDATA", &ServiceAddresses::soundData },
        { "TTSSOUNDDATA", &ServiceAddresses::ttsSoundData },
        { "Background_Job_Host", &ServiceAddresses::backgroundJobHost },
    };
    for (const QByteArray& pair : rest.split(';')) {
        // Each pair splits at its first blank, so the value keeps any further blanks; a pair with
        // no blank, or one starting with a blank, is skipped.
        const qsizetype blank = pair.indexOf(' ');
        if (blank <= 0)
            continue;
        const QByteArray key = pair.left(blank);
        QByteArray value = pair.mid(blank + 1);
        for (const Key& k : keys) {
            // Case-insensitive prefix match: the first key in table order that the received key
            // starts with takes the value, and a key matching none is ignored.
            if (!key.toUpper().startsWith(k.name.toUpper()))
                continue;
            // Either "interval,address" or "interval,display,address". With fewer than two comma
            // fields only the interval is set, to 10000, and the address is left as it was.
            // Example: "5000,1,a,b" gives interval 5000, display 1 and address "a,b", as the
            // address is everything after the second comma.
            if (k.field == &ServiceAddresses::noticeUrl) {
                const QList<QByteArray> parts = value.split(',');
                if (parts.size() < 2) {
                    a.noticeIntervalMs = 10000;
                } else {
                    a.noticeIntervalMs = parts.first().trimmed().toInt();
                    if (parts.size() >= 3) {
                        a.noticeDisplay = parts.at(1).trimmed().toInt();
                        a.noticeUrl = value.mid(value.indexOf(',', value.indexOf(',') + 1) + 1);
                    } else {
                        a.noticeUrl = parts.at(1);
                    }
                }
            } else if (k.field == &ServiceAddresses::announcement) {
                // The account name is appended only when the address contains "ID=".
                a.announcement = value.contains("ID=") ? value + account : value;
            } else if (k.field == &ServiceAddresses::freeAnnouncement) {
                // The free announcement always gets '?' and the account name appended.
                a.freeAnnouncement = value + '?' + account;
            } else {
                a.*(k.field) = value;
            }
            break;
        }
    }
}

QList<QByteArray> parseServerList(const char* payload, int length)
{
    const QByteArray text = zeroTerminated(payload, length);
    // Five bytes or fewer, after the cut at the zero byte, give an empty list; otherwise empty
    // items, such as one after a trailing ';', are dropped.
    if (text.size() <= 5)
        return {};
    QList<QByteArray> entries;
    for (const QByteArray& e : text.split(';')) {
        if (!e.isEmpty())
            entries.append(e);
    }
    return entries;
}

} // namespace vxap
