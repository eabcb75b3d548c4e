// Data files of the work folder: the byte encoding, exact-size reads, the
// edition's names and names from server data that must not leave the folder.

#include "feed/core/DataFiles.h"
#include "foundation/Edition.h"
#include "foundation/ServiceConstants.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace vxap;

// Each test gets a fresh temporary folder from init; replacing the QTemporaryDir removes the
// previous folder.
class tst_DataFiles : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString filePath(const QString& name) const { return QDir(m_dir->path()).filePath(name); }
    // Reads the file's bytes straight from disk, bypassing DataFiles, so the stored form can be
    // checked. Returns empty when the file can't be opened.
    QByteArray rawFile(const QString& name) const
    {
        QFile f(filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // Taiwan switches are set before each test, so editionName and chinaName start out
        // returning names unchanged.
        setEditions(parseEditionSwitches({ "vxap", "TAIWAN" }, "zh_TW"));
    }

    // Saving all 256 byte values checks the on-disk transform byte by byte: each byte is stored as
    // (b + kFileAddend) ^ kFileXorKey. Reading back through DataFiles must give the original
    // bytes.
    void bytesAreStoredScrambledAndReadBackPlain()
    {
        DataFiles files(m_dir->path());
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        QVERIFY(files.SaveDataFile(QStringLiteral("All.dat"), all));
        const QByteArray raw = rawFile(QStringLiteral("All.dat"));
        QCOMPARE(raw.size(), 256);
        for (int b = 0; b < 256; ++b)
            QCOMPARE(quint8(raw[b]), quint8((b + kFileAddend) ^ kFileXorKey));
        QCOMPARE(files.DataFileSize(QStringLiteral("All.dat")), 256);
        QCOMPARE(files.readWhole(QStringLiteral("All.dat")), std::optional<QByteArray>(all));
    }

    void readsOnlyTheExactSize()
    {
        DataFiles files(m_dir->path());
        QVERIFY(files.SaveDataFile(QStringLiteral("Five.dat"), QByteArray("12345")));
        char buffer[8] = {};
        // ReadDataFile succeeds only when the requested size equals the file size: 4 and 6 both
        // fail for a 5-byte file.
        QVERIFY(!files.ReadDataFile(QStringLiteral("Five.dat"), buffer, 4));
        QVERIFY(!files.ReadDataFile(QStringLiteral("Five.dat"), buffer, 6));
        QVERIFY(files.ReadDataFile(QStringLiteral("Five.dat"), buffer, 5));
        QCOMPARE(QByteArray(buffer, 5), QByteArray("12345"));
    }

    void missingAndEmptyFilesGiveNothing()
    {
        DataFiles files(m_dir->path());
        // A missing file reports size 0 and an empty optional.
        QCOMPARE(files.DataFileSize(QStringLiteral("None.dat")), 0);
        QVERIFY(!files.readWhole(QStringLiteral("None.dat")));
        QVERIFY(files.SaveDataFile(QStringLiteral("Empty.dat"), QByteArray()));
        // An empty file also gives an empty optional, so a caller sees it the same as a missing
        // one.
        QVERIFY(!files.readWhole(QStringLiteral("Empty.dat")));
    }

    void saveReplacesTheWholeFile()
    {
        DataFiles files(m_dir->path());
        QVERIFY(files.SaveDataFile(QStringLiteral("List.dat"), QByteArray(1000, 'a')));
        // A shorter save must leave exactly "bc", with no tail left from the 1000-byte version.
        QVERIFY(files.SaveDataFile(QStringLiteral("List.dat"), QByteArray("bc")));
        QCOMPARE(files.readWhole(QStringLiteral("List.dat")).value_or(QByteArray()), QByteArray("bc"));
        // No temporary file is left beside it.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList { "List.dat" });
    }

    void unwritableFolderFailsQuietly()
    {
        // The folder is not created. The save fails, and the size query falls back to 0.
        DataFiles files(filePath(QStringLiteral("missing/folder")));
        QVERIFY(!files.SaveDataFile(QStringLiteral("A.dat"), QByteArray("x")));
        QCOMPARE(files.DataFileSize(QStringLiteral("A.dat")), 0);
    }

    // Names accepted by isSafeName must also be the ones SaveDataFile writes. Rejected names
    // include parent references, either slash, absolute and drive forms, control characters, empty
    // and ".".
    void namesFromServerDataStayInTheFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << "FuturesEach.A001" << true;
        QTest::newRow("numbered") << "PickStockFromUser3.dat" << true;
        QTest::newRow("parent") << "FuturesEach..%2F" << false;
        QTest::newRow("dot dot slash") << "../escape.dat" << false;
        QTest::newRow("slash") << "FuturesEach.a/b" << false;
        QTest::newRow("backslash") << "FuturesEach.a\\b" << false;
        QTest::newRow("absolute") << "/etc/passwd" << false;
        QTest::newRow("drive") << "C:escape" << false;
        QTest::newRow("control") << QString("a\nb") << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("dot") << "." << false;
    }
    void namesFromServerDataStayInTheFolder()
    {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(DataFiles::isSafeName(name), safe);
        // The work folder is a subfolder, so any name that escaped through ".." would land in
        // m_dir, which must stay without files.
        const QString inner = filePath(QStringLiteral("work"));
        QVERIFY(QDir().mkpath(inner));
        DataFiles files(inner);
        QCOMPARE(files.SaveDataFile(name, QByteArray("x")), safe);
        // Nothing was written outside the work folder.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
    }

    void editionNames()
    {
        QCOMPARE(DataFiles::editionName("StockName.dat"), QString("StockName.dat"));
        QCOMPARE(DataFiles::chinaName("SNameNew.dat"), QString("SNameNew.dat"));
        setEditions(parseEditionSwitches({ "vxap" }, "zh_CN"));
        // Under the zh_CN switches, editionName adds "C_" and chinaName adds "China".
        QCOMPARE(DataFiles::editionName("StockName.dat"), QString("C_StockName.dat"));
        QCOMPARE(DataFiles::chinaName("SNameNew.dat"), QString("ChinaSNameNew.dat"));
    }
};

QTEST_GUILESS_MAIN(tst_DataFiles)
#include "tst_datafiles.moc"
