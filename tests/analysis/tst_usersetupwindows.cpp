// The settings dialog against the windows it serves, logged in to the
// simulated service over loopback: the dark preset reaching the day chart,
// the quote columns reaching the quote grid, and a warning list going from
// the dialog's OK through the service back as an alert on the screen.

#include "analysis/core/C_QUOTE.h"
#include "analysis/ui/DayChartView.h"
#include "feed/core/FeedConnection.h"
#include "feed/ui/MainMenu.h"
#include "feed/ui/TOKBottomDlgShowMsg.h"
#include "feed/ui/TUserSetup.h"
#include "support/AnalysisWindowFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>

using namespace vxap;

class tst_UserSetupWindows : public QObject, public test::AnalysisWindowFixture {
    Q_OBJECT

    TUserSetup* setup() const { return m_main->userSetup(); }
    template <class T> T* child(const char* name) const { return setup()->findChild<T*>(QLatin1String(name)); }
    void click(const char* name) { QTest::mouseClick(child<QPushButton>(name), Qt::LeftButton); }
    void openFromMenu(const char* item)
    {
        QAction* action = m_main->mainMenu()->action(QLatin1String(item));
        QVERIFY(action->isEnabled());
        action->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(setup()));
    }
    // The share of the chart's pixels that are exactly this color.
    static double share(const QImage& image, QRgb color)
    {
        int found = 0;
        int all = 0;
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3, ++all)
                found += (image.pixel(x, y) | 0xFF000000u) == color ? 1 : 0;
        return all ? double(found) / all : 0;
    }

    // The stock into the warning list with a price any price is above,
    // then OK; the switch boxes named are checked first.
    void warnAbove(const STOCK_NAME& stock, const QStringList& switches = {})
    {
        m_main->openWarningSetup(&stock); // as the analysis window's button
        QVERIFY(QTest::qWaitForWindowExposed(setup()));
        for (const QString& name : switches)
            setup()->findChild<QCheckBox*>(name)->click();
        child<QCheckBox>("CheckBoxMaxHigh")->setChecked(true);
        QTest::keyClicks(child<QLineEdit>("EditMaxHigh"), "0.01");
        click("ButtonSetupOK");
    }

