// The VxAP client.

#include "analysis/core/C_QUOTE.h"
#include "analysis/ui/TFormClient.h"
#include "feed/core/CommandLine.h"
#include "feed/core/MainWindowSettings.h"
#include "feed/ui/MainMenu.h"
#include "feed/ui/TFormMainAP.h"
#include "feed/ui/TPasswordDlg.h"
#include "foundation/C_REGISTER.h"
#include "foundation/Edition.h"
#include "foundation/ServiceConstants.h"
#include "platform/Fonts.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationWatcher.h"
#include "platform/web/WebView.h"
#include "platform/widgets/CredentialStore.h"
#include "platform/widgets/UserPrompter.h"
#include "platform/widgets/WindowPicture.h"
#include "sim/SimServer.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace vxap;

namespace {

constexpr int kMaxPasswordLength = 20;

int refuse(const QString& why)
{
    std::fprintf(stderr, "vxap: %s\n", qPrintable(why));
    return CommandLine::kUsageExitCode;
}

// The buttons a --trigger may click: the alert dialog's close button, the
// user list manager's add button, the settings dialog's dark preset and OK,
// then the first analysis window's and its decision setup window's.
QStringList triggerButtons()
{
    return QStringList { QStringLiteral("OKBtn"), QStringLiteral("ButtonAddUserStock"),
        QStringLiteral("ButtonColorDark"), QStringLiteral("ButtonSetupOK") }
    + TFormClient::triggerButtons();
}

// The demo's own profile: settings and work folder apart from the user's, so
// that nothing the demo does changes them.
QString demoProfileFolder(std::unique_ptr<QTemporaryDir>& temporary)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!data.isEmpty() && QDir().mkpath(data + QStringLiteral("/demo")))
        return data + QStringLiteral("/demo");
    temporary = std::make_unique<QTemporaryDir>();
    return temporary->isValid() ? temporary->path() : QString();
}

// The demo opens its analysis windows with the transaction chart showing
// under the charts (a user's own windows start with it folded away).
void showTransactionsInDemo()
{
    constexpr int kMaxWindows = 5;
    for (int window = 0; window < kMaxWindows; ++window) {
        const QString key = QStringLiteral("W%1").arg(window);
        if (!ReadSetting(key, QStringLiteral("TransactionHeightPercent")))
            WriteSetting(key, QStringLiteral("TransactionHeightPercent"), QStringLiteral("40"));
    }
}

// The work folder of a profile defaults to a folder inside it.
void keepWorkFolderIn(const QString& profile)
{
    if (!ReadSetting(QString(), QStringLiteral("NewWorkDir")).value_or(QString()).isEmpty())
        return;
    const char* name = editions().simplifiedEdition ? kWorkDirSimplified : kWorkDirTraditional;
    WriteSetting(QString(), QStringLiteral("NewWorkDir"), QDir(profile).absoluteFilePath(QLatin1String(name)));
}

} // namespace

