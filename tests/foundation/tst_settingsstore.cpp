// The settings store: the machine file first, the user file as fallback,
// read-only refusal, binary values and long strings; a read-only machine
// file still read, and a folder that cannot be written reported once.

#include "foundation/C_REGISTER.h"
#include "support/OrdinaryUser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace vxap;

// Qt Test case class for the settings store; each private slot is run as a separate test, and init
// and cleanup run before and after every one of them, so no test sees files or error messages left
// by another.
class tst_SettingsStore : public QObject {
    Q_OBJECT

private:
    // Owned here: created in init and deleted in cleanup; QTemporaryDir removes the directory and
    // its contents by default when it is deleted.
    QTemporaryDir* m_dir = nullptr;
    // Collects every message passed to the register error handler during one test, so tests can
    // count reports exactly.
    QStringList m_errors;

    // Both paths are taken from the current settingsLocation(), so they follow any
    // setSettingsLocation call a test makes after init.
    QString machineFile() const { return settingsLocation().machineFile; }
    QString userFile() const { return settingsLocation().userFile; }
    // Root cannot be kept out of a file by permissions; a folder in the
    // file's place blocks writing for everybody.
    void blockFile(const QString& path) { QVERIFY(QDir().mkpath(path)); }
    // Returns an empty array when the file cannot be opened, so comparing two reads also notices a
    // file that has disappeared.
    static QByteArray readAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    void init()
    {
        // A fresh directory per test keeps machine and user files from earlier tests out of the
        // way.
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
        setSettingsLocation(settingsLocationInDir(m_dir->path()));
        m_errors.clear();
        // Installed again on each test because the handler captures this test object's m_errors.
        setRegisterErrorHandler([this](const QString& message) { m_errors << message; });
    }
    void cleanup()
    {
        // Some tests take write permission away from the directory (0x5555 is read and execute for
        // everyone), which would stop its contents from being removed; 0x7700 gives the owner and
        // the user full access again before deletion.
        QFile::setPermissions(m_dir->path(), QFile::Permissions(0x7700));
        delete m_dir;
        m_dir = nullptr;
    }

    void absentValueReadsNoneAndStoreStaysUsable()
    {
        C_REGISTER reg;
        QVERIFY(reg.isOpen());
        // readString returns an optional, so a missing value is told apart from an empty string,
        // and valueSize reports 0 for it.
        QCOMPARE(reg.readString(QStringLiteral("Missing")), std::nullopt);
        QCOMPARE(reg.valueSize(QStringLiteral("Missing")), 0);
        QVERIFY(reg.writeString(QStringLiteral("Version"), QStringLiteral("2.2196")));
        QCOMPARE(reg.readString(QStringLiteral("Version")), QStringLiteral("2.2196"));
        QCOMPARE(reg.valueSize(QStringLiteral("Version")), 7); // with its terminating zero
    }

    void longStringIsReadWhole()
    {
        QString text;
        // Each pass adds one ASCII digit (1 byte in UTF-8) and one CJK character (3 bytes), so 600
        // passes give 2400 bytes, well past the 1000 checked below.
        for (int i = 0; i < 600; ++i)
            text += QStringLiteral("%1台").arg(i % 10);
        QVERIFY(text.toUtf8().size() > 1000);
        QVERIFY(WriteSetting(QStringLiteral("Common"), QStringLiteral("Long"), text));
        QCOMPARE(ReadSetting(QStringLiteral("Common"), QStringLiteral("Long")), text);
        // Values with separators the INI format treats specially survive too.
        const QString tricky = QStringLiteral("a, b; c=d \"e\" \\f");
        // An empty section names the top level of the store.
        QVERIFY(WriteSetting(QString(), QStringLiteral("Tricky"), tricky));
        QCOMPARE(ReadSetting(QString(), QStringLiteral("Tricky")), tricky);
    }