private Q_SLOTS:
    void init() { setUpService(); }
    void cleanup() { tearDown(); }

    void darkPresetReachesTheDayChart()
    {
        TFormClient* c = start();
        QVERIFY(c);
        show(c, record(4), Qt::Key_F5);
        QTRY_VERIFY_WITH_TIMEOUT(c->dayChart()->chart().count() > 100, 10000);
        QCoreApplication::processEvents();
        const QImage before = c->dayChart()->image();
        before.save(m_dir->startDir() + QStringLiteral("/vxap-daychart-light.png"));
        const QRgb white = qRgb(255, 255, 255);
        const QRgb black = qRgb(0, 0, 0);
        QVERIFY(share(before, white) > 0.1); // the background between the trend bands
        const QRgb lightBand = qRgb(224, 224, 224);
        QVERIFY(share(before, lightBand) > 0.02); // the lower panes' backgrounds

        openFromMenu("MenuGraphics");
        QCOMPARE(setup()->pages()->currentIndex(), int(TUserSetup::kColorPage));
        click("ButtonColorDark");
        click("ButtonSetupOK");
        QTRY_VERIFY(share(c->dayChart()->image(), white) < 0.02);
        const QImage after = c->dayChart()->image();
        after.save(m_dir->startDir() + QStringLiteral("/vxap-daychart-dark.png"));
        QVERIFY(share(after, black) > share(before, black) + 0.1);
        // The lower panes go dark with the chart.
        QVERIFY(share(after, lightBand) < 0.001);
        // The bars keep bright colors on the dark background.
        QVERIFY(share(after, qRgb(255, 0, 0)) > 0.01);
        QVERIFY(share(after, qRgb(0, 255, 0)) > 0.01);
    }

    void quoteColumnsFollowTheStoredOrder()
    {
        TFormClient* c = start();
        QVERIFY(c);
        QCOMPARE(c->quoteEngine()->columnItem(1), 1);
        openFromMenu("MenuQuoteSetup");
        auto* grid = child<QTableWidget>("StringGridQuoteItem");
        auto* combo = child<QComboBox>("ComboBoxQuoteItem");
        grid->setCurrentCell(0, 0);
        const int last = combo->findData(36);
        combo->setCurrentIndex(last);
        Q_EMIT combo->activated(last);
        grid->setCurrentCell(0, 1);
        const int open = combo->findData(7);
        combo->setCurrentIndex(open);
        Q_EMIT combo->activated(open);
        QCOMPARE(c->quoteEngine()->columnItem(1), 1); // not before OK
        click("ButtonSetupOK");
        QTRY_COMPARE(c->quoteEngine()->columnItem(1), 36);
        QCOMPARE(c->quoteEngine()->columnItem(2), 7);
        QCOMPARE(c->quoteEngine()->columnItem(3), 3);
    }

    void warningRoundTrip()
    {
        TFormClient* c = start();
        QVERIFY(c);
        QSignalSpy lists(m_server.get(), &sim::SimServer::warningListReceived);
        QSignalSpy alerts(m_server.get(), &sim::SimServer::warningAlertsSent);
        const STOCK_NAME stock = record(4);
        warnAbove(stock);
        QCOMPARE(setup()->pages()->currentIndex(), int(TUserSetup::kWarningPage));

        QTRY_COMPARE(lists.size(), 1);
        QCOMPARE(lists.first().at(1).toInt(), 1);
        QTRY_COMPARE(alerts.size(), 1);
        const QList<QByteArray> sent = alerts.first().at(1).value<QList<QByteArray>>();
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent.first().startsWith("\x1b" + stock.codeText() + ' '));
        // The alert dialog shows it with the button to the stock.
        auto* dialog = m_main->findChild<TOKBottomDlgShowMsg*>();
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 5000);
        QTRY_VERIFY(dialog->labelText().contains(QString::fromUtf8("高於或等於 0.01")));
        QVERIFY(dialog->jumpButton()->isVisible());
        // Once per condition: a later step raises nothing more.
        QSignalSpy steps(m_server.get(), &sim::SimServer::quoteUpdateSent);
        m_server->setLiveRate(20);
        QTRY_VERIFY(steps.size() >= 3);
        QCOMPARE(alerts.size(), 1);
    }

    void alertSwitchesSilenceTheWindowOrTheBeep()
    {
        TFormClient* c = start();
        QVERIFY(c);
        auto* connection = m_main->findChild<FeedConnection*>();
        auto* dialog = m_main->findChild<TOKBottomDlgShowMsg*>();
        QSignalSpy alerts(m_server.get(), &sim::SimServer::warningAlertsSent);
        // No alert window: the beep alone, in the same step that would have
        // queued the text.
        warnAbove(record(4), { QStringLiteral("CheckBoxWarningShow") });
        QTRY_VERIFY(connection->alertBeepPending());
        QVERIFY(!dialog->isVisible());
        QVERIFY(dialog->queue().isEmpty());
        // No beep: the window alone.
        QTest::keyClick(m_main->findChild<QMdiArea*>(QStringLiteral("MdiArea")), Qt::Key_Shift); // clears the beep
        QVERIFY(!connection->alertBeepPending());
        warnAbove(record(5), { QStringLiteral("CheckBoxWarningShow"), QStringLiteral("CheckBoxSoundShow") });
        QTRY_COMPARE(alerts.size(), 2);
        QTRY_VERIFY(dialog->isVisible() || !dialog->queue().isEmpty());
        QVERIFY(!connection->alertBeepPending());
    }
};

QTEST_MAIN(tst_UserSetupWindows)
#include "tst_usersetupwindows.moc"
