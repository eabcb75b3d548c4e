/*
 * Parses the client's arguments with QCommandLineParser into a CommandLine value, without an
 * application object. Help outranks version, and both return before any other option is checked.
 * After that, values are validated in a fixed order and the first bad one turns the whole result
 * into a refusal carrying only its message. Qt's own window-system options are registered hidden
 * so the parser accepts them, but they are not copied into the result. Server and quit-after
 * values go through their own parsers, which report reasons through an error string.
 */
#include "feed/core/CommandLine.h"

#include "foundation/ServiceConstants.h"

#include <QCommandLineParser>
#include <QHostAddress>

#include <climits>
#include <cmath>

namespace vxap {

namespace {

// Upper bound on the --account length in QChar units; validAccount refuses anything longer.
constexpr int kMaxAccountLength = 20;

// Options QGuiApplication and QApplication take from the command line
// themselves; accepted here so that they reach the application object.
constexpr const char* kQtValueOptions[] = { "platform", "platformpluginpath", "platformtheme", "plugin", "style",
    "stylesheet", "session", "display", "geometry", "qwindowgeometry", "qwindowicon", "qwindowtitle", "qmljsdebugger" };
// Qt options that take no value; they are registered like the value options but without a value
// name.
constexpr const char* kQtFlagOptions[] = { "reverse", "widgetcount", "nograb", "dograb", "sync" };

// Only ASCII letters, digits, '_' and '-' pass: "user_01" does, but "user 01" or a name with a CJK
// character does not, and empty is refused too.
bool validAccount(const QString& account)
{
    if (account.isEmpty() || account.size() > kMaxAccountLength)
        return false;
    for (const QChar c : account) {
        const char16_t u = c.unicode();
        const bool ok
            = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-';
        if (!ok)
            return false;
    }
    return true;
}

// A refusal keeps every other field at its default, so a caller sees only the action and the
// message.
CommandLine refuse(const QString& error)
{
    CommandLine result;
    result.action = CommandLine::Action::Refuse;
    result.error = error;
    return result;
}

} // namespace

std::optional<ServerTarget> parseServerOption(const QString& text, QString* error)
{
    const QString usage = QStringLiteral("--server needs HOST:PORT or [IPv6]:PORT, not \"%1\"").arg(text);
    QString host;
    QString portText;
    // In the bracketed form the host is the text between '[' and the first ']', and ']' must be
    // followed directly by ':'; "[::1]:18543" gives host "::1" and port "18543".
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close < 0 || text.mid(close + 1, 1) != QLatin1String(":")) {
            *error = usage;
            return std::nullopt;
        }
        host = text.mid(1, close - 1);
        portText = text.mid(close + 2);
        // Only a literal IPv6 address may sit in brackets; a name or an IPv4 address there is
        // refused.
        if (QHostAddress(host).protocol() != QAbstractSocket::IPv6Protocol) {
            *error = QStringLiteral("--server: \"%1\" is not an IPv6 address").arg(host);
            return std::nullopt;
        }
    } else {
        // The last colon splits host and port, so "localhost:80" gives "localhost" and "80"; any
        // colon left in the host means an unbracketed IPv6 address, which is refused with a hint.
        const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
        if (colon < 0) {
            *error = usage;
            return std::nullopt;
        }
        host = text.left(colon);
        portText = text.mid(colon + 1);
        if (host.contains(QLatin1Char(':'))) {
            *error = QStringLiteral("--server: put an IPv6 address in brackets, e.g. [::1]:18543");
            return std::nullopt;
        }
    }
    // A host with surrounding blanks is refused rather than trimmed, and an empty port such as
    // "host:" is refused too.
    if (host.trimmed().isEmpty() || host.trimmed() != host || portText.isEmpty()) {
        *error = usage;
        return std::nullopt;
    }
    // Digits only, so a sign or blank in the port is refused before conversion.
    for (const QChar c : portText) {
        if (c < u'0' || c > u'9') {
            *error = usage;
            return std::nullopt;
        }
    }
    bool ok = false;
    const qulonglong port = portText.toULongLong(&ok);
    // ok is false when the digits overflow an unsigned 64-bit value; 0 and anything above 65535
    // are out of range.
    if (!ok || port == 0 || port > 65535) {
        *error = QStringLiteral("--server: port %1 is out of range (1-65535)").arg(portText);
        return std::nullopt;
    }
    return ServerTarget { host, quint16(port) };
}

std::optional<int> parseQuitAfter(const QString& text, QString* error)
{
    // This bound keeps seconds * 1000 within int: 2147483.647 seconds is exactly INT_MAX
    // milliseconds.
    constexpr double kMaxSeconds = double(INT_MAX) / 1000.0;
    const QString why = QStringLiteral("--quit-after needs a number of seconds from 0 to %1, not \"%2\"")
                            .arg(qint64(kMaxSeconds))
                            .arg(text);
    bool ok = false;
    // Fractions are accepted and surrounding blanks ignored; a text that converts to infinity or
    // NaN fails the isfinite test.
    const double seconds = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds < 0 || seconds > kMaxSeconds) {
        *error = why;
        return std::nullopt;
    }
    // Rounded to the nearest millisecond, so "1.5" gives 1500 and "0.0004" gives 0.
    return int(std::llround(seconds * 1000.0));
}

