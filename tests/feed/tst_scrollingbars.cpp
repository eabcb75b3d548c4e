// The scrolling texts in the main window's status bars: color markup on
// screen, the hover pause of the message line and the press that asks the
// active analysis window for the message page.

#include "feed/core/ScrollingMessages.h"
#include "feed/ui/ScrollingBars.h"
#include "feed/ui/StatusPanels.h"
#include "feed/ui/TFormMainAP.h"
#include "foundation/C_REGISTER.h"
#include "foundation/Edition.h"
#include "platform/AppMessage.h"
#include "platform/Fonts.h"
#include "support/FakePrompter.h"
#include "views/C_IMAGE_EFFECT.h"

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPaintEvent>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace vxap;

namespace {
// Placed as an MDI child, it records each AppMessage it receives as a number and lParam pair and
// consumes it. Any other event goes to QWidget.
class MessageLog : public QWidget {
public:
    QList<QPair<int, std::intptr_t>> messages; // number, lParam
    bool event(QEvent* e) override
    {
        if (e->type() == AppMessage::eventType()) {
            const auto* m = static_cast<AppMessage*>(e);
            messages.append({ m->number(), m->lParam() });
            return true;
        }
        return QWidget::event(e);
    }
};

// Collects the regions a widget is asked to paint.
struct PaintWatch : QObject {
    // Paint regions requested for the watched widget are added together across events.
    QRegion painted;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(e)->region();
        // Returning false lets every paint event reach the widget as usual.
        return false;
    }
};

struct Colors {
    int red = 0;
    int green = 0;
};
// Counts strongly red and clearly green pixels by fixed thresholds. A pixel cannot count as both,
// because red needs a red value above 150 and green needs one below 60.
Colors countColors(const QImage& image)
{
    Colors c;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (p.red() > 150 && p.green() < 90 && p.blue() < 90)
                ++c.red;
            if (p.green() > 90 && p.red() < 60 && p.blue() < 60)
                ++c.green;
        }
    }
    return c;
}
} // namespace

// Each test builds a full main window over a fresh temporary settings directory, and cleanup tears
// both down again.
class tst_ScrollingBars : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    test::FakePrompter m_prompter;
    std::unique_ptr<TFormMainAP> m_window;
    // cleanup restores the working directory saved here before deleting the temporary directory,
    // so a directory change made by the window does not carry into the next test.
    QString m_savedCwd;

