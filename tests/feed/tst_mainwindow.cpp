// The main window shell: stored geometry, editions and captions, the weight
// strip rules, the close sequence and the picture it draws.

#include "feed/core/FeedConnection.h"
#include "feed/ui/MainMenu.h"
#include "feed/ui/PanelSplitter.h"
#include "feed/ui/StatusPanels.h"
#include "feed/ui/TFormMainAP.h"
#include "foundation/C_REGISTER.h"
#include "foundation/Edition.h"
#include "platform/Fonts.h"
#include "support/FakePrompter.h"
#include "support/SettingsFolder.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace vxap;

// Each test builds a window from a new settings folder, whose stored values decide the geometry,
// the strip and the questions asked.
class tst_MainWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SettingsFolder> m_dir;
    // Answers every question with `answer` and records each question it was asked.
    test::FakePrompter m_prompter;

    // showAsStored() applies the stored geometry. processEvents() delivers the messages posted at
    // start-up, so their effects are visible when the window is returned.
    std::unique_ptr<TFormMainAP> makeWindow()
    {
        MainWindowOptions options;
        options.prompter = &m_prompter;
        options.loginAtStart = false; // the connection has tests of its own
        auto window = std::make_unique<TFormMainAP>(options);
        window->showAsStored();
        QCoreApplication::processEvents(); // the posted start-up messages
        return window;
    }
    void store(const char* name, const char* value) { QVERIFY(WriteSetting(QString(), name, value)); }
    // A missing setting reads as "<absent>", which cannot be mistaken for an empty value.
    QString stored(const char* name) { return ReadSetting(QString(), name).value_or(QStringLiteral("<absent>")); }

