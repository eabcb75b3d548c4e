// The VxAP client.

#include "analysis/ui/TFormClient.h"
#include "feed/core/ServerTargets.h"
#include "feed/ui/TFormMainAP.h"
#include "foundation/Edition.h"
#include "foundation/ServiceConstants.h"
#include "foundation/SettingsStore.h"
#include "platform/Fonts.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationWatcher.h"
#include "platform/UserPrompter.h"
#include "platform/web/WebView.h"
#include "sim/SimServer.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

using namespace vxap;

int main(int argc, char* argv[])
{
    prepareWebEngine();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QLatin1String(kProductName));
    QApplication::setApplicationVersion(QLatin1String(kClientVersion));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("VxAP market-analysis client"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption demo(QStringLiteral("demo"), QStringLiteral("Run against the built-in demo service."));
    const QCommandLineOption configDir(QStringLiteral("config-dir"),
                                       QStringLiteral("Keep the settings in DIR/vxap.ini (fallback DIR/user/vxap.ini)."),
                                       QStringLiteral("DIR"));
    const QCommandLineOption locale(QStringLiteral("locale"),
                                    QStringLiteral("Use this system language (e.g. zh_TW, zh_CN, en_US)."),
                                    QStringLiteral("NAME"));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Save a PNG of the main window when the program quits."),
                                        QStringLiteral("FILE"));
    const QCommandLineOption quitAfter(QStringLiteral("quit-after"), QStringLiteral("Quit after this many seconds."),
                                       QStringLiteral("SECONDS"));
    const QCommandLineOption server(QStringLiteral("server"),
                                    QStringLiteral("Connect to this target instead of the address list."),
                                    QStringLiteral("HOST:PORT"));
    const QCommandLineOption account(QStringLiteral("account"),
                                     QStringLiteral("Account name for --auto-login (the password comes from "
                                                    "the environment variable VXAP_PASSWORD)."),
                                     QStringLiteral("NAME"));
    const QCommandLineOption autoLogin(QStringLiteral("auto-login"),
                                       QStringLiteral("Confirm the login dialog once without a click."));
    const QCommandLineOption offline(QStringLiteral("offline"),
                                     QStringLiteral("Start offline: show the data saved by earlier sessions."));
    parser.addOptions({demo, server, configDir, account, autoLogin, offline, locale, screenshot, quitAfter});
    parser.addPositionalArgument(QStringLiteral("words"), QStringLiteral("CHINA, TAIWAN or IP:host"),
                                 QStringLiteral("[CHINA|TAIWAN] [IP:host]"));
    parser.process(app);

    if (parser.isSet(configDir))
        setSettingsLocation(settingsLocationInDir(parser.value(configDir)));

    const QString localeName = parser.isSet(locale) ? parser.value(locale) : QLocale::system().name();
    setEditions(parseEditionSwitches(QStringList{app.arguments().value(0)} + parser.positionalArguments(), localeName));

    SingleInstance instance{QLatin1String(kSingleInstanceName)};
    if (!instance.claim())
        return 0;  // the running client was asked to come to the front

    installFontSubstitutions();
    setRegisterErrorHandler([](const QString& message) {
        QMessageBox::critical(nullptr, QLatin1String(kProductName), message);
    });

    MessageBoxPrompter prompter;
    MainWindowOptions options;
    options.prompter = &prompter;
    options.demo = parser.isSet(demo);

    std::unique_ptr<sim::SimServer> demoService;
    if (options.demo) {
        // The simulated service runs inside this process on a free loopback port.
        demoService = std::make_unique<sim::SimServer>();
        demoService->setUpDemo(
            editions().simplifiedEdition ? sim::SimEdition::Simplified : sim::SimEdition::Traditional);
        if (!demoService->listen()) {
            std::fprintf(stderr, "vxap: the demo service cannot listen: %s\n", qPrintable(demoService->errorString()));
            return 1;
        }
        options.fixedTarget = ServerTarget{QStringLiteral("127.0.0.1"), demoService->port()};
        LoginInputs demoLogin;
        demoLogin.account = QStringLiteral("demo");
        demoLogin.password = QStringLiteral("demo1234");
        options.autoLogin = demoLogin;
    }
    if (parser.isSet(server)) {
        const std::optional<ServerTarget> target = splitHostPort(parser.value(server));
        if (!target) {
            std::fprintf(stderr, "vxap: --server needs HOST:PORT\n");
            return 2;
        }
        options.fixedTarget = target;
    }
    if (parser.isSet(autoLogin)) {
        if (!parser.isSet(account)) {
            std::fprintf(stderr, "vxap: --auto-login needs --account\n");
            return 2;
        }
        LoginInputs inputs;
        inputs.account = parser.value(account);
        inputs.password = qEnvironmentVariable("VXAP_PASSWORD");
        options.autoLogin = inputs;
    }
    if (parser.isSet(offline)) {
        // As the login dialog's offline button: no connection, saved files only.
        LoginInputs inputs;
        inputs.account = parser.value(account);
        inputs.offline = true;
        options.autoLogin = inputs;
        options.fixedTarget.reset();
    }
    options.analysisWindowFactory = [](TFormMainAP* main, int number) -> QWidget* {
        return new TFormClient(main, number);
    };
    TFormMainAP mainWindow(options);

    QObject::connect(&instance, &SingleInstance::activationRequested, &mainWindow, [&mainWindow] {
        if (mainWindow.isMinimized())
            mainWindow.showNormal();
        mainWindow.raise();
        mainWindow.activateWindow();
    });

    TerminationWatcher termination;
    QObject::connect(&termination, &TerminationWatcher::terminationRequested, &mainWindow, [&mainWindow] {
        mainWindow.close();
    });

    if (parser.isSet(screenshot)) {
        const QString file = parser.value(screenshot);
        QObject::connect(&mainWindow, &TFormMainAP::closing, &mainWindow, [&mainWindow, file] {
            if (!mainWindow.grab().save(file, "PNG"))
                std::fprintf(stderr, "vxap: cannot write %s\n", qPrintable(file));
        });
    }
    if (parser.isSet(quitAfter)) {
        bool ok = false;
        const double seconds = parser.value(quitAfter).toDouble(&ok);
        if (ok && seconds >= 0)
            QTimer::singleShot(int(seconds * 1000), &mainWindow, [&mainWindow] { mainWindow.close(); });
    }

    mainWindow.showAsStored();
    return app.exec();
}
