// The client's command line: every option value is either taken or refused
// with a reason (exit code 2), --help and --version are answered without an
// application object, and Qt's own window-system options pass through.

#include "feed/core/CommandLine.h"

#include <QTest>

using namespace vxap;

using Action = CommandLine::Action;
// Registers the Action enum with the meta-type system so it can serve as a QTest data column.
Q_DECLARE_METATYPE(CommandLine::Action)

class tst_CommandLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // said is checked against the output for help and version, against the error for a refusal,
    // and is ignored for Run.
    void options_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<CommandLine::Action>("action");
        QTest::addColumn<QString>("said"); // part of the output or of the refusal

        QTest::newRow("nothing") << QStringList {} << Action::Run << "";
        QTest::newRow("help") << QStringList { "--help" } << Action::ShowHelp << "--auto-login";
        QTest::newRow("-h") << QStringList { "-h" } << Action::ShowHelp << "--quit-after";
        // Help is chosen even though an earlier option value would be refused.
        QTest::newRow("help wins over a bad value")
            << QStringList { "--quit-after", "abc", "--help" } << Action::ShowHelp << "--server";
        QTest::newRow("version") << QStringList { "--version" } << Action::ShowVersion << "2.2196";
        QTest::newRow("-v") << QStringList { "-v" } << Action::ShowVersion << "2.2196";
        QTest::newRow("unknown option") << QStringList { "--bogus" } << Action::Refuse << "bogus";
        QTest::newRow("missing value") << QStringList { "--server" } << Action::Refuse << "server";

        // The value is in seconds, and fractions and zero are accepted. Negative, non-numeric,
        // empty, infinite and NaN values are refused, and the refusal quotes the value.
        QTest::newRow("quit after 0.5 s") << QStringList { "--quit-after", "0.5" } << Action::Run << "";
        QTest::newRow("quit after 0 s") << QStringList { "--quit-after", "0" } << Action::Run << "";
        QTest::newRow("quit after -1") << QStringList { "--quit-after", "-1" } << Action::Refuse << "\"-1\"";
        QTest::newRow("quit after abc") << QStringList { "--quit-after", "abc" } << Action::Refuse << "\"abc\"";
        QTest::newRow("quit after empty") << QStringList { "--quit-after", "" } << Action::Refuse << "--quit-after";
        QTest::newRow("quit after inf") << QStringList { "--quit-after", "inf" } << Action::Refuse << "\"inf\"";
        QTest::newRow("quit after nan") << QStringList { "--quit-after", "nan" } << Action::Refuse << "\"nan\"";
        // 2147484 s is 2147484000 ms, past the signed 32-bit maximum of 2147483647; 2147483 s is
        // 2147483000 ms, which still fits.
        QTest::newRow("quit after overflows a timer")
            << QStringList { "--quit-after", "2147484" } << Action::Refuse << "from 0 to 2147483";
        QTest::newRow("quit after the longest timer") << QStringList { "--quit-after", "2147483" } << Action::Run << "";

        // HOST:PORT with the port from 1 to 65535; an IPv6 host must be in brackets. A port too
        // long to parse is refused as out of range rather than as malformed.
        QTest::newRow("server") << QStringList { "--server", "quote.example:18543" } << Action::Run << "";
        QTest::newRow("server IPv6") << QStringList { "--server", "[::1]:18543" } << Action::Run << "";
        QTest::newRow("server port 0") << QStringList { "--server", "h:0" } << Action::Refuse
                                       << "port 0 is out of range";
        QTest::newRow("server port 65536")
            << QStringList { "--server", "h:65536" } << Action::Refuse << "port 65536 is out of range";
        QTest::newRow("server huge port")
            << QStringList { "--server", "h:99999999999999999999999" } << Action::Refuse << "out of range";
        QTest::newRow("server IPv6 port 0")
            << QStringList { "--server", "[::1]:0" } << Action::Refuse << "port 0 is out of range";
        QTest::newRow("server without port")
            << QStringList { "--server", "quote.example" } << Action::Refuse << "HOST:PORT";
        QTest::newRow("server junk port") << QStringList { "--server", "h:8x" } << Action::Refuse << "HOST:PORT";
        QTest::newRow("server without host") << QStringList { "--server", ":80" } << Action::Refuse << "HOST:PORT";
        // An unbracketed IPv6 address is refused and the error asks for brackets; a bracketed name
        // that is not IPv6 is refused as well.
        QTest::newRow("server bare IPv6") << QStringList { "--server", "::1:18543" } << Action::Refuse << "brackets";
        QTest::newRow("server bracketed name")
            << QStringList { "--server", "[quote]:80" } << Action::Refuse << "not an IPv6 address";
        QTest::newRow("server unclosed bracket") << QStringList { "--server", "[::1:80" } << Action::Refuse << "[IPv6]";

        // Accounts are 1 to 20 characters with no blanks.
        QTest::newRow("account") << QStringList { "--account", "trader_1", "--auto-login" } << Action::Run << "";
        QTest::newRow("account too long")
            << QStringList { "--account", QString(21, QLatin1Char('a')) } << Action::Refuse << "1 to 20";
        QTest::newRow("account with a blank") << QStringList { "--account", "a b" } << Action::Refuse << "\"a b\"";
        // Empty values are refused, and the error names the option; each --trigger is checked, so
        // an empty second one is refused too.
        QTest::newRow("empty config dir") << QStringList { "--config-dir", "" } << Action::Refuse << "--config-dir";
        QTest::newRow("empty screenshot") << QStringList { "--screenshot", "" } << Action::Refuse << "--screenshot";
        QTest::newRow("empty trigger") << QStringList { "--trigger", "" } << Action::Refuse << "--trigger";
        QTest::newRow("empty second trigger")
            << QStringList { "--trigger", "MenuBuyList", "--trigger", "" } << Action::Refuse << "--trigger";
        QTest::newRow("trigger without a name") << QStringList { "--trigger" } << Action::Refuse << "trigger";
        // Qt's window-system options are passed through, not refused as unknown.
        QTest::newRow("Qt's own options pass")
            << QStringList { "-platform", "offscreen", "-reverse", "--demo" } << Action::Run << "";
    }
    // Only the action and its text are checked here; the exit code is not.
    void options()
    {
        QFETCH(QStringList, args);
        QFETCH(CommandLine::Action, action);
        QFETCH(QString, said);
        // The program name is put in front, as the first element of the argument list.
        const CommandLine command = parseCommandLine(QStringList { "vxap" } + args);
        QCOMPARE(command.action, action);
        switch (action) {
        case Action::Run:
            QVERIFY(command.error.isEmpty());
            break;
        case Action::ShowHelp:
        case Action::ShowVersion:
            QVERIFY2(command.output.contains(said), qPrintable(command.output));
            break;
        case Action::Refuse:
            QVERIFY2(command.error.contains(said), qPrintable(command.error));
            break;
        }
    }

    // Every option is given in one command line. Bare arguments land in words in their order,
    // while Qt's options do not.
    void valuesAreTaken()
    {
        const CommandLine command = parseCommandLine({ "vxap", "--demo", "--server", "[::1]:18543", "--quit-after",
            "1.5", "--config-dir", "/tmp/p", "--account", "demo", "--auto-login", "--offline", "--locale", "zh_TW",
            "--screenshot", "s.png", "--trigger", "MenuSellList", "--trigger", "MenuDayEnergy", "--trigger",
            "MenuSellList", "TAIWAN", "IP:10.0.0.1", "-platform", "offscreen" });
        QCOMPARE(command.action, Action::Run);
        QVERIFY(command.demo && command.autoLogin && command.offline);
        QCOMPARE(command.server, (ServerTarget { "::1", 18543 }));
        // 1.5 s becomes 1500 ms.
        QCOMPARE(command.quitAfterMs, 1500);
        QCOMPARE(command.configDir, QStringLiteral("/tmp/p"));
        QCOMPARE(command.account, QStringLiteral("demo"));
        QCOMPARE(command.locale, QStringLiteral("zh_TW"));
        QCOMPARE(command.screenshot, QStringLiteral("s.png"));
        // In the order given, a repeated name as often as given.
        QCOMPARE(command.triggers, (QStringList { "MenuSellList", "MenuDayEnergy", "MenuSellList" }));
        QCOMPARE(command.words, (QStringList { "TAIWAN", "IP:10.0.0.1" }));

        // With no options, every flag is off, server and quitAfterMs are empty, and all lists are
        // empty.
        const CommandLine plain = parseCommandLine({ "vxap" });
        QVERIFY(!plain.demo && !plain.autoLogin && !plain.offline);
        QVERIFY(!plain.server && !plain.quitAfterMs);
        QVERIFY(plain.configDir.isEmpty() && plain.words.isEmpty() && plain.triggers.isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_CommandLine)
#include "tst_commandline.moc"