    void valuesPersistInTheMachineFile()
    {
        {
            // Written with backslash separators; QSettings reads the same key below with slashes,
            // so the two forms must meet.
            C_REGISTER reg(QStringLiteral("W0\\DecisionSetup"));
            QVERIFY(reg.writeString(QStringLiteral("Strategy"), QStringLiteral("3")));
        }
        QSettings file(machineFile(), QSettings::IniFormat);
        QCOMPARE(file.value(QStringLiteral("W0/DecisionSetup/Strategy")).toString(), QStringLiteral("3"));
        // While the machine file can be written, no user file is created.
        QVERIFY(!QFile::exists(userFile()));
        // The full registry path names the same key.
        QCOMPARE(ReadSetting(QStringLiteral("Software\\QVR\\VxAP_RB\\W0\\DecisionSetup"), QStringLiteral("Strategy")),
            QStringLiteral("3"));
    }

    void readOnlyAccessorRefusesChanges()
    {
        QVERIFY(WriteSetting(QStringLiteral("Common"), QStringLiteral("Kept"), QStringLiteral("old")));
        {
            C_REGISTER reg(QStringLiteral("Sub\\Inner"));
            QVERIFY(reg.writeString(QStringLiteral("X"), QStringLiteral("1")));
        }
        // The third argument opens the key read-only; the open must still succeed for an existing
        // key, but every change below has to be refused.
        C_REGISTER reader(QStringLiteral("Common"), RegistryRoot::LocalMachine, true);
        QVERIFY(reader.isOpen());
        QVERIFY(!reader.writeString(QStringLiteral("Kept"), QStringLiteral("new")));
        QVERIFY(!reader.writeBinary(QStringLiteral("Bin"), QByteArray("\x01\x02", 2)));
        QVERIFY(!reader.deleteValue(QStringLiteral("Kept")));
        // Deleting a subkey is refused through a read-only accessor of the root too, and both the
        // value and Sub/Inner are checked afterwards to prove nothing was touched.
        C_REGISTER rootReader(QString(), RegistryRoot::LocalMachine, true);
        QVERIFY(!rootReader.deleteSubKey(QStringLiteral("Sub")));
        QCOMPARE(reader.readString(QStringLiteral("Kept")), QStringLiteral("old"));
        QCOMPARE(ReadSetting(QStringLiteral("Sub/Inner"), QStringLiteral("X")), QStringLiteral("1"));
    }

    void readOnlyOpenOfAbsentKeyStaysClosedQuietly()
    {
        // A read-only open does not create the key, leaves the accessor closed and reports no
        // error, because nothing was written.
        C_REGISTER reader(QStringLiteral("NoSuchKey"), RegistryRoot::LocalMachine, true);
        QVERIFY(!reader.isOpen());
        QCOMPARE(reader.readString(QStringLiteral("X")), std::nullopt);
        QVERIFY(m_errors.isEmpty());
    }

    void unwritableMachineFileFallsBackToUser()
    {
        // A directory now occupies the machine file's path, so writes there fail and must go to
        // the user file.
        blockFile(machineFile());
        QVERIFY(WriteSetting(QStringLiteral("Common"), QStringLiteral("Account"), QStringLiteral("demo")));
        // Readers open with full access too, so they find the value there.
        QCOMPARE(ReadSetting(QStringLiteral("Common"), QStringLiteral("Account")), QStringLiteral("demo"));
        C_REGISTER reg;
        QVERIFY(reg.isOpen());
        // openedRoot tells which file the accessor actually opened.
        QCOMPARE(reg.openedRoot(), RegistryRoot::CurrentUser);
        QSettings file(userFile(), QSettings::IniFormat);
        QCOMPARE(file.value(QStringLiteral("Common/Account")).toString(), QStringLiteral("demo"));
        // Falling back to the user file counts as success, so no error is reported.
        QVERIFY(m_errors.isEmpty());
    }