private Q_SLOTS:
    // Installed once before all tests, so the rendering test draws its text with the substituted
    // fonts.
    void initTestCase() { installFontSubstitutions(); }
    void init()
    {
        // A new folder per test, with NotAsked as its agreement state. The edition and the
        // prompter are also reset, so answers and questions never carry over between tests.
        m_dir = std::make_unique<test::SettingsFolder>(test::SettingsFolder::Agreement::NotAsked);
        setEditions(parseEditionSwitches({ "vxap" }, "zh_TW"));
        m_prompter = test::FakePrompter();
    }
    void cleanup() { m_dir.reset(); }

    // Startup writes the version, moves the working directory into the work folder, and sets a
    // minimum size of 600×390.
    void startupWritesVersionAndEntersWorkFolder()
    {
        auto w = makeWindow();
        QCOMPARE(stored("Version"), QStringLiteral("2.2196"));
        QCOMPARE(QDir::currentPath(), QDir(m_dir->workFolder()).canonicalPath());
        QCOMPARE(w->minimumSize(), QSize(600, 390));
        QVERIFY(w->isMaximized()); // no stored state means maximised
    }

    // The zh_TW rows expect the Traditional captions, and any other locale the Simplified ones.
    // The title also carries the version.
    void titleAndCaptionsFollowTheLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("newCaption");
        QTest::addColumn<QString>("relinkCaption");
        QTest::newRow("Traditional locale")
            << "zh_TW" << QString::fromUtf8("VxAP   版號:2.2196") << QString::fromUtf8("新建功能視窗 &New")
            << QString::fromUtf8("重新連線 &Relink");
        QTest::newRow("other locale") << "en_US" << QString::fromUtf8("VxAP   版号:2.2196")
                                      << QString::fromUtf8("新建功能视窗 &New")
                                      << QString::fromUtf8("重新连线 &Relink");
    }
    void titleAndCaptionsFollowTheLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, title);
        QFETCH(QString, newCaption);
        QFETCH(QString, relinkCaption);
        setEditions(parseEditionSwitches({ "vxap" }, locale));
        auto w = makeWindow();
        QCOMPARE(w->windowTitle(), title);
        QCOMPARE(w->mainMenu()->action("MenuNew")->text(), newCaption);
        QCOMPARE(w->mainMenu()->action("MenuRelink")->text(), relinkCaption);
    }

    void editionChoosesMenusAndCaptions_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<bool>("energyVisible");
        QTest::addColumn<QString>("weightCaption");
        QTest::newRow("no words: Simplified") << QStringList {} << false << QString::fromUtf8("大盘多空趋势线图");
        QTest::newRow("TAIWAN") << QStringList { "TAIWAN" } << true << QString::fromUtf8("大盤多空趨勢線圖");
    }
    // The listed actions are visible only when the TAIWAN word is given. The help, about and
    // contract items stay hidden in both editions.
    void editionChoosesMenusAndCaptions()
    {
        QFETCH(QStringList, words);
        QFETCH(bool, energyVisible);
        QFETCH(QString, weightCaption);
        setEditions(parseEditionSwitches(QStringList { "vxap" } + words, "zh_TW"));
        auto w = makeWindow();
        for (const char* name : { "MenuMainEnergySort", "MenuEnergy", "MenuRealPickStock", "N5", "N8",
                 "MenuEnergy3Days", "MenuEnergy6Days", "MenuFuturesSynthesis" })
            QVERIFY2(w->mainMenu()->action(name)->isVisible() == energyVisible, name);
        for (const char* name : { "MenuUserHelp", "MenuAbout", "MenuShowContract" })
            QVERIFY2(!w->mainMenu()->action(name)->isVisible(), name);
        // Checks that the label exists before the next line dereferences it.
        QVERIFY(w->findChild<QFrame*>(QStringLiteral("PanelWeight"))->findChild<QLabel*>());
        QCOMPARE(w->findChild<QFrame*>(QStringLiteral("PanelWeight"))->findChild<QLabel*>()->text(), weightCaption);
    }

    void builtItemsAreEnabled()
    {
        auto w = makeWindow();
        QVERIFY(w->mainMenu()->action("MenuHideToolsBar")->isEnabled());
        QVERIFY(w->mainMenu()->action("MenuExternalAppSetup")->isEnabled());
        QVERIFY(w->mainMenu()->action("MenuSerchStockSetup")->isEnabled());
        QVERIFY(w->mainMenu()->action("MenuSaveInfo")->isEnabled());
        QVERIFY(w->mainMenu()->action("MenuRelink")->isEnabled());
        QVERIFY(w->mainMenu()->action("MenuQuit")->isEnabled());
        QVERIFY(w->mainMenu()->action("MenuCloseWeight")->isEnabled());
    }

    // A stored 500×200 is below the 600×390 minimum, so the window opens at the minimum.
    void storedSizeIsClampedToTheMinimum()
    {
        store("WindowState", "wsNormal");
        store("Width", "500");
        store("Height", "200");
        auto w = makeWindow();
        QVERIFY(!w->isMaximized());
        QCOMPARE(w->size(), QSize(600, 390));
        w->resize(300, 100); // dragging an edge stops at the minimum
        QCOMPARE(w->size(), QSize(600, 390));
    }

    // The strip is not closed by the setting, yet a height of 480 hides it and its splitter, while
    // 640 shows both.
    void shortWindowHidesTheWeightStrip()
    {
        store("WindowState", "wsNormal");
        store("WeightIndexClose", "0");
        store("Width", "800");
        store("Height", "480");
        auto w = makeWindow();
        // The close item is unchecked, so the hiding comes from the height alone.
        QVERIFY(!w->mainMenu()->action("MenuCloseWeight")->isChecked());
        QTRY_VERIFY(!w->findChild<QFrame*>(QStringLiteral("PanelWeight"))->isVisible());
        QVERIFY(!w->findChild<PanelSplitter*>(QStringLiteral("Splitter1"))->isVisible());
        w->resize(800, 640);
        QTRY_VERIFY(w->findChild<QFrame*>(QStringLiteral("PanelWeight"))->isVisible());
        QVERIFY(w->findChild<PanelSplitter*>(QStringLiteral("Splitter1"))->isVisible());
    }

    // Each trigger toggles the strip and stores 1 for closed and 0 for open.
    void closeWeightItemHidesAndStores()
    {
        store("WindowState", "wsNormal");
        store("WeightIndexClose", "0");
        store("Height", "700");
        auto w = makeWindow();
        QTRY_VERIFY(w->findChild<QFrame*>(QStringLiteral("PanelWeight"))->isVisible());
        w->mainMenu()->action("MenuCloseWeight")->trigger();
        QVERIFY(!w->findChild<QFrame*>(QStringLiteral("PanelWeight"))->isVisible());
        QCOMPARE(stored("WeightIndexClose"), QStringLiteral("1"));
        w->resize(820, 710); // a layout pass keeps it closed
        QCoreApplication::processEvents();
        QVERIFY(!w->findChild<QFrame*>(QStringLiteral("PanelWeight"))->isVisible());
        w->mainMenu()->action("MenuCloseWeight")->trigger();
        QVERIFY(w->findChild<QFrame*>(QStringLiteral("PanelWeight"))->isVisible());
        QCOMPARE(stored("WeightIndexClose"), QStringLiteral("0"));
    }

    // Moving the strip opens it above the document area. A second trigger puts it back below.
    void weightStripMovesToTheTop()
    {
        store("WindowState", "wsNormal");
        store("Height", "700");
        auto w = makeWindow(); // starts closed: WeightIndexClose absent
        QVERIFY(!w->findChild<QFrame*>(QStringLiteral("PanelWeight"))->isVisible());
        w->mainMenu()->action("MenuWeightPosition")->trigger();
        QVERIFY(!w->mainMenu()->action("MenuCloseWeight")->isChecked());
        QTRY_VERIFY(w->findChild<QFrame*>(QStringLiteral("PanelWeight"))->isVisible());
        QVERIFY(w->findChild<QFrame*>(QStringLiteral("PanelWeight"))->geometry().bottom()
            < w->findChild<QMdiArea*>(QStringLiteral("MdiArea"))->geometry().top());
        w->mainMenu()->action("MenuWeightPosition")->trigger();
        QTRY_VERIFY(w->findChild<QFrame*>(QStringLiteral("PanelWeight"))->geometry().top()
            > w->findChild<QMdiArea*>(QStringLiteral("MdiArea"))->geometry().bottom());
    }

    // The columns are the stored count, the prompter's answer, how many questions are expected and
    // the count stored on close. A stored count of 1 asks nothing; answering no stores 1.
    void restoreWindowsQuestion_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("restore");
        QTest::newRow("one window: no question") << "1" << false << 0 << 1;
        QTest::newRow("three, answered yes") << "3" << true << 1 << 3;
        QTest::newRow("three, answered no") << "3" << false << 1 << 1;
    }
    void restoreWindowsQuestion()
    {
        QFETCH(QString, stored);
        QFETCH(bool, answer);
        QFETCH(int, asked);
        QFETCH(int, restore);
        store("ActiveWindows", qPrintable(stored));
        m_prompter.answer = answer;
        auto w = makeWindow();
        QCOMPARE(m_prompter.questions.size(), asked);
        if (asked)
            QCOMPARE(m_prompter.questions.first(), QString::fromUtf8("詢問|是否還原上次離開時，視窗開啟數量"));
        // Kept as the count to reopen: closing without a loaded table stores it.
        w->close();
        // `this->` is needed because the local QString named `stored` hides the helper.
        QCOMPARE(this->stored("ActiveWindows"), QString::number(restore));
    }

    // Quitting emits closing once, hides the window and stores the normal geometry, the window
    // count and SaveInfo 0.
    void quitSavesTheWindowState()
    {
        store("WindowState", "wsNormal");
        auto w = makeWindow();
        w->resize(812, 633);
        QSignalSpy closing(w.get(), &TFormMainAP::closing);
        w->mainMenu()->action("MenuQuit")->trigger();
        QCOMPARE(closing.count(), 1);
        QVERIFY(!w->isVisible());
        QCOMPARE(stored("WindowState"), QStringLiteral("wsNormal"));
        QCOMPARE(stored("Width"), QStringLiteral("812"));
        QCOMPARE(stored("Height"), QStringLiteral("633"));
        QCOMPARE(stored("ActiveWindows"), QStringLiteral("1"));
        QCOMPARE(stored("SaveInfo"), QStringLiteral("0"));
    }

    // The window opens maximised, and closing keeps the stored normal width rather than the
    // maximised size.
    void maximisedCloseKeepsTheNormalSize()
    {
        store("Width", "700");
        auto w = makeWindow();
        QVERIFY(w->isMaximized());
        w->close();
        QCOMPARE(stored("WindowState"), QStringLiteral("wsMaximized"));
        QCOMPARE(stored("Width"), QStringLiteral("700"));
    }

    // Each trigger of the checkable item stores its new state as 1 or 0.
    void displayOptionsAreStored()
    {
        auto w = makeWindow();
        QAction* item = w->mainMenu()->action("MenuSingleClick");
        QVERIFY(!item->isChecked());
        item->trigger();
        QCOMPARE(stored("SingleClick"), QStringLiteral("1"));
        item->trigger();
        QCOMPARE(stored("SingleClick"), QStringLiteral("0"));
    }

    // A key press on the document area and a click on the message bar each clear the pending beep.
    void anyPressClearsThePendingBeep()
    {
        auto w = makeWindow();
        FeedConnection* connection = w->findChild<FeedConnection*>();
        connection->setAlertBeepPending(true);
        QTest::keyClick(w->findChild<QMdiArea*>(QStringLiteral("MdiArea")), Qt::Key_A);
        QVERIFY(!connection->alertBeepPending());
        connection->setAlertBeepPending(true);
        QTest::mouseClick(w->findChild<StatusPanels*>(QStringLiteral("StatusBarMsg")), Qt::LeftButton);
        QVERIFY(!connection->alertBeepPending());
    }

    // A fixed normal geometry with the strip open gives every area checked below a laid-out place.
    void rendersMenuAndStatusBars()
    {
        store("WindowState", "wsNormal");
        store("Width", "900");
        store("Height", "620");
        store("WeightIndexClose", "0");
        auto w = makeWindow();
        w->setConnectionText(QString::fromUtf8("連線中..."));
        // The progress signal is emitted directly, with no connection to a server needed.
        Q_EMIT w->findChild<FeedConnection*>()->progressChanged(49, 100);
        QCoreApplication::processEvents();
        // Converted to RGB32 so pixels compare exactly with qRgb() values.
        const QImage image = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Kept beside the test binary for a look by eye.
        image.save(QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("mainwindow.png")));

        // Turns a rectangle in a child's coordinates into window coordinates, which are the
        // coordinates of the grabbed image.
        const auto mapped
            = [&](QWidget* child, const QRect& r) { return QRect(child->mapTo(w.get(), r.topLeft()), r.size()); };
        // Counts pixels of exactly this colour, with both edges of the rectangle included.
        const auto countColor = [&](const QRect& r, QRgb color) {
            int n = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    n += image.pixel(x, y) == color;
            return n;
        };
        // Menu bar: captions drawn as text (dark pixels on the bar).
        const QRect menuRect = mapped(w->menuBar(), w->menuBar()->rect());
        // Counts dark pixels (gray below 100) in the first 300 columns of the menu bar. More than
        // 50 shows the captions were drawn.
        int dark = 0;
        for (int y = menuRect.top(); y <= menuRect.bottom(); ++y)
            for (int x = menuRect.left(); x < menuRect.left() + 300; ++x)
                dark += qGray(image.pixel(x, y)) < 100;
        QVERIFY2(dark > 50, qPrintable(QString::number(dark)));

        // Panel 0: black text on white.
        const QRect textPanel = mapped(w->findChild<StatusPanels*>(QStringLiteral("StatusBarMsg")),
            w->findChild<StatusPanels*>(QStringLiteral("StatusBarMsg"))->panelRect(0));
        // More than half of panel 0 is white, and some black text pixels are present.
        QVERIFY(countColor(textPanel, qRgb(255, 255, 255)) > textPanel.width() * textPanel.height() / 2);
        QVERIFY(countColor(textPanel, qRgb(0, 0, 0)) > 10);

        // Panel 1: a blue bar over (49 + 1) / 100 of the width, white after it.
        const QRect progress = mapped(w->findChild<StatusPanels*>(QStringLiteral("StatusBarMsg")),
            w->findChild<StatusPanels*>(QStringLiteral("StatusBarMsg"))->panelRect(1));
        // (49 + 1) / 100 puts the end of the bar at half the width. Pixels 2 px either side of the
        // middle tell the blue part from the white part.
        const int midY = progress.center().y();
        QCOMPARE(image.pixel(progress.left() + 2, midY), qRgb(0, 0, 255));
        QCOMPARE(image.pixel(progress.left() + progress.width() / 2 - 2, midY), qRgb(0, 0, 255));
        QCOMPARE(image.pixel(progress.left() + progress.width() / 2 + 2, midY), qRgb(255, 255, 255));
        QCOMPARE(image.pixel(progress.right() - 1, midY), qRgb(255, 255, 255));

        // The scroll status bar sits above the message bar, both at the bottom.
        QVERIFY(w->findChild<StatusPanels*>(QStringLiteral("StatusBarScrollMsg"))->isVisible());
        // The scroll bar ends above the top of the message bar.
        QVERIFY(w->findChild<StatusPanels*>(QStringLiteral("StatusBarScrollMsg"))->geometry().bottom()
            < w->findChild<StatusPanels*>(QStringLiteral("StatusBarMsg"))->geometry().top());
        // The bottom of the message bar is the last row of the image.
        QCOMPARE(mapped(w->findChild<StatusPanels*>(QStringLiteral("StatusBarMsg")),
                     w->findChild<StatusPanels*>(QStringLiteral("StatusBarMsg"))->rect())
                     .bottom(),
            image.height() - 1);

        // The weight strip is drawn black between the documents and the bars.
        const QRect weight = mapped(w->findChild<QFrame*>(QStringLiteral("PanelWeight")),
            w->findChild<QFrame*>(QStringLiteral("PanelWeight"))->rect());
        // More than half of the strip's pixels are black.
        QVERIFY(countColor(weight, qRgb(0, 0, 0)) > weight.width() * weight.height() / 2);
    }
};

// A full application object, because the tests build and draw widgets.
QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
