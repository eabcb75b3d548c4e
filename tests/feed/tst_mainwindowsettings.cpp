// The main window's stored values and their defaults and limits.

#include "feed/core/MainWindowSettings.h"
#include "foundation/C_REGISTER.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace vxap;

// Each test gets a new temporary directory as the settings location, so every stored value starts
// out absent.
class tst_MainWindowSettings : public QObject {
    Q_OBJECT
    QTemporaryDir* m_dir = nullptr;

private Q_SLOTS:
    void init()
    {
        m_dir = new QTemporaryDir;
        // The location must be set before any setting is read or written.
        setSettingsLocation(settingsLocationInDir(m_dir->path()));
    }
    // Deleting the QTemporaryDir also removes its directory and the settings written there.
    void cleanup() { delete m_dir; }

    // Each row stores value under name, or stores nothing when value is empty, then loads the
    // settings and compares one field, chosen by its name, with expected.
    void storedValues_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value"); // empty: absent
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("expected");

        // The stored server count does not pass straight into serverIndex: absent gives 1, 6 gives
        // 2, 3 and -1 both give 3, and text that is not a number gives 0.
        QTest::newRow("ServerCount absent") << "ServerCount"
                                            << ""
                                            << "serverIndex" << 1;
        QTest::newRow("ServerCount 6") << "ServerCount"
                                       << "6"
                                       << "serverIndex" << 2;
        QTest::newRow("ServerCount 3") << "ServerCount"
                                       << "3"
                                       << "serverIndex" << 3;
        QTest::newRow("ServerCount negative") << "ServerCount"
                                              << "-1"
                                              << "serverIndex" << 3;
        QTest::newRow("ServerCount garbage") << "ServerCount"
                                             << "x"
                                             << "serverIndex" << 0;
        // A stored width of 500 comes back as 600, while 1280 is kept.
        QTest::newRow("Width 500") << "Width"
                                   << "500"
                                   << "width" << 600;
        QTest::newRow("Width 1280") << "Width"
                                    << "1280"
                                    << "width" << 1280;
        // A stored height of 200 comes back as 390, and 390 is kept.
        QTest::newRow("Height 200") << "Height"
                                    << "200"
                                    << "height" << 390;
        QTest::newRow("Height 390") << "Height"
                                    << "390"
                                    << "height" << 390;
        // Both an absent value and 0 give 1 active window; 4 is kept.
        QTest::newRow("ActiveWindows absent") << "ActiveWindows"
                                              << ""
                                              << "activeWindows" << 1;
        QTest::newRow("ActiveWindows 0") << "ActiveWindows"
                                         << "0"
                                         << "activeWindows" << 1;
        QTest::newRow("ActiveWindows 4") << "ActiveWindows"
                                         << "4"
                                         << "activeWindows" << 4;
        QTest::newRow("WeightIndexClose absent") << "WeightIndexClose"
                                                 << ""
                                                 << "weightClosed" << 1;
        QTest::newRow("WeightIndexClose 0") << "WeightIndexClose"
                                            << "0"
                                            << "weightClosed" << 0;
        QTest::newRow("WeightIndexClose 1") << "WeightIndexClose"
                                            << "1"
                                            << "weightClosed" << 1;
        // The window state is stored as text; an absent value counts as maximized.
        QTest::newRow("WindowState absent") << "WindowState"
                                            << ""
                                            << "maximized" << 1;
        QTest::newRow("WindowState normal") << "WindowState"
                                            << "wsNormal"
                                            << "maximized" << 0;
        QTest::newRow("WindowState maximized") << "WindowState"
                                               << "wsMaximized"
                                               << "maximized" << 1;
        // An absent value turns the quote in the list on, while an absent SingleClick leaves it
        // off.
        QTest::newRow("quote list absent") << "CommonStockListShowQuote"
                                           << ""
                                           << "showQuoteInList" << 1;
        QTest::newRow("quote list 0") << "CommonStockListShowQuote"
                                      << "0"
                                      << "showQuoteInList" << 0;
        QTest::newRow("name right 1") << "StockNameRight"
                                      << "1"
                                      << "stockNameRight" << 1;
        QTest::newRow("single click absent") << "SingleClick"
                                             << ""
                                             << "singleClick" << 0;
    }
    void storedValues()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QString, field);
        QFETCH(int, expected);
        if (!value.isEmpty())
            QVERIFY(WriteSetting(QString(), name, value));
        const MainWindowSettings s = MainWindowSettings::load();
        // Width and height are optionals and read as -1 when empty.
        const QHash<QString, int> fields {
            { "serverIndex", s.serverIndex },
            { "width", s.width.value_or(-1) },
            { "height", s.height.value_or(-1) },
            { "activeWindows", s.activeWindows },
            { "weightClosed", s.weightClosed },
            { "maximized", s.maximized },
            { "showQuoteInList", s.showQuoteInList },
            { "stockNameRight", s.stockNameRight },
            { "singleClick", s.singleClick },
        };
        // Fails a row whose field name matches none of the entries above.
        QVERIFY(fields.contains(field));
        QCOMPARE(fields.value(field), expected);
    }

    void absentSizesLeaveTheDesignedSize()
    {
        const MainWindowSettings s = MainWindowSettings::load();
        // With nothing stored both sizes stay empty rather than taking a default number.
        QVERIFY(!s.width.has_value());
        QVERIFY(!s.height.has_value());
    }

    void versionIsWrittenOnlyWhenAbsent()
    {
        // Loading writes the version when none is stored, but leaves a stored one, even an older
        // one, as it is.
        MainWindowSettings::load();
        QCOMPARE(ReadSetting(QString(), QStringLiteral("Version")), QStringLiteral("2.2196"));
        WriteSetting(QString(), QStringLiteral("Version"), QStringLiteral("1.00"));
        MainWindowSettings::load();
        QCOMPARE(ReadSetting(QString(), QStringLiteral("Version")), QStringLiteral("1.00"));
    }

    void closeStateRoundTrips()
    {
        // The fields are, in order, maximized, width, height, active windows and save info, as the
        // comparisons below show.
        saveMainWindowState({ false, 812, 633, 3, true });
        MainWindowSettings s = MainWindowSettings::load();
        QCOMPARE(s.maximized, false);
        QCOMPARE(s.width.value_or(0), 812);
        QCOMPARE(s.height.value_or(0), 633);
        QCOMPARE(s.activeWindows, 3);
        QCOMPARE(s.saveInfo, true);
        // A maximised window keeps the last normal size.
        saveMainWindowState({ true, 1920, 1080, 1, false });
        s = MainWindowSettings::load();
        QCOMPARE(s.maximized, true);
        QCOMPARE(s.width.value_or(0), 812);
        QCOMPARE(ReadSetting(QString(), QStringLiteral("SaveInfo")), QStringLiteral("0"));
    }

    void workFolder()
    {
        // The current directory is saved here and restored at the end, because entering the work
        // folder can leave the process in another directory.
        const QString saved = QDir::currentPath();
        const QString folder = m_dir->filePath(QStringLiteral("deep/work"));
        WriteSetting(QString(), QStringLiteral("NewWorkDir"), folder);
        // The missing folder deep/work is created, and the canonical path of the folder is
        // returned.
        const QString entered = enterWorkFolder(true);
        QCOMPARE(entered, QDir(folder).canonicalPath());
        QVERIFY(QDir(folder).exists());

        // An empty value is replaced by the edition's default.
        WriteSetting(QString(), QStringLiteral("NewWorkDir"), QString());
        // HOME points into the temporary directory, so the default folder QVRVX_TW is created
        // under it.
        qputenv("HOME", m_dir->path().toUtf8());
        enterWorkFolder(false);
        QCOMPARE(
            ReadSetting(QString(), QStringLiteral("NewWorkDir")), QDir(m_dir->path()).absoluteFilePath("QVRVX_TW"));
        QDir::setCurrent(saved);
    }
};

// No application with widgets is needed, since only stored values and folders are checked.
QTEST_GUILESS_MAIN(tst_MainWindowSettings)
#include "tst_mainwindowsettings.moc"