CommandLine parseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    // "-platform offscreen" is one option, as Qt reads it.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral("VxAP market-analysis client"));
    const QCommandLineOption help({ QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?") },
        QStringLiteral("Show this help and exit."));
    QCommandLineOption helpAll(QStringLiteral("help-all"), QStringLiteral("Show this help and exit."));
    helpAll.setFlags(QCommandLineOption::HiddenFromHelp);
    const QCommandLineOption version(
        { QStringLiteral("v"), QStringLiteral("version") }, QStringLiteral("Show the client version and exit."));
    const QCommandLineOption demo(
        QStringLiteral("demo"), QStringLiteral("Run against the built-in demo service, in a profile of its own."));
    const QCommandLineOption configDir(QStringLiteral("config-dir"),
        QStringLiteral("Keep the settings in DIR/vxap.ini (fallback DIR/user/vxap.ini)."), QStringLiteral("DIR"));
    const QCommandLineOption locale(QStringLiteral("locale"),
        QStringLiteral("Use this system language (e.g. zh_TW, zh_CN, en_US)."), QStringLiteral("NAME"));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
        QStringLiteral("Save a PNG of the main window, with the dialogs shown over it, when the program quits."),
        QStringLiteral("FILE"));
    const QCommandLineOption trigger(QStringLiteral("trigger"),
        QStringLiteral("Trigger the main menu item with this object name (e.g. MenuBuyList) once the stock table "
                       "is ready; repeatable."),
        QStringLiteral("NAME"));
    const QCommandLineOption quitAfter(
        QStringLiteral("quit-after"), QStringLiteral("Quit after this many seconds."), QStringLiteral("SECONDS"));
    const QCommandLineOption server(QStringLiteral("server"),
        QStringLiteral("Connect to this target instead of the address list."), QStringLiteral("HOST:PORT"));
    const QCommandLineOption account(QStringLiteral("account"),
        QStringLiteral("Account name for --auto-login (default: the remembered one)."), QStringLiteral("NAME"));
    const QCommandLineOption autoLogin(QStringLiteral("auto-login"),
        QStringLiteral("Confirm the login dialog once without a click, with its remembered values; the password "
                       "comes from the environment variable VXAP_PASSWORD, else the remembered one."));
    const QCommandLineOption offline(
        QStringLiteral("offline"), QStringLiteral("Start offline: show the data saved by earlier sessions."));
    parser.addOptions({ help, helpAll, version, demo, server, configDir, account, autoLogin, offline, locale,
        screenshot, trigger, quitAfter });
    // Each Qt option is hidden from help; the value options carry a value name so the parser
    // consumes the argument that follows them.
    for (const char* name : kQtValueOptions) {
        QCommandLineOption option(QLatin1String(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : kQtFlagOptions) {
        QCommandLineOption option(QLatin1String(name), QStringLiteral("Qt option"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    parser.addPositionalArgument(QStringLiteral("words"), QStringLiteral("CHINA, TAIWAN or IP:host"),
        QStringLiteral("[CHINA|TAIWAN] [IP:host]"));

    // QCommandLineParser treats the first element as the program name, so an empty list gets one
    // to keep a real argument from being taken as the program.
    QStringList args = arguments;
    if (args.isEmpty())
        args << QStringLiteral("vxap");
    // An unknown option or a missing value makes the parser fail, and its own message becomes the
    // refusal.
    if (!parser.parse(args))
        return refuse(parser.errorText());

    CommandLine result;
    // Help wins over version and over any refusal the later checks would make.
    if (parser.isSet(help) || parser.isSet(helpAll)) {
        result.action = CommandLine::Action::ShowHelp;
        // Without an application object Qt knows no program name.
        result.output = parser.helpText().replace(QLatin1String("<executable_name>"), args.constFirst());
        return result;
    }
    if (parser.isSet(version)) {
        result.action = CommandLine::Action::ShowVersion;
        result.output = QStringLiteral("%1 %2\n").arg(QLatin1String(kProductName), QLatin1String(kClientVersion));
        return result;
    }

    // Plain switches and the positional edition words are copied unchecked; from here on each
    // check returns at its first failure, so later options are not examined.
    result.demo = parser.isSet(demo);
    result.autoLogin = parser.isSet(autoLogin);
    result.offline = parser.isSet(offline);
    result.words = parser.positionalArguments();
    QString error;
    if (parser.isSet(server)) {
        result.server = parseServerOption(parser.value(server), &error);
        if (!result.server)
            return refuse(error);
    }
    if (parser.isSet(quitAfter)) {
        result.quitAfterMs = parseQuitAfter(parser.value(quitAfter), &error);
        if (!result.quitAfterMs)
            return refuse(error);
    }
    if (parser.isSet(configDir)) {
        // A given but empty folder, as in --config-dir=, is refused rather than taken to mean the
        // usual places.
        result.configDir = parser.value(configDir);
        if (result.configDir.isEmpty())
            return refuse(QStringLiteral("--config-dir needs a folder"));
    }
    if (parser.isSet(screenshot)) {
        result.screenshot = parser.value(screenshot);
        if (result.screenshot.isEmpty())
            return refuse(QStringLiteral("--screenshot needs a file name"));
    }
    // Every --trigger occurrence is kept in order; one empty value refuses the whole line.
    result.triggers = parser.values(trigger);
    if (result.triggers.contains(QString()))
        return refuse(QStringLiteral("--trigger needs the object name of a menu item"));
    // The locale name is taken as written, without any check.
    if (parser.isSet(locale))
        result.locale = parser.value(locale);
    if (parser.isSet(account)) {
        result.account = parser.value(account);
        if (!validAccount(result.account))
            return refuse(QStringLiteral("--account needs a name of 1 to %1 letters, digits, '_' or '-', not \"%2\"")
                              .arg(kMaxAccountLength)
                              .arg(result.account));
    }
    return result;
}

} // namespace vxap