private Q_SLOTS:
    void initTestCase()
    {
        // Font substitutions are installed once, so the status text renders with the same fonts in
        // every test.
        installFontSubstitutions();
        m_savedCwd = QDir::currentPath();
    }
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // Settings and the work directory both point into this test's temporary directory, so
        // nothing from a former run is read.
        setSettingsLocation(settingsLocationInDir(m_dir->path()));
        WriteSetting(QString(), "NewWorkDir", m_dir->filePath("work"));
        setEditions(parseEditionSwitches({ "vxap", "TAIWAN" }, "zh_TW"));
        MainWindowOptions options;
        options.prompter = &m_prompter;
        // No login is started, so the window opens without connecting.
        options.loginAtStart = false;
        m_window = std::make_unique<TFormMainAP>(options);
        m_window->resize(1000, 600);
        m_window->showNormal();
        // Lets the window finish showing before the tests use its bars.
        QCoreApplication::processEvents();
    }
    void cleanup()
    {
        m_window.reset();
        QDir::setCurrent(m_savedCwd);
        m_dir.reset();
    }

    void markupColorsReachTheStatusBar()
    {
        const QByteArray payload = "1;</C0000FF/>REDWORD  </C008000/>GREENWORD;";
        // Number 1 is the message line. Its two colored words must come out as red and green
        // pixels in panel 1.
        QVERIFY(m_window->findChild<ScrollingMessages*>()->handle(payload.constData(), int(payload.size())));
        StatusPanels* bar = m_window->findChild<StatusPanels*>(QStringLiteral("StatusBarScrollMsg"));
        const QRect panel = bar->panelRect(1);
        // Effect 0 draws the message line. Grabbing only after it runs, plus 100 ms, gives the
        // text time to be drawn.
        QTRY_VERIFY(m_window->findChild<ScrollingBars*>()->effect(0)->isRunning());
        QTest::qWait(100);
        const QImage shot = bar->grab(panel).toImage();
        // The shot is saved to the temp directory so a failed color count can be inspected.
        shot.save(QDir::temp().filePath("vxap-scrolling-bar.png"));
        const Colors c = countColors(shot);
        QVERIFY2(c.red > 20 && c.green > 20, qPrintable(QString("red %1 green %2").arg(c.red).arg(c.green)));
        // The weight line shows in its two places.
        QVERIFY(m_window->findChild<ScrollingMessages*>()->handle("0;</C0000FF/>UPUPUP;", 19));
        QTest::qWait(100);
        // The weight line shows in panel 0 of the scroll bar and in panel 2 of the message bar.
        QVERIFY(countColors(bar->grab(bar->panelRect(0)).toImage()).red > 20);
        const QImage strip
            = m_window->findChild<StatusPanels*>(QStringLiteral("StatusBarMsg"))
                  ->grab(m_window->findChild<StatusPanels*>(QStringLiteral("StatusBarMsg"))->panelRect(2))
                  .toImage();
        QVERIFY(countColors(strip).red > 20);
    }

    // A step of a scrolling text repaints the strip it drew: neither the
    // status text beside it nor the other panels.
    void aStepRepaintsItsStripOnly()
    {
        ScrollingBars* bars = m_window->findChild<ScrollingBars*>();
        StatusPanels* bar = m_window->findChild<StatusPanels*>(QStringLiteral("StatusBarMsg"));
        bars->setStatusText(QStringLiteral("STATUS TEXT"));
        QVERIFY(m_window->findChild<ScrollingMessages*>()->handle("0;moving text;", 14));
        // Waits until the weight line's effect in panel 2 has moved, then stops every effect so
        // that only the manual step below paints.
        QTRY_VERIFY(bars->effect(2)->offset() > 0);
        for (int i = 0; i < 3; ++i)
            bars->effect(i)->stop();
        QCoreApplication::processEvents();
        PaintWatch watch;
        bar->installEventFilter(&watch);
        bars->effect(2)->step();
        QCoreApplication::processEvents();
        const QRect panel = bar->panelRect(2);
        const int statusWidth = bar->fontMetrics().horizontalAdvance(QStringLiteral("STATUS TEXT"));
        // The status text's area at the right end of panel 2: its text width plus 20 pixels,
        // ending at the panel's right edge.
        const QRect status(panel.right() - statusWidth - 19, panel.top(), statusWidth + 20, panel.height());
        QVERIFY(!watch.painted.isEmpty());
        // Everything repainted lies inside panel 2 and clear of the status text.
        QVERIFY(panel.contains(watch.painted.boundingRect()));
        QVERIFY(!watch.painted.intersects(status));
    }

    // A minimised main window shows no scrolling text: the effects rest
    // until it is shown again.
    void minimisedTextsRest()
    {
        ScrollingBars* bars = m_window->findChild<ScrollingBars*>();
        QVERIFY(m_window->findChild<ScrollingMessages*>()->handle("0;moving text;", 14));
        // Text 0 drives effects 1 and 2, its two places.
        QTRY_VERIFY(bars->effect(1)->isRunning() && bars->effect(2)->isRunning());
        m_window->showMinimized();
        QTRY_VERIFY(!bars->effect(1)->isRunning() && !bars->effect(2)->isRunning());
        // A new text while minimised does not start them.
        QVERIFY(m_window->findChild<ScrollingMessages*>()->handle("0;another text;", 15));
        QVERIFY(!bars->effect(1)->isRunning());
        m_window->showNormal();
        // Showing the window again restarts the weight line's effects, using the text that arrived
        // while minimised.
        QTRY_VERIFY(bars->effect(1)->isRunning() && bars->effect(2)->isRunning());
        QVERIFY(!bars->effect(0)->isRunning()); // text 1 never came
    }

    void hoverHoldsTheMessageLine()
    {
        QVERIFY(m_window->findChild<ScrollingMessages*>()->handle("1;moving text;", 14));
        C_IMAGE_EFFECT* effect = m_window->findChild<ScrollingBars*>()->effect(0);
        QTRY_VERIFY(effect->offset() > 0);
        // Hover on the scroll bar pauses the message line's effect. The 50 ms wait lets a step
        // already under way finish before the offset is read.
        Q_EMIT m_window->findChild<StatusPanels*>(QStringLiteral("StatusBarScrollMsg"))->hoverChanged(true);
        QTest::qWait(50);
        const int held = effect->offset();
        QTest::qWait(100);
        QCOMPARE(effect->offset(), held);
        Q_EMIT m_window->findChild<StatusPanels*>(QStringLiteral("StatusBarScrollMsg"))->hoverChanged(false);
        // Ending the hover lets the offset move again.
        QTRY_VERIFY(effect->offset() != held);
    }

    void pressOnTheMessageLineAsksTheActiveWindow()
    {
        auto* log = new MessageLog;
        // The MessageLog becomes the active MDI window, the one a press on the message line should
        // ask.
        QMdiSubWindow* sub = m_window->findChild<QMdiArea*>(QStringLiteral("MdiArea"))->addSubWindow(log);
        sub->show();
        m_window->findChild<QMdiArea*>(QStringLiteral("MdiArea"))->setActiveSubWindow(sub);
        StatusPanels* bar = m_window->findChild<StatusPanels*>(QStringLiteral("StatusBarScrollMsg"));
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->panelRect(0).center());
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->panelRect(1).center());
        // Of the two presses, only one yields a message. It is kShowMessagePage with lParam 1.
        QTRY_COMPARE(log->messages.size(), 1);
        QCOMPARE(log->messages.first(), (QPair<int, std::intptr_t> { msg::kShowMessagePage, 1 }));
    }
};

QTEST_MAIN(tst_ScrollingBars)
#include "tst_scrollingbars.moc"
