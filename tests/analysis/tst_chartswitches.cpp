// The chart switches of the analysis window, logged in to the simulated
// service: the buttons of ToolBarFunc and their menu twins set the window's
// stored switches, the day and minute charts follow, the trend and mode
// menus, the combinations, the after-hours lock of the volume panes, the
// buttons shown only on the chart tabs, the tab headers' switch and colours,
// and the values read back by a second window.

#include "analysis/core/ChartSwitchRules.h"
#include "analysis/ui/ChartSwitchBar.h"
#include "analysis/ui/DayChartView.h"
#include "analysis/ui/MinuteChartView.h"
#include "analysis/ui/TFormClient.h"
#include "feed/core/StockNameTable.h"
#include "feed/ui/TFormMainAP.h"
#include "foundation/C_REGISTER.h"
#include "foundation/EditionText.h"
#include "platform/AppMessage.h"
#include "platform/Colors.h"
#include "platform/Fonts.h"
#include "support/AnalysisWindowFixture.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace vxap;

namespace {

QString utf8(const char* s)
{
    // The Chinese literals in this file are UTF-8, and this turns them into QString for comparison
    // with widget text and hints.
    return QString::fromUtf8(s);
}

} // namespace

class tst_ChartSwitches : public QObject, protected test::AnalysisWindowFixture {
    Q_OBJECT

    QToolButton* button(TFormClient* c, const char* name)
    {
        // Missing widgets are logged by name and returned as null, so the caller's QVERIFY fails
        // with the name in the log.
        auto* b = c->findChild<QToolButton*>(QLatin1String(name));
        if (!b)
            qWarning("no button %s", name);
        return b;
    }
    QAction* item(TFormClient* c, const char* name)
    {
        auto* a = c->findChild<QAction*>(QLatin1String(name));
        if (!a)
            qWarning("no menu item %s", name);
        return a;
    }
    // References to the switches currently held by the day chart and the first minute chart. They
    // are read after each action to see what the charts follow.
    const KChartSwitches& day(TFormClient* c) { return c->dayChart()->chart().switches(); }
    const KChartSwitches& minute(TFormClient* c) { return c->minuteChart(FuncTab::FirstMinK)->renderer().switches(); }
    // Logged in, a stock on the day tab.
    TFormClient* startOnDayTab()
    {
        TFormClient* c = start();
        if (!c)
            return nullptr;
        // F5 shows record 4 and must leave the day tab active.
        show(c, record(4), Qt::Key_F5);
        // The buttons come with the next layout of their toolbar.
        auto* decision = c->findChild<QToolButton*>(QStringLiteral("ToolButtonDecision"));
        // qWaitFor polls until the button is visible or it times out. A null return makes the
        // caller's QVERIFY(c) fail.
        if (c->activeTab() != FuncTab::DayK || !QTest::qWaitFor([decision] { return decision->isVisible(); }))
            return nullptr;
        return c;
    }

private Q_SLOTS:
    void initTestCase() { installFontSubstitutions(); }
    // Each test function gets a fresh simulated service, and the window it opens is torn down
    // after it.
    void init() { setUpService(); }
    void cleanup() { tearDown(); }

