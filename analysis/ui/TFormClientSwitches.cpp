// The analysis window's chart switches: the buttons of ToolBarFunc and
// PanelShowVol ask, the window's settings keep the answer, and the day and
// minute charts draw it.

#include "analysis/ui/ChartSwitchBar.h"
#include "analysis/ui/DayChartView.h"
#include "analysis/ui/FuncButtons.h"
#include "analysis/ui/FuncToolBar.h"
#include "analysis/ui/MinuteChartView.h"
#include "analysis/ui/TFormClient.h"
#include "feed/core/AnalysisHost.h"
#include "foundation/ChineseConvert.h"
#include "foundation/Edition.h"
#include "platform/AppMessage.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

namespace vxap {

void TFormClient::buildChartSwitches()
{
    m_switchBar = new ChartSwitchBar(this);
    QToolBar* row = m_funcBar->row(kSwitchRow);
    m_switchSeparator = row->addSeparator();
    m_switchBarAction = row->addWidget(m_switchBar);
    connect(m_switchBar, &ChartSwitchBar::switchRequested, this, &TFormClient::changeChartSwitch);
    connect(m_dayChart, &DayChartView::volumePaneRequested, this, [this](bool energyPercent, bool on) {
        changeChartSwitch(energyPercent ? ChartSwitch::ShowEnergyPercent : ChartSwitch::ShowVol, on ? 1 : 0);
    });
    // The day chart's context menu carries the decision tools; the minute
    // charts' right button picks their period, so they reach the tools from
    // the bar's menu button.
    m_dayChart->addAction(m_switchBar->decisionToolsMenu()->menuAction());

    // PanelSwitchFuncBar: the tab headers off (down) and on again.
    m_funcBarPanel = new QWidget(this);
    m_funcBarPanel->setObjectName(QStringLiteral("PanelSwitchFuncBar"));
    auto* layout = new QHBoxLayout(m_funcBarPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* button = new QToolButton(m_funcBarPanel);
    button->setObjectName(QStringLiteral("SpeedButtonSwitchFuncBar"));
    button->setCheckable(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setArrowType(Qt::DownArrow);
    button->setFixedSize(16, 16);
    layout->addWidget(button);
    connect(button, &QToolButton::clicked, this,
        [this](bool down) { postAppMessage(this, down ? msg::kHideTabHeaders : msg::kShowTabHeaders); });
    m_funcBarPanel->adjustSize();
}

bool TFormClient::afterHours() const
{
    return isAfterHoursStatus(m_host.marketStatusText());
}

void TFormClient::changeChartSwitch(ChartSwitch which, int value)
{
    const bool changed = applyChartSwitch(m_settings, which, value, afterHours());
    applyChartSwitches();
    if (!changed)
        return;
    if (m_settingsLoaded)
        QApplication::beep();
    RefreshActiveChart();
    postAppMessage(this, msg::kRenewHints);
}

void TFormClient::applyChartSwitches()
{
    // The window's stored switches are the day chart's display switches;
    // after the close its volume panes stay off.
    const bool closed = afterHours();
    KChartSwitches& sw = m_dayChart->chart().switches();
    sw.priceLine = m_settings.showCursorPrice;
    sw.buySellMarks = m_settings.showBSInfo;
    sw.auxiliaryMarks = m_settings.showAuxBSInfo;
    sw.headFundusMarks = m_settings.showHeadFundus;
    sw.decision = m_settings.showDecision;
    sw.trend = shortTrendShown(m_settings.showTrend);
    sw.longTrend = longTrendShown(m_settings.showTrend);
    sw.energyMarks = m_settings.showEnergy;
    sw.storageMarks = m_settings.showStorageMark;
    sw.barTrend = m_settings.showBarTrend;
    sw.showVolume = m_settings.showVol && !closed;
    sw.showEnergyPercent = m_settings.showEnergyPercent && !closed;
    sw.storageMode = quint8(m_settings.stockEnergyCount);
    sw.barTrendMode = m_settings.stockBarTrendCount == 1 ? 1 : 0; // a mode of 0..1 kept as a count of 0..4
    // The minute charts follow the day chart's switches (MinuteChartView
    // maps the arrows and the trend lines).
    for (MinuteChartView* chart : { m_firstMin, m_secondMin })
        chart->setSwitches(sw);
    m_switchBar->showState(m_settings, closed);
    m_dayChart->setVolumePanelEnabled(!closed);
    m_dayChart->placeSwitchControls();
}

void TFormClient::placeChartButtons()
{
    if (!m_switchBarAction)
        return;
    const FuncTab tab = activeTab();
    const bool shown = tab == FuncTab::DayK || tab == FuncTab::FirstMinK || tab == FuncTab::SecondMinK;
    if (m_switchBarAction->isVisible() != shown) {
        m_switchBarAction->setVisible(shown);
        m_switchSeparator->setVisible(shown);
        postAppMessage(this, msg::kArrange);
    }
    // At the bottom right corner, over the tab headers' free end.
    m_funcBarPanel->move(width() - m_funcBarPanel->width(), height() - m_funcBarPanel->height());
    m_funcBarPanel->raise();
}

void TFormClient::renewHints()
{
    const bool simplified = editions().nonTraditionalLocale();
    m_switchBar->renewHints(m_settings, simplified);
    if (m_funcButtons)
        m_funcButtons->renewHints();
    const KChartSwitches& sw = m_dayChart->chart().switches();
    m_dayChart->setVolumePanelHints(ChartSwitchBar::switchHint("成交量", sw.showVolume, simplified),
        ChartSwitchBar::switchHint("主力比例", sw.showEnergyPercent, simplified));
    if (auto* b = m_funcBarPanel->findChild<QToolButton*>(QStringLiteral("SpeedButtonSwitchFuncBar"))) {
        const QString hint = QString::fromUtf8(b->isChecked() ? "顯示-功能頁標籤" : "隱藏-功能頁標籤");
        b->setToolTip(simplified ? toSimplified(hint) : hint);
    }
}

} // namespace vxap
