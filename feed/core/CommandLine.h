#pragma once
// The client's command line: its options and the edition words. Parsed
// before the application object exists, so that --help, --version and every
// refusal work on a machine without a display, and without widgets, so the
// rules can be checked on their own.

#include "feed/core/ServerTargets.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vxap {

struct CommandLine {
    enum class Action {
        Run,
        ShowHelp, // print output, exit 0
        ShowVersion, // print output, exit 0
        Refuse, // print error on stderr, exit kUsageExitCode
    };
    static constexpr int kUsageExitCode = 2;

    Action action = Action::Run;
    QString output; // the help or version text
    QString error; // why the command line was refused

    bool demo = false;
    std::optional<ServerTarget> server;
    QString configDir; // empty: the usual places (the demo: a profile of its own)
    QString account; // empty: the remembered account
    bool autoLogin = false;
    bool offline = false;
    QString locale; // empty: the system's
    QString screenshot;
    std::optional<int> quitAfterMs;
    // Object names of main-menu items to trigger, in order, once the stock
    // table is ready (--trigger, repeatable).
    QStringList triggers;
    QStringList words; // CHINA, TAIWAN, IP:host
};

// arguments[0] is the program. Qt's own window-system options (-platform,
// -style, ...) are let through for the application object.
CommandLine parseCommandLine(const QStringList& arguments);

// The value of --server: "host:port", "[IPv6]:port". The host comes back
// without brackets; nullopt with the reason in *error.
std::optional<ServerTarget> parseServerOption(const QString& text, QString* error);

// The value of --quit-after in whole milliseconds (a timer's range);
// nullopt with the reason in *error.
std::optional<int> parseQuitAfter(const QString& text, QString* error);

} // namespace vxap