int main(int argc, char* argv[])
{
    // The command line first, before any window system is touched: --help,
    // --version and refusals work without a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine command = parseCommandLine(arguments);
    switch (command.action) {
    case CommandLine::Action::ShowHelp:
    case CommandLine::Action::ShowVersion:
        std::fputs(qPrintable(command.output), stdout);
        return 0;
    case CommandLine::Action::Refuse:
        return refuse(command.error);
    case CommandLine::Action::Run:
        break;
    }

    prepareWebEngine();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QLatin1String(kProductName));
    QApplication::setApplicationVersion(QLatin1String(kClientVersion));

    // A termination signal or the timed quit ends the process from wherever
    // it is, a modal dialog included: every event loop is told to end (and
    // none starts again), then the main window closes and saves its state.
    QPointer<TFormMainAP> window;
    bool quitRequested = false;
    const auto quit = [&window, &quitRequested] {
        quitRequested = true;
        QCoreApplication::exit(0);
        if (window)
            window->close();
    };
    TerminationWatcher termination;
    QObject::connect(&termination, &TerminationWatcher::terminationRequested, &app, quit);
    if (command.quitAfterMs)
        QTimer::singleShot(*command.quitAfterMs, &app, quit);

    std::unique_ptr<QTemporaryDir> temporaryProfile;
    QString demoProfile;
    if (!command.configDir.isEmpty()) {
        setSettingsLocation(settingsLocationInDir(command.configDir));
    } else if (command.demo) {
        demoProfile = demoProfileFolder(temporaryProfile);
        if (demoProfile.isEmpty()) {
            std::fprintf(stderr, "vxap: the demo finds no folder for its own profile\n");
            return 1;
        }
        setSettingsLocation(settingsLocationInDir(demoProfile));
        showTransactionsInDemo();
    }

    const QString localeName = command.locale.isEmpty() ? QLocale::system().name() : command.locale;
    setEditions(parseEditionSwitches(QStringList { arguments.value(0) } + command.words, localeName));

    // The demo never touches the desktop's credential store.
    std::unique_ptr<CredentialStore> credentials;
    if (command.demo)
        credentials = std::make_unique<MemoryCredentialStore>();

    std::optional<AutoLogin> autoLogin;
    if (command.demo) {
        AutoLogin demoLogin;
        demoLogin.account = QStringLiteral("demo");
        demoLogin.password = QStringLiteral("demo1234");
        autoLogin = demoLogin;
    }
    if (command.autoLogin) {
        AutoLogin values;
        values.account = command.account;
        const QString password = qEnvironmentVariable("VXAP_PASSWORD");
        if (password.size() > kMaxPasswordLength)
            return refuse(QStringLiteral("VXAP_PASSWORD is longer than %1 characters").arg(kMaxPasswordLength));
        if (!password.isEmpty()) {
            values.password = password;
        } else {
            // As OK would: the password the login dialog remembered.
            const bool remembered
                = ReadSetting(QStringLiteral("Common"), QStringLiteral("SaveInfo")).value_or(QString())
                == QLatin1String("1");
            if (!credentials && remembered && KeychainCredentialStore::available())
                credentials = std::make_unique<KeychainCredentialStore>();
            if (!TPasswordDlg::rememberedPassword(credentials.get()) && !quitRequested)
                return refuse(QStringLiteral("--auto-login needs a password: set the environment variable "
                                             "VXAP_PASSWORD, or log in once with the login dialog remembering "
                                             "the inputs"));
        }
        if (values.account.isEmpty() && TPasswordDlg::rememberedAccount().isEmpty())
            return refuse(QStringLiteral("--auto-login needs --account NAME (no account is remembered)"));
        autoLogin = values;
    }
    if (quitRequested)
        return 0; // ended while the credential store was asked

    SingleInstance instance { QLatin1String(kSingleInstanceName) };
    if (!instance.claim()) {
        if (instance.runningAnswered())
            std::fprintf(stderr, "vxap: %s is already running; it was asked to come to the front\n", kProductName);
        else
            std::fprintf(stderr, "vxap: %s is already running (%s) but did not answer\n", kProductName,
                qPrintable(QDir::toNativeSeparators(instance.lockPath())));
        return 0;
    }

    installFontSubstitutions();
    setRegisterErrorHandler([](const QString& message) {
        std::fprintf(stderr, "vxap: %s\n", qPrintable(QString(message).replace(QLatin1Char('\n'), QLatin1Char(' '))));
        QMessageBox::critical(nullptr, QLatin1String(kProductName), message);
    });
    if (!demoProfile.isEmpty())
        keepWorkFolderIn(demoProfile);

    // A name that is no menu item is refused before any window or question.
    if (!command.triggers.isEmpty()) {
        QMenuBar bar;
        const MainMenu menu(&bar);
        for (const QString& name : command.triggers) {
            if (!menu.action(name) && !triggerButtons().contains(name))
                return refuse(QStringLiteral("--trigger: the main menu has no item named \"%1\" (the names are the "
                                             "items' object names, e.g. MenuBuyList; or the buttons %2)")
                                  .arg(name, triggerButtons().join(QStringLiteral(", "))));
        }
    }

    MessageBoxPrompter prompter;
    MainWindowOptions options;
    options.prompter = &prompter;
    options.credentials = credentials.get();
    options.demo = command.demo;
    options.autoLogin = autoLogin;

    std::unique_ptr<sim::SimServer> demoService;
    if (command.demo) {
        // The simulated service runs inside this process on a free loopback port.
        demoService = std::make_unique<sim::SimServer>();
        demoService->setUpDemo(
            editions().simplifiedEdition ? sim::SimEdition::Simplified : sim::SimEdition::Traditional);
        if (!demoService->listen()) {
            std::fprintf(stderr, "vxap: the demo service cannot listen: %s\n", qPrintable(demoService->errorString()));
            return 1;
        }
        // Its ranking service too, on another free port the login names.
        if (!demoService->listenRanking())
            std::fprintf(stderr, "vxap: the demo ranking service cannot listen: %s\n",
                qPrintable(demoService->rankingServer()->errorString()));
        options.fixedTarget = ServerTarget { QStringLiteral("127.0.0.1"), demoService->port() };
    }
    if (command.server)
        options.fixedTarget = command.server;
    if (command.offline) {
        // As the login dialog's offline button: no connection, saved files only.
        AutoLogin values;
        values.account = command.account;
        values.offline = true;
        options.autoLogin = values;
        options.fixedTarget.reset();
    }
    // The quote columns the settings dialog stored; it reloads them itself.
    C_QUOTE::loadQuoteItemOrder();
    options.triggerButtons = triggerButtons();
    options.analysisWindowFactory
        = [](AnalysisHost& host, int number) -> QWidget* { return new TFormClient(host, number); };
    TFormMainAP mainWindow(options);
    window = &mainWindow;
    mainWindow.triggerWhenReady(command.triggers);

    QObject::connect(&instance, &SingleInstance::activationRequested, &mainWindow, [&mainWindow] {
        if (mainWindow.isMinimized())
            mainWindow.showNormal();
        mainWindow.raise();
        mainWindow.activateWindow();
    });

    if (!command.screenshot.isEmpty()) {
        const QString file = command.screenshot;
        QObject::connect(&mainWindow, &TFormMainAP::closing, &mainWindow, [&mainWindow, file] {
            if (!windowPicture(&mainWindow).save(file, "PNG"))
                std::fprintf(stderr, "vxap: cannot write %s\n", qPrintable(file));
        });
    }

    if (quitRequested) {
        // Asked to end while the window was being built (a question or a
        // settings message was showing).
        mainWindow.close();
        return 0;
    }
    mainWindow.showAsStored();
    return app.exec();
}