    void userValuesAreNotSeenWhileTheMachineFileWorks()
    {
        {
            QSettings user(userFile(), QSettings::IniFormat);
            user.setValue(QStringLiteral("OnlyUser"), QStringLiteral("u"));
        }
        // The machine file is usable, so reads use it alone and a value stored only in the user
        // file stays invisible.
        QCOMPARE(ReadSetting(QString(), QStringLiteral("OnlyUser")), std::nullopt);
        // Asking for the CurrentUser root explicitly reads the user file and finds it.
        QCOMPARE(C_REGISTER(QString(), RegistryRoot::CurrentUser).readString(QStringLiteral("OnlyUser")),
            QStringLiteral("u"));
    }

    void aFailedWriteReportsOnceWithFileAndReason()
    {
        blockFile(machineFile());
        // With both files blocked, there is nowhere to open.
        blockFile(userFile());
        {
            C_REGISTER reg;
            QVERIFY(!reg.isOpen());
            QCOMPARE(reg.readString(QStringLiteral("X")), std::nullopt);
            QVERIFY(m_errors.isEmpty()); // reading reports nothing
            QVERIFY(!reg.writeString(QStringLiteral("X"), QStringLiteral("1")));
            QVERIFY(!reg.writeString(QStringLiteral("Y"), QStringLiteral("1")));
        }
        // Further failed writes and deletes, through other accessors and the free function, must
        // not add messages beyond the first.
        QVERIFY(!WriteSetting(QString(), QStringLiteral("X"), QStringLiteral("1")));
        QVERIFY(!C_REGISTER(QStringLiteral("Common")).deleteValue(QStringLiteral("X")));
        // One message for the process, naming the file and why.
        QCOMPARE(m_errors.size(), 1);
        QVERIFY(m_errors.first().startsWith(QLatin1String("Register Open ERROR !!!")));
        QVERIFY2(m_errors.first().contains(QDir::toNativeSeparators(userFile())), qPrintable(m_errors.first()));
        QVERIFY2(m_errors.first().contains(QLatin1String("folder")), qPrintable(m_errors.first()));
        // A new handler is told again.
        setRegisterErrorHandler([this](const QString& message) { m_errors << message; });
        // Installing a handler, even an identical one, resets the once-only reporting, so the next
        // failure is reported and the count becomes 2.
        QVERIFY(!WriteSetting(QString(), QStringLiteral("X"), QStringLiteral("1")));
        QCOMPARE(m_errors.size(), 2);
    }

    void settingsFolderThatIsAFile()
    {
        // An ordinary file is given as the settings folder, so neither settings file can be
        // created beneath it.
        const QString file = m_dir->filePath(QStringLiteral("plain-file"));
        QFile plain(file);
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.write("not settings\n");
        plain.close();
        setSettingsLocation(settingsLocationInDir(file));
        // Reading fails quietly; only the first write reports, and the message names the file
        // followed by " is not a folder".
        QCOMPARE(ReadSetting(QString(), QStringLiteral("Version")), std::nullopt);
        QVERIFY(m_errors.isEmpty());
        QVERIFY(!WriteSetting(QString(), QStringLiteral("Version"), QStringLiteral("2.2196")));
        QVERIFY(!WriteSetting(QString(), QStringLiteral("Width"), QStringLiteral("800")));
        QCOMPARE(m_errors.size(), 1);
        QVERIFY2(m_errors.first().contains(QDir::toNativeSeparators(file) + QLatin1String(" is not a folder")),
            qPrintable(m_errors.first()));
    }

