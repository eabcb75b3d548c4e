// The VxAP client.

#include "feed/ui/TFormMainAP.h"
#include "foundation/Edition.h"
#include "foundation/ServiceConstants.h"
#include "foundation/SettingsStore.h"
#include "platform/Fonts.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationWatcher.h"
#include "platform/UserPrompter.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

using namespace vxap;

int main(int argc, char* argv[])
{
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
    parser.addOptions({demo, configDir, locale, screenshot, quitAfter});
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
