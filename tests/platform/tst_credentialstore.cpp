// The credential store against a real Secret Service (scripts/with-keyring
// provides one), and what happens where no store answers.

#include "platform/widgets/CredentialStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <cstdio>

using namespace vxap;

namespace {

// Run as a child with VXAP_CREDENTIAL_CHILD set: probes the store, tries a
// write and prints "available=N write=N".
int runChild(int argc, char** argv)
{
    // The child has its own application object, created before any store is used.
    QCoreApplication app(argc, argv);
    KeychainCredentialStore store(QStringLiteral("vxap-test-child"), 3000);
    const bool available = KeychainCredentialStore::available(QStringLiteral("vxap-test-child"), 3000);
    const bool written = store.writeSecret(QStringLiteral("account"), QStringLiteral("child-secret"));
    // The parent compares this line exactly, so its format has to match the expected string in
    // withoutAServiceNothingIsKept.
    std::printf("available=%d write=%d\n", available ? 1 : 0, written ? 1 : 0);
    // The exit code is 0 whatever the store did. The parent learns the outcome only from the
    // printed line, and the exit code check catches crashes.
    return 0;
}

// A random UUID gives every test its own service name. Separate runs, or leftovers from a failed
// run, never share entries.
QString uniqueService()
{
    return QStringLiteral("vxap-test-") + QUuid::createUuid().toString(QUuid::Id128);
}

} // namespace

// init gives m_service a fresh name before each test, and cleanup deletes every key the tests
// write under it.
class tst_CredentialStore : public QObject {
    Q_OBJECT

    QString m_service;

private Q_SLOTS:
    void initTestCase()
    {
        // Without a Secret Service the tests are skipped. Inside scripts/with-keyring, where
        // VXAP_KEYRING_SESSION is set, one was promised, so its absence is a failure.
        if (!KeychainCredentialStore::available()) {
            if (qEnvironmentVariableIsSet("VXAP_KEYRING_SESSION"))
                QFAIL("no Secret Service answers inside scripts/with-keyring");
            QSKIP("no Secret Service: run through scripts/with-keyring");
        }
    }
    void init() { m_service = uniqueService(); }
    // Deleting an absent key succeeds, as deleteForgetsAndAbsentKeysAreNotFailures shows. So
    // cleanup can delete all three keys even when a test stopped before writing them.
    void cleanup()
    {
        KeychainCredentialStore store(m_service);
        for (const char* key : { "LoginPassword", "ProxyPassword", "other" })
            store.deleteSecret(QLatin1String(key));
    }

    // The rows include non-ASCII text, an emoji outside the Basic Multilingual Plane, and leading
    // and trailing blanks with quotes. The round trip must return every character unchanged.
    void secretsRoundTrip_data()
    {
        QTest::addColumn<QString>("secret");
        QTest::newRow("ASCII") << QStringLiteral("s3cret_pass-20chars!");
        QTest::newRow("CJK and emoji") << QString::fromUtf8("密碼 пароль 🔑");
        QTest::newRow("blank and quotes") << QStringLiteral(" a \"b\" 'c' ");
    }
    void secretsRoundTrip()
    {
        QFETCH(QString, secret);
        {
            // The writer lives in its own block, so it is destroyed before the reader is created.
            KeychainCredentialStore writer(m_service);
            QVERIFY(writer.writeSecret(QStringLiteral("LoginPassword"), secret));
        }
        // A new store object (as on the next start) finds it.
        KeychainCredentialStore reader(m_service);
        const SecretResult read = reader.readSecret(QStringLiteral("LoginPassword"));
        QCOMPARE(read.status, SecretResult::Found);
        QCOMPARE(read.secret, secret);
    }

    void keysAndServicesAreSeparate()
    {
        KeychainCredentialStore store(m_service);
        KeychainCredentialStore other(uniqueService());
        QVERIFY(store.writeSecret(QStringLiteral("LoginPassword"), QStringLiteral("one")));
        QVERIFY(store.writeSecret(QStringLiteral("ProxyPassword"), QStringLiteral("two")));
        // A second write to the same key replaces the first value. The read must return "three".
        QVERIFY(store.writeSecret(QStringLiteral("LoginPassword"), QStringLiteral("three"))); // overwrite

        QCOMPARE(store.readSecret(QStringLiteral("LoginPassword")).secret, QStringLiteral("three"));
        QCOMPARE(store.readSecret(QStringLiteral("ProxyPassword")).secret, QStringLiteral("two"));
        // A store with another service name sees none of these keys.
        QCOMPARE(other.readSecret(QStringLiteral("LoginPassword")).status, SecretResult::NotFound);
    }

    void deleteForgetsAndAbsentKeysAreNotFailures()
    {
        KeychainCredentialStore store(m_service);
        QCOMPARE(store.readSecret(QStringLiteral("other")).status, SecretResult::NotFound);
        // Deleting a key that was never written counts as success.
        QVERIFY(store.deleteSecret(QStringLiteral("other"))); // nothing there: still fine

        QVERIFY(store.writeSecret(QStringLiteral("other"), QStringLiteral("x")));
        QVERIFY(store.deleteSecret(QStringLiteral("other")));
        const SecretResult read = store.readSecret(QStringLiteral("other"));
        QCOMPARE(read.status, SecretResult::NotFound);
        // After a delete the read reports NotFound with an empty secret, not the old value.
        QVERIFY(read.secret.isEmpty());
        QVERIFY(!store.gone());
    }

    // A process whose session bus leads nowhere: the store says so quickly,
    // refuses the write and leaves no plain-text copy anywhere in its home.
    void withoutAServiceNothingIsKept()
    {
        // The child's home and XDG directories all live in this temporary directory. It is scanned
        // afterwards for any copy of the secret.
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VXAP_CREDENTIAL_CHILD"), QStringLiteral("1"));
        // This socket path is never created, so the child's session bus connection has nowhere to
        // go.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + home.filePath("no-bus"));
        env.insert(QStringLiteral("HOME"), home.path());
        // The XDG directories are redirected into the temporary home as well, so any file the
        // child writes ends up where the scan looks.
        for (const char* name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME" })
            env.insert(QLatin1String(name), home.filePath(QLatin1String(name)));
        env.remove(QStringLiteral("DISPLAY"));
        QProcess child;
        child.setProcessEnvironment(env);
        // The child runs this same binary. main sees VXAP_CREDENTIAL_CHILD and calls runChild
        // instead of the tests.
        child.start(QCoreApplication::applicationFilePath());
        // The child has 20 seconds to report, which bounds how long the store may take to give up.
        QVERIFY(child.waitForFinished(20000));
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).trimmed(), QStringLiteral("available=0 write=0"));

        // Every file in the temporary home is checked, hidden files and subdirectories included,
        // and none may contain the secret.
        QDirIterator files(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(!file.readAll().contains("child-secret"), qPrintable(file.fileName()));
        }
    }
};

// A hand-written main checks the child variable before QTest parses the arguments or runs any
// test.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("VXAP_CREDENTIAL_CHILD"))
        return runChild(argc, argv);
    // Qt Test's own machinery is unchanged: QTEST_SET_MAIN_SOURCE_PATH records the source path,
    // and qExec runs the slots.
    QCoreApplication app(argc, argv);
    tst_CredentialStore test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_credentialstore.moc"