    void readingCreatesNothing()
    {
        // Two directory levels that do not exist yet, to show that reading does not create them.
        const QString profile = m_dir->filePath(QStringLiteral("new/profile"));
        setSettingsLocation(settingsLocationInDir(profile));
        QCOMPARE(ReadSetting(QStringLiteral("Common"), QStringLiteral("UserID")), std::nullopt);
        QCOMPARE(C_REGISTER().readString(QStringLiteral("Version")), std::nullopt);
        // Both the free ReadSetting and a C_REGISTER read left the folders uncreated.
        QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("new"))));
        // The first write creates the folders.
        QVERIFY(WriteSetting(QString(), QStringLiteral("Version"), QStringLiteral("2.2196")));
        QCOMPARE(ReadSetting(QString(), QStringLiteral("Version")), QStringLiteral("2.2196"));
        // The write went to the machine file, not to the fallback.
        QVERIFY(QFileInfo::exists(machineFile()));
        QVERIFY(m_errors.isEmpty());
    }

    void readOnlyMachineFileIsStillRead()
    {
        {
            QSettings machine(machineFile(), QSettings::IniFormat);
            machine.setValue(QStringLiteral("NewWorkDir"), QStringLiteral("/srv/vxap"));
            machine.setValue(QStringLiteral("Common/UseProxyServer"), QStringLiteral("1"));
            machine.setValue(QStringLiteral("Width"), QStringLiteral("900"));
        }
        // Snapshot of the machine file, compared at the end to prove the ordinary user's writes
        // never changed it.
        const QByteArray machineBytes = readAll(machineFile());
        QVERIFY(QDir().mkpath(QFileInfo(userFile()).absolutePath()));
        // Readable by all, writable by nobody but the user's own folder.
        QVERIFY(QFile::setPermissions(machineFile(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        // 0x7777 gives everyone full access to the user's folder, so a process without owner
        // rights can still create the user file there.
        QVERIFY(QFile::setPermissions(QFileInfo(userFile()).absolutePath(), QFile::Permissions(0x7777)));
        // 0x5555 leaves the temporary directory readable and searchable but lets nobody create
        // files in it.
        QVERIFY(QFile::setPermissions(m_dir->path(), QFile::Permissions(0x5555)));
        {
            // The checks in this block run while user is alive; ordinary() is verified first so
            // that the rest is not done with the original rights.
            test::OrdinaryUser user;
            QVERIFY(test::OrdinaryUser::ordinary());
            // settingsWriteProblem gives a non-empty reason when the machine file cannot be
            // written.
            QVERIFY(!settingsWriteProblem(machineFile()).isEmpty());
            QCOMPARE(ReadSetting(QString(), QStringLiteral("NewWorkDir")), QStringLiteral("/srv/vxap"));
            QCOMPARE(ReadSetting(QStringLiteral("Common"), QStringLiteral("UseProxyServer")), QStringLiteral("1"));
            // Writes go to the user's file and are read back from there;
            // the other values still come from the machine-wide file.
            QVERIFY(WriteSetting(QString(), QStringLiteral("Width"), QStringLiteral("1100")));
            // The new Width from the user file hides the machine file's 900, while NewWorkDir
            // still comes from the machine file.
            QCOMPARE(ReadSetting(QString(), QStringLiteral("Width")), QStringLiteral("1100"));
            QCOMPARE(ReadSetting(QString(), QStringLiteral("NewWorkDir")), QStringLiteral("/srv/vxap"));
            C_REGISTER root;
            QCOMPARE(root.openedRoot(), RegistryRoot::CurrentUser);
            QVERIFY(root.valueNames().contains(QStringLiteral("NewWorkDir")));
            QVERIFY(root.valueNames().contains(QStringLiteral("Width")));
            // valueNames merges both files, listing a name present in both only once.
            QCOMPARE(root.valueNames().count(QStringLiteral("Width")), 1);
        }
        QVERIFY(m_errors.isEmpty());
        QCOMPARE(readAll(machineFile()), machineBytes);
        QSettings user(userFile(), QSettings::IniFormat);
        QCOMPARE(user.value(QStringLiteral("Width")).toString(), QStringLiteral("1100"));
        // Only the written value lands in the user file; machine values are not copied over.
        QVERIFY(!user.contains(QStringLiteral("NewWorkDir")));
    }

    // A file the user may write in a folder where they may not create one:
    // written in place, not refused.
    void writableFileInAFolderThatTakesNoNewFile()
    {
        QVERIFY(WriteSetting(QString(), QStringLiteral("Version"), QStringLiteral("2.2196")));
        // 0x6666 lets everyone read and write the file itself.
        QVERIFY(QFile::setPermissions(machineFile(), QFile::Permissions(0x6666)));
        QVERIFY(QFile::setPermissions(m_dir->path(), QFile::Permissions(0x5555)));
        {
            test::OrdinaryUser user;
            QVERIFY(test::OrdinaryUser::ordinary());
            // The directory forbids creating files, yet the existing machine file can be
            // rewritten, so the write succeeds there and no user file appears.
            QVERIFY(WriteSetting(QString(), QStringLiteral("Width"), QStringLiteral("900")));
        }
        QVERIFY(m_errors.isEmpty());
        QSettings machine(machineFile(), QSettings::IniFormat);
        QCOMPARE(machine.value(QStringLiteral("Width")).toString(), QStringLiteral("900"));
        QCOMPARE(machine.value(QStringLiteral("Version")).toString(), QStringLiteral("2.2196"));
        QVERIFY(!QFile::exists(userFile()));
    }

    void binaryValues_data()
    {
        // capacity is the buffer size given to readBinary, ok the expected result, and length the
        // size expected back in the same argument.
        QTest::addColumn<int>("capacity");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("length");
        QTest::newRow("larger buffer") << 100 << true << 72;
        QTest::newRow("exact buffer") << 72 << true << 72;
        // The 72-byte record does not fit in 71, so the read fails and reports 0 rather than a
        // partial length.
        QTest::newRow("one byte short") << 71 << false << 0;
        QTest::newRow("no room") << 0 << false << 0;
    }
    void binaryValues()
    {
        QFETCH(int, capacity);
        QFETCH(bool, ok);
        QFETCH(int, length);
        QByteArray record(72, '\0');
        for (int i = 0; i < record.size(); ++i)
            record[i] = char(i * 7); // zero bytes and high bytes included
        {
            // Forward slashes are accepted in key paths just as backslashes are.
            C_REGISTER reg(QStringLiteral("W1/DecisionSetup"));
            QVERIFY(reg.writeBinary(QStringLiteral("2330"), record));
        }
        C_REGISTER reg(QStringLiteral("W1/DecisionSetup"));
        // Filled with 0x55 so a successful read is seen to have overwritten the buffer; record[0]
        // is 0, not 0x55.
        QByteArray buffer(100, '\x55');
        int inOut = capacity;
        // inOut carries the capacity in and the stored length out.
        QCOMPARE(reg.readBinary(QStringLiteral("2330"), buffer.data(), inOut), ok);
        QCOMPARE(inOut, length);
        if (ok)
            QCOMPARE(buffer.left(72), record);
        int missing = 100;
        QVERIFY(!reg.readBinary(QStringLiteral("absent"), buffer.data(), missing));
        QCOMPARE(missing, 0);
        int any = 100;
        // A null buffer is refused even when the capacity is large enough.
        QVERIFY(!reg.readBinary(QStringLiteral("2330"), nullptr, any));
        QCOMPARE(reg.valueSize(QStringLiteral("2330")), 72);
    }

    void deleteSubKeyRemovesItsValues()
    {
        {
            C_REGISTER provider(QStringLiteral("ChinaProvider"));
            // Return values are not checked; this block only prepares two values.
            provider.writeString(QStringLiteral("P0"), QStringLiteral("a.example"));
            provider.writeString(QStringLiteral("P1"), QStringLiteral("b.example"));
        }
        C_REGISTER root;
        QVERIFY(root.deleteSubKey(QStringLiteral("ChinaProvider")));
        // The key is already gone, so a second delete reports failure.
        QVERIFY(!root.deleteSubKey(QStringLiteral("ChinaProvider")));
        C_REGISTER provider(QStringLiteral("ChinaProvider"));
        QVERIFY(provider.valueNames().isEmpty());
        QVERIFY(provider.writeString(QStringLiteral("P0"), QStringLiteral("c.example")));
        // Reopening the deleted key starts empty; writing P0 again brings back only P0, showing P1
        // went with the key.
        QCOMPARE(provider.valueNames(), QStringList { QStringLiteral("P0") });
    }
};

// Produces main with a QCoreApplication and no GUI, which runs every slot of the class.
QTEST_GUILESS_MAIN(tst_SettingsStore)
#include "tst_settingsstore.moc"
