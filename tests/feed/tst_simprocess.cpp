// vxap-sim as a process: --account adds accounts beside the demo account,
// and the client logs in to each.

#include "support/ClientCore.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using namespace vxap;

// Starts vxap-sim as a separate process, then logs the client core in to each of its accounts, one
// by one.
class tst_SimProcess : public QObject {
    Q_OBJECT

    QString binary() const { return qEnvironmentVariable("VXAP_SIM_BINARY"); }

private Q_SLOTS:
    // The whole case is skipped unless VXAP_SIM_BINARY names an existing file.
    void initTestCase()
    {
        if (binary().isEmpty() || !QFile::exists(binary()))
            QSKIP("VXAP_SIM_BINARY does not name vxap-sim");
    }

    void accountOptionAddsToTheDemoAccount()
    {
        QProcess sim;
        // Port 0 leaves the choice of port to the simulator, and the test reads the chosen port
        // from its output. "trader:pass:word" checks that the password may itself hold ':'.
        sim.start(binary(), { "--port", "0", "--account", "trader:pass:word", "--account", "second:two" });
        QVERIFY(sim.waitForStarted());
        QByteArray out;
        const QRegularExpression listening("listening on 127\\.0\\.0\\.1:(\\d+)");
        QRegularExpressionMatch match;
        // Standard output is added to on each try, because the listening line can arrive in
        // pieces.
        QTRY_VERIFY_WITH_TIMEOUT(
            (match = listening.match(QString::fromLatin1(out += sim.readAllStandardOutput()))).hasMatch(), 10000);
        const quint16 port = quint16(match.captured(1).toUInt());

        QTemporaryDir dir;
        // Settings go to a temporary folder, so the test does not touch the user's own.
        setSettingsLocation(settingsLocationInDir(dir.path()));
        setEditions(parseEditionSwitches({ "vxap" }, "zh_CN"));
        // The demo account must still log in beside the two added accounts.
        const QList<QPair<QString, QString>> accounts { { "demo", "demo1234" }, { "trader", "pass:word" },
            { "second", "two" } };
        for (const auto& [account, password] : accounts) {
            AnalysisWindows windows;
            test::FakeSessionUi ui;
            test::ClientCore core(&windows, &ui);
            core.session->setFixedTarget({ QStringLiteral("127.0.0.1"), port });
            QSignalSpy accepted(core.session.get(), &FeedSession::loginSucceeded);
            LoginInputs in;
            in.account = account;
            in.password = password;
            ui.logins << in;
            core.session->runLoginSequence();
            // On a timeout, the message shows the account and every status the fake UI received.
            QVERIFY2(accepted.wait(10000), qPrintable(account + ": " + ui.statuses.join(" | ")));
        }
        sim.terminate();
        QVERIFY(sim.waitForFinished(10000));
    }
};

QTEST_GUILESS_MAIN(tst_SimProcess)
#include "tst_simprocess.moc"
