// --auto-login is the login dialog confirmed without a click: the remembered
// proxy (through a real SOCKS5 or HTTP proxy on loopback), the remembered
// account and the stored secrets count as they do for OK, and a password
// handed in replaces the stored one.

#include "feed/core/FeedConnection.h"
#include "feed/core/FeedSession.h"
#include "feed/ui/TFormMainAP.h"
#include "feed/ui/TPasswordDlg.h"
#include "foundation/C_REGISTER.h"
#include "foundation/Edition.h"
#include "platform/widgets/CredentialStore.h"
#include "sim/SimServer.h"
#include "support/FakePrompter.h"
#include "support/RealProxies.h"
#include "support/SettingsFolder.h"

#include <QApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace vxap;
using vxap::test::ProxyKind;
using vxap::test::ProxyProcess;

// Each test gets its own settings folder, a simulated Traditional-edition server listening on
// loopback, a fake prompter that records notices and an in-memory credential store.
class tst_AutoLogin : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SettingsFolder> m_dir;
    std::unique_ptr<sim::SimServer> m_server;
    test::FakePrompter m_prompter;
    MemoryCredentialStore m_credentials;

    // What an earlier OK with "remember the inputs" left behind.
    void rememberLogin(ProxySettings::Kind kind, quint16 proxyPort)
    {
        // ProxyMode holds the enum as a number; the test later compares the kind used with the
        // same int.
        const QString common = QStringLiteral("Common");
        WriteSetting(common, "SaveInfo", "1");
        WriteSetting(common, "UserID", "demo");
        WriteSetting(common, "ProxyUserID", "trader");
        WriteSetting(common, "UseProxyServer", "1");
        WriteSetting(common, "ProxyMode", QString::number(kind));
        WriteSetting(common, "ProxyServerIP", "127.0.0.1");
        WriteSetting(common, "ProxyServerPort", QString::number(proxyPort));
        // The account and proxy passwords sit under separate keys; the account one is what the
        // store must still hold after login.
        m_credentials.entries.insert(TPasswordDlg::passwordKey(false), QStringLiteral("demo1234"));
        m_credentials.entries.insert(TPasswordDlg::proxyPasswordKey(), QStringLiteral("s3cret"));
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<test::SettingsFolder>();
        setEditions(parseEditionSwitches({ "vxap", "TAIWAN" }, "zh_TW"));
        // A fresh store keeps secrets from an earlier data row out of this one.
        m_credentials = MemoryCredentialStore();
        m_server = std::make_unique<sim::SimServer>();
        m_server->setEdition(sim::SimEdition::Traditional);
        QVERIFY(m_server->listen());
    }
    void cleanup()
    {
        m_server.reset();
        m_dir.reset();
    }

    // Rows pair the proxy program started with the proxy kind the client remembers; an empty
    // password means the stored one is used.
    void usesTheRememberedProxyAndSecrets_data()
    {
        QTest::addColumn<int>("proxyKind");
        QTest::addColumn<int>("clientKind");
        QTest::addColumn<QString>("givenPassword");
        QTest::newRow("SOCKS5, stored password") << int(ProxyKind::Microsocks) << int(ProxySettings::Socks5) << "";
        QTest::newRow("HTTP, stored password") << int(ProxyKind::Tinyproxy) << int(ProxySettings::Http) << "";
        QTest::newRow("SOCKS5, password given")
            << int(ProxyKind::Microsocks) << int(ProxySettings::Socks5) << "demo1234";
    }
    void usesTheRememberedProxyAndSecrets()
    {
        QFETCH(int, proxyKind);
        QFETCH(int, clientKind);
        QFETCH(QString, givenPassword);
        VXAP_REQUIRE_PROXY(ProxyKind(proxyKind));
        // Only the stored proxy password opens the proxy.
        const std::unique_ptr<ProxyProcess> proxy = ProxyKind(proxyKind) == ProxyKind::Microsocks
            ? ProxyProcess::socks5(QStringLiteral("trader"), QStringLiteral("s3cret"))
            : ProxyProcess::httpProxy(QStringLiteral("trader"), QStringLiteral("s3cret"));
        // If the proxy did not start, its log is shown as the reason.
        QVERIFY2(proxy->isRunning(), qPrintable(proxy->logText()));
        rememberLogin(ProxySettings::Kind(clientKind), proxy->port());
        AutoLogin values;
        if (!givenPassword.isEmpty()) {
            values.password = givenPassword;
            m_credentials.entries.insert(TPasswordDlg::passwordKey(false), QStringLiteral("outdated"));
        }

        MainWindowOptions options;
        options.prompter = &m_prompter;
        options.credentials = &m_credentials;
        options.fixedTarget = ServerTarget { QStringLiteral("127.0.0.1"), m_server->port() };
        options.autoLogin = values;
        // No dialog may wait for a click; one that does is closed and named.
        QStringList dialogs;
        // Polls every 50 ms for a modal widget; one that would wait for a click is recorded and
        // closed, so the test fails by name instead of hanging.
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&dialogs] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                dialogs << modal->objectName();
                modal->close();
            }
        });
        closer.start(50);
        TFormMainAP window(options);
        window.showAsStored();
        // Login must succeed within 15 s; on failure the connection text and the proxy log explain
        // why.
        QSignalSpy ok(window.findChild<FeedSession*>(), &FeedSession::loginSucceeded);
        QVERIFY2(ok.wait(15000), qPrintable(window.connectionText() + "\n" + proxy->logText()));
        QVERIFY2(dialogs.isEmpty(), qPrintable(dialogs.join(' ')));

        // The inputs the session used must come from the remembered settings, not from the test.
        const LoginInputs& used = window.findChild<FeedSession*>()->inputs();
        QCOMPARE(used.account, QStringLiteral("demo"));
        QVERIFY(used.proxy.inUse);
        QCOMPARE(int(used.proxy.kind), clientKind);
        QCOMPARE(used.proxy.port, proxy->port());
        QCOMPARE(used.proxy.user, QStringLiteral("trader"));
        // established shows the connection actually went through the proxy, not only that a proxy
        // was configured.
        QVERIFY(window.findChild<FeedConnection*>()->proxyLink().inUse);
        QVERIFY(window.findChild<FeedConnection*>()->proxyLink().established);
        // As OK does: the remembered inputs stay remembered, the password
        // used is the one kept.
        QCOMPARE(ReadSetting("Common", "UseProxyServer"), QStringLiteral("1"));
        QCOMPARE(m_credentials.entries.value(TPasswordDlg::passwordKey(false)), QStringLiteral("demo1234"));
        QVERIFY(m_prompter.notices.isEmpty());
    }
};

QTEST_MAIN(tst_AutoLogin)
#include "tst_autologin.moc"
