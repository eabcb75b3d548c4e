#pragma once
// What the login dialog hands to the connection: the account, the proxy and
// the offline choices.

#include <QString>

#include <optional>

namespace vxap {

struct ProxySettings {
    enum Kind { Socks4 = 0, Socks5 = 1, Http = 2 };

    bool inUse = false;
    Kind kind = Http;
    QString address = QStringLiteral("192.168.0.1");
    quint16 port = 1080;
    QString user;
    QString password;
};

struct LoginInputs {
    QString account;
    QString password;
    ProxySettings proxy;
    bool rememberInputs = false; // "SaveInfo" under "Common"
    bool saveReceived = false; // the root "SaveInfo": save received data for offline viewing
    bool offline = false; // the offline button was used
};

// The login dialog confirmed without a click (--auto-login, --offline, the
// demo): the dialog loads its remembered values as always, these replace
// what the user would have typed, and OK (or the offline button) does the
// rest, so the remembered proxy and the stored secrets count exactly as
// they do for a click.
struct AutoLogin {
    QString account; // empty: the remembered account
    std::optional<QString> password; // none: the remembered password
    bool offline = false; // the offline button instead of OK
};

} // namespace vxap