    void rules_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("afterHours");
        QTest::addColumn<bool>("accepted");
        // energy, bar trend, storage, trend, volume, storage mode, bar-trend count after the change
        QTest::addColumn<QList<int>>("after");
        // From the defaults: energy on, bar trend and storage off, trend 1, volume on.
        const auto row = [](const char* name, ChartSwitch w, int v, bool late, bool ok, const QList<int>& after) {
            QTest::newRow(name) << int(w) << v << late << ok << after;
        };
        // Each combination adds to the one before: 1 is energy only, 2 adds the bar trend, 3 adds
        // storage. Value 4 is refused and the defaults stay.
        row("combine 1", ChartSwitch::Combine, 1, false, true, { 1, 0, 0, 1, 1, 0, 0 });
        row("combine 2", ChartSwitch::Combine, 2, false, true, { 1, 1, 0, 1, 1, 0, 0 });
        row("combine 3", ChartSwitch::Combine, 3, false, true, { 1, 1, 1, 1, 1, 0, 0 });
        row("combine 4 is none", ChartSwitch::Combine, 4, false, false, { 1, 0, 0, 1, 1, 0, 0 });
        row("trend closed", ChartSwitch::Trend, 0, false, true, { 1, 0, 0, 0, 1, 0, 0 });
        row("trend compare", ChartSwitch::Trend, 3, false, true, { 1, 0, 0, 3, 1, 0, 0 });
        row("trend 4 is none", ChartSwitch::Trend, 4, false, false, { 1, 0, 0, 1, 1, 0, 0 });
        row("volume off", ChartSwitch::ShowVol, 0, false, true, { 1, 0, 0, 1, 0, 0, 0 });
        // After hours, volume can be switched off but not on. A refused change leaves showVol at
        // its default of 1.
        row("volume on after hours", ChartSwitch::ShowVol, 1, true, false, { 1, 0, 0, 1, 1, 0, 0 });
        row("volume off after hours", ChartSwitch::ShowVol, 0, true, true, { 1, 0, 0, 1, 0, 0, 0 });
        // Storage mode 4 is taken and 5 is refused. Bar-trend mode 1 is taken and 2 is refused.
        // Each taken mode lands in its count field.
        row("storage mode 4", ChartSwitch::StorageMode, 4, false, true, { 1, 0, 0, 1, 1, 4, 0 });
        row("storage mode 5", ChartSwitch::StorageMode, 5, false, false, { 1, 0, 0, 1, 1, 0, 0 });
        row("bar-trend mode 1", ChartSwitch::BarTrendMode, 1, false, true, { 1, 0, 0, 1, 1, 0, 1 });
        row("bar-trend mode 2", ChartSwitch::BarTrendMode, 2, false, false, { 1, 0, 0, 1, 1, 0, 0 });
    }
    void rules()
    {
        QFETCH(int, which);
        QFETCH(int, value);
        QFETCH(bool, afterHours);
        QFETCH(bool, accepted);
        QFETCH(QList<int>, after);
        ClientWindowSettings s;
        // The return value tells whether the change was taken. Refused rows expect the defaults,
        // so a refusal must leave s untouched.
        QCOMPARE(applyChartSwitch(s, ChartSwitch(which), value, afterHours), accepted);
        const QList<int> got { s.showEnergy, s.showBarTrend, s.showStorageMark, s.showTrend, s.showVol,
            s.stockEnergyCount, s.stockBarTrendCount };
        QCOMPARE(got, after);
    }

    void afterHoursStatus()
    {
        // The status is checked in its wire encoding. An empty status is not after hours.
        QVERIFY(isAfterHoursStatus(toWire(utf8("使用中(盤後)"))));
        QVERIFY(!isAfterHoursStatus(toWire(utf8("使用中"))));
        QVERIFY(!isAfterHoursStatus(QByteArray()));
    }

    // Each button sets its switch on both charts, checks its menu twin and
    // renews its hint; the twin sets it back.
    void buttonsAndTheirMenuTwins_data()
    {
        QTest::addColumn<QByteArray>("buttonName");
        QTest::addColumn<QByteArray>("itemName");
        // This is an index into kFlags in the test function, not a member pointer, because the
        // data table holds plain ints.
        QTest::addColumn<int>("flag"); // the KChartSwitches member, by its place in the table below
        QTest::addColumn<bool>("onMinute");
        QTest::addColumn<QString>("hintName");
        QTest::newRow("decision") << QByteArray("ToolButtonDecision") << QByteArray("MenuItemDecision") << 0 << true
                                  << utf8("決策價格線");
        QTest::newRow("buy/sell") << QByteArray("ToolButtonBuySellMark") << QByteArray() << 1 << true << utf8("買賣點");
        QTest::newRow("short buy/sell") << QByteArray("ToolButtonAuxBuySellMark") << QByteArray("MenuItemBuySellMark")
                                        << 2 << false << utf8("短線買賣點");
        QTest::newRow("head/bottom") << QByteArray("ToolButtonHeadFundusMark") << QByteArray("MenuItemHeadFundusMark")
                                     << 3 << true << utf8("頭底標示");
        QTest::newRow("energy") << QByteArray("ToolButtonEnergyMark") << QByteArray("MenuItemEnergyMark") << 4 << true
                                << utf8("主力能量");
        QTest::newRow("storage") << QByteArray("ToolButtonStorageMark") << QByteArray("MenuItemStorageMark") << 5
                                 << true << utf8("庫存標示");
        QTest::newRow("bar trend") << QByteArray("ToolButtonBarTrend") << QByteArray() << 6 << true << utf8("趨勢圖");
        QTest::newRow("price line") << QByteArray("ToolButtonPriceLine") << QByteArray("MenuItemPriceLine") << 7 << true
                                    << utf8("價格線");
    }
    void buttonsAndTheirMenuTwins()
    {
        QFETCH(QByteArray, buttonName);
        QFETCH(QByteArray, itemName);
        QFETCH(int, flag);
        QFETCH(bool, onMinute);
        QFETCH(QString, hintName);
        // The order must match the flag numbers in the rows: 0 is decision through 7 is priceLine.
        static constexpr bool KChartSwitches::*kFlags[] = { &KChartSwitches::decision, &KChartSwitches::buySellMarks,
            &KChartSwitches::auxiliaryMarks, &KChartSwitches::headFundusMarks, &KChartSwitches::energyMarks,
            &KChartSwitches::storageMarks, &KChartSwitches::barTrend, &KChartSwitches::priceLine };
        bool KChartSwitches::*member = kFlags[flag];
        // The minute chart's arrows show with the short ones too: those off first.
        WriteSetting("W0", "ShowAuxBSInfo", "0");
        TFormClient* c = startOnDayTab();
        QVERIFY(c);
        QToolButton* b = button(c, buttonName.constData());
        QVERIFY(b && b->isVisible());
        // Rows with an empty item name have no twin, and every twin check below is skipped for
        // them.
        QAction* twin = itemName.isEmpty() ? nullptr : item(c, itemName.constData());
        QVERIFY(itemName.isEmpty() || twin);
        // A twin lives in the decision tools menu, which must be among the day chart's context
        // actions.
        QVERIFY(!twin || c->dayChart()->actions().contains(c->chartSwitchBar()->decisionToolsMenu()->menuAction()));
        // The starting state is read rather than assumed, so the row works whatever the stored
        // default is.
        const bool before = day(c).*member;
        QCOMPARE(b->isChecked(), before);

        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(day(c).*member, !before);
        // Only the short buy/sell row leaves the minute chart unchecked.
        if (onMinute)
            QCOMPARE(minute(c).*member, !before);
        QCOMPARE(b->isChecked(), !before);
        if (twin)
            QCOMPARE(twin->isChecked(), !before);
        // The hint is renewed later, so QTRY_COMPARE polls until it matches the hint for the new
        // state.
        QTRY_COMPARE(b->toolTip(), ChartSwitchBar::switchHint(hintName.toUtf8().constData(), !before, false));

        // The twin acts as a click of its button.
        if (twin) {
            // Triggering the twin must undo the click: switch, button, twin and hint all go back.
            twin->trigger();
            QCOMPARE(day(c).*member, before);
            QCOMPARE(b->isChecked(), before);
            QCOMPARE(twin->isChecked(), before);
            QTRY_COMPARE(b->toolTip(), ChartSwitchBar::switchHint(hintName.toUtf8().constData(), before, false));
        }
    }

    // The trend menu's four choices; closing releases the button and
    // unchecks MenuItemTrend.
    void trendMenuAndItsClose()
    {
        TFormClient* c = startOnDayTab();
        QVERIFY(c);
        QToolButton* trend = button(c, "ToolButtonTrend");
        QAction* trendItem = item(c, "MenuItemTrend");
        QVERIFY(trend && trendItem);
        // By default the short trend lines are on, with button and menu item checked.
        QVERIFY(trend->isChecked() && trendItem->isChecked()); // the default: short lines
        QVERIFY(day(c).trend && !day(c).longTrend);

        // Long trend swaps the day chart from short to long lines. The minute chart keeps trend
        // on, and the button stays checked with new text.
        item(c, "MenuItemShowLongTrend")->trigger();
        QVERIFY(!day(c).trend && day(c).longTrend);
        QVERIFY(minute(c).trend); // the minute chart has the one line
        QVERIFY(trend->isChecked());
        QCOMPARE(trend->text(), utf8("導向"));
        // Compare turns on both the short and the long lines.
        item(c, "MenuItemShowTrendCompare")->trigger();
        QVERIFY(day(c).trend && day(c).longTrend);
        QCOMPARE(trend->text(), utf8("對比"));
        QVERIFY(item(c, "MenuItemShowTrendCompare")->isChecked());

        // Close clears all three trend flags, unchecks both controls and stores showTrend as 0.
        item(c, "MenuItemTrendClose")->trigger();
        QVERIFY(!day(c).trend && !day(c).longTrend && !minute(c).trend);
        QVERIFY(!trend->isChecked());
        QVERIFY(!trendItem->isChecked());
        QCOMPARE(c->windowSettings().showTrend, 0);

        // Short lines again bring back the default state.
        item(c, "MenuItemShowTrend")->trigger();
        QVERIFY(day(c).trend && !day(c).longTrend);
        QVERIFY(trend->isChecked() && trendItem->isChecked());
    }

    void combinationButtons_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<bool>("barTrend");
        QTest::addColumn<bool>("storage");
        QTest::newRow("1") << 1 << false << false;
        QTest::newRow("2") << 2 << true << false;
        QTest::newRow("3") << 3 << true << true;
    }
    void combinationButtons()
    {
        QFETCH(int, n);
        QFETCH(bool, barTrend);
        QFETCH(bool, storage);
        // From the opposite of what the button sets.
        WriteSetting("W0", "ShowEnergy", "0");
        WriteSetting("W0", "ShowBarTrend", barTrend ? "0" : "1");
        WriteSetting("W0", "ShowStorageMark", storage ? "0" : "1");
        TFormClient* c = startOnDayTab();
        QVERIFY(c);
        // Button names are SpeedButtonCombine_1 to _3.
        QToolButton* b = button(c, QByteArray("SpeedButtonCombine_" + QByteArray::number(n)).constData());
        QVERIFY(b && !b->isChecked());
        QTest::mouseClick(b, Qt::LeftButton);
        QVERIFY(day(c).energyMarks && minute(c).energyMarks);
        QCOMPARE(day(c).barTrend, barTrend);
        QCOMPARE(day(c).storageMarks, storage);
        QCOMPARE(minute(c).storageMarks, storage);
        QVERIFY(b->isChecked());
        QCOMPARE(button(c, "ToolButtonEnergyMark")->isChecked(), true);
        QCOMPARE(button(c, "ToolButtonBarTrend")->isChecked(), barTrend);
        QCOMPARE(button(c, "ToolButtonStorageMark")->isChecked(), storage);
        // The mode panels show with their panes.
        QCOMPARE(c->findChild<QWidget*>(QStringLiteral("PanelSwitchEnergyAvg"))->isVisible(), storage);
        QCOMPARE(c->findChild<QWidget*>(QStringLiteral("PanelSwitchTrend"))->isVisible(), barTrend);
        // The chart drew the panes.
        const K_CHAR_FRAME_INFO& info = c->dayChart()->chart().frameInfo();
        // 4 units plus 1 for the bar trend and 2 for storage: n = 1 gives 4, n = 2 gives 5 and n =
        // 3 gives 7.
        QCOMPARE(int(info.subPaneUnits), 4 + (barTrend ? 1 : 0) + (storage ? 2 : 0));
    }

    // The storage and bar-trend menus set the mode of the day and the minute
    // charts.
    void modeMenusSetBothCharts()
    {
        TFormClient* c = startOnDayTab();
        QVERIFY(c);
        // Combination 3 turns on both storage and bar trend, so both mode panels are shown.
        QTest::mouseClick(button(c, "SpeedButtonCombine_3"), Qt::LeftButton);
        QToolButton* storage = button(c, "SpeedButtonEnergyAvg");
        QToolButton* trend = button(c, "SpeedButtonTrend");
        QVERIFY(storage && trend && storage->isVisible() && trend->isVisible());
        // MoveBar is the checked storage mode at first. MoveLine sets storageMode 1 on both charts
        // and takes the check.
        QVERIFY(storage->menu()->findChild<QAction*>(QStringLiteral("MenuEnergyMoveBar"))->isChecked());
        storage->menu()->findChild<QAction*>(QStringLiteral("MenuEnergyMoveLine"))->trigger();
        QCOMPARE(int(day(c).storageMode), 1);
        QCOMPARE(int(minute(c).storageMode), 1);
        QVERIFY(storage->menu()->findChild<QAction*>(QStringLiteral("MenuEnergyMoveLine"))->isChecked());
        // The buy/sell trend choice sets barTrendMode 1 on both charts. Both window-settings
        // counts are then 1.
        trend->menu()->findChild<QAction*>(QStringLiteral("MenuItemBuySellTrend"))->trigger();
        QCOMPARE(int(day(c).barTrendMode), 1);
        QCOMPARE(int(minute(c).barTrendMode), 1);
        QCOMPARE(c->windowSettings().stockEnergyCount, 1);
        QCOMPARE(c->windowSettings().stockBarTrendCount, 1);
        // The storage off: its panel goes.
        QTest::mouseClick(button(c, "ToolButtonStorageMark"), Qt::LeftButton);
        QVERIFY(!c->findChild<QWidget*>(QStringLiteral("PanelSwitchEnergyAvg"))->isVisible());
    }

    // After hours the volume panes are off and cannot be switched on; by
    // day the same click switches the volume pane.
    void afterHoursLocksTheVolumePanes_data()
    {
        QTest::addColumn<bool>("afterHours");
        QTest::newRow("after hours") << true;
        QTest::newRow("by day") << false;
    }
    void afterHoursLocksTheVolumePanes()
    {
        QFETCH(bool, afterHours);
        // Set before login, so the market status the window reads already says after hours or not.
        m_server->setAfterHours(afterHours);
        TFormClient* c = startOnDayTab();
        QVERIFY(c);
        QCOMPARE(isAfterHoursStatus(m_main->marketStatusText()), afterHours);
        DayChartView* view = c->dayChart();
        auto* volume = view->findChild<QToolButton*>(QStringLiteral("SpeedButtonShowVol"));
        auto* percent = view->findChild<QToolButton*>(QStringLiteral("SpeedButtonShowEnergyPercent"));
        QVERIFY(volume && percent && volume->isVisible());
        // ShowVol is stored on, yet after hours the pane starts off, with the button and menu item
        // disabled.
        QCOMPARE(day(c).showVolume, !afterHours); // stored on by default
        QCOMPARE(volume->isEnabled(), !afterHours);
        QCOMPARE(item(c, "MenuItemShowVol")->isEnabled(), !afterHours);

        // The percent pane is switched on only by day.
        QTest::mouseClick(percent, Qt::LeftButton);
        QCOMPARE(day(c).showEnergyPercent, !afterHours);
        QCOMPARE(percent->isChecked(), !afterHours);
        // Either way the volume ends off. By day the click turns it off, and after hours it was
        // already off and the click changes nothing.
        QTest::mouseClick(volume, Qt::LeftButton);
        QVERIFY(!day(c).showVolume);
        QVERIFY(!volume->isChecked());
        if (afterHours) {
            // Nor through the window itself; the user's choice is kept for
            // the next day.
            c->changeChartSwitch(ChartSwitch::ShowVol, 1);
            QVERIFY(!day(c).showVolume && c->dayChart()->chart().frameInfo().volumePaneHeight == 0);
            // Closing saves the settings, and ShowVol is still the stored 1.
            c->parentWidget()->close();
            QCOMPARE(ReadSetting("W0", "ShowVol"), std::optional<QString>("1"));
        }
    }

    // What the buttons set is saved with the window and read back by the
    // next one.
    void valuesStoredAndReadBack()
    {
        TFormClient* c = startOnDayTab();
        QVERIFY(c);
        QTest::mouseClick(button(c, "ToolButtonDecision"), Qt::LeftButton); // off
        QTest::mouseClick(button(c, "ToolButtonHeadFundusMark"), Qt::LeftButton); // on
        QTest::mouseClick(button(c, "ToolButtonPriceLine"), Qt::LeftButton); // on
        QTest::mouseClick(button(c, "SpeedButtonCombine_3"), Qt::LeftButton);
        // The storage mode that is read back as 3 by the second window.
        item(c, "MenuEnergyTrend")->trigger();
        item(c, "MenuItemBuySellTrend")->trigger();
        item(c, "MenuItemShowLongTrend")->trigger();
        // Closing saves the settings. The long-trend choice is stored as ShowTrend 2.
        c->parentWidget()->close();
        QCOMPARE(ReadSetting("W0", "ShowTrend"), std::optional<QString>("2"));

        // A second window over the same main window, built only from the saved settings.
        TFormClient second(*m_main, 0);
        second.LoadWindowSettings(false);
        const auto checked = [&](const char* name) { return button(&second, name)->isChecked(); };
        QVERIFY(!checked("ToolButtonDecision"));
        QVERIFY(checked("ToolButtonHeadFundusMark") && checked("ToolButtonPriceLine"));
        QVERIFY(checked("ToolButtonEnergyMark") && checked("ToolButtonBarTrend") && checked("ToolButtonStorageMark"));
        // Only the combination that was clicked is checked.
        QVERIFY(checked("SpeedButtonCombine_3") && !checked("SpeedButtonCombine_1"));
        QCOMPARE(button(&second, "ToolButtonTrend")->text(), utf8("導向"));
        const KChartSwitches& sw = second.dayChart()->chart().switches();
        QVERIFY(!sw.decision && sw.headFundusMarks && sw.priceLine && sw.longTrend && !sw.trend);
        // The modes chosen through the two menus are read back: storage 3 and bar trend 1.
        QCOMPARE(int(sw.storageMode), 3);
        QCOMPARE(int(sw.barTrendMode), 1);
        QVERIFY(item(&second, "MenuEnergyTrend")->isChecked());
    }

    // The switches stand only on the day and minute tabs.
    void buttonsOnlyOnTheChartTabs()
    {
        TFormClient* c = start();
        QVERIFY(c);
        show(c, record(4), Qt::Key_F7);
        QToolButton* decision = button(c, "ToolButtonDecision");
        QVERIFY(decision);
        // Pairs of key and expected visibility: F5, F3 and F4 show the switches, and F7, F2 and F6
        // hide them.
        const QList<std::pair<int, bool>> keys = { { Qt::Key_F7, false }, { Qt::Key_F5, true }, { Qt::Key_F2, false },
            { Qt::Key_F3, true }, { Qt::Key_F6, false }, { Qt::Key_F4, true } };
        for (const auto& [key, shown] : keys) {
            // HandleKey must report each key as handled. Visibility is then polled, since the
            // toolbar lays out later.
            QVERIFY(c->HandleKey(key));
            QTRY_COMPARE(decision->isVisible(), shown);
            QCOMPARE(button(c, "SpeedButtonCombine_1")->isVisible(), shown);
        }
        // The window picture is saved in the temporary folder for a look.
        c->window()->grab().save(QDir::temp().filePath(QStringLiteral("vxap-switches-window.png")));
    }

    // SpeedButtonSwitchFuncBar hides and shows the tab headers; the main
    // window's 1042 puts it down.
    void funcBarButtonSwitchesTheTabHeaders()
    {
        TFormClient* c = startOnDayTab();
        QVERIFY(c);
        QToolButton* b = button(c, "SpeedButtonSwitchFuncBar");
        QVERIFY(b && b->isVisible());
        QTabBar* headers = c->pageControl()->tabBar();
        QVERIFY(headers->isVisible());
        QTest::mouseClick(b, Qt::LeftButton);
        // The headers hide later, so QTRY_VERIFY polls. The button stays visible and checked, so
        // it can show them again.
        QTRY_VERIFY(!headers->isVisible());
        QVERIFY(b->isChecked() && b->isVisible());
        QTest::mouseClick(b, Qt::LeftButton);
        QTRY_VERIFY(headers->isVisible());
        // The posted message arrives later. It checks the button and keeps the headers hidden.
        postAppMessage(c, msg::kHideTabHeaders);
        QTRY_VERIFY(b->isChecked());
        QVERIFY(!headers->isVisible());
    }

    // The owner-drawn headers: the active one orange, the others pale
    // yellow, the announcement tab deeper orange.
    void tabHeaderColours()
    {
        TFormClient* c = startOnDayTab();
        QVERIFY(c);
        QTabWidget* tabs = c->pageControl();
        QTabBar* headers = tabs->tabBar();
        const int announcement = tabs->indexOf(tabs->findChild<QWidget*>(QStringLiteral("TabSheetAnnouncement")));
        // The announcement tab is made visible so its colour can be sampled.
        headers->setTabVisible(announcement, true);
        // Resizing to the size hint puts every tab inside the grabbed picture.
        headers->resize(headers->sizeHint()); // every tab in the picture
        const QImage picture = headers->grab().toImage();
        picture.save(QDir::temp().filePath(QStringLiteral("vxap-tab-headers.png")));
        // Samples two pixels in from each tab's bottom-right corner, inside the header fill. The
        // tab rect is scaled by the device pixel ratio, since the grab is in device pixels.
        const auto colourAt = [&](int index) {
            const QRect r = headers->tabRect(index);
            const qreal dpr = picture.devicePixelRatio();
            return QColor(picture.pixel(int((r.right() - 2) * dpr), int((r.bottom() - 2) * dpr))).rgb();
        };
        // The current tab is the day tab opened by startOnDayTab. The quote tab stands for the
        // inactive headers.
        QCOMPARE(colourAt(headers->currentIndex()), rgbFromTColor(0x009BE6));
        QCOMPARE(colourAt(tabs->indexOf(tabs->findChild<QWidget*>(QStringLiteral("TabSheetQuote")))),
            rgbFromTColor(0x80FFFF));
        QCOMPARE(colourAt(announcement), rgbFromTColor(0x409FFF));
    }
};

QTEST_MAIN(tst_ChartSwitches)
#include "tst_chartswitches.moc"
