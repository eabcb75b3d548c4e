// The decision setup window's history ranking: the period and dates,
// "開始計算 Start" with its checks, the request to the ranking service, the
// replies into the grid, the hand-back of a row, and the alert dialog for
// what the user must read.

#include "analysis/ui/TFormDecisionSetup.h"

#include "analysis/ui/DecisionSetupParts.h"

#include "analysis/core/RateGauge.h"
#include "feed/core/AnalysisHost.h"
#include "foundation/ChineseConvert.h"
#include "foundation/Edition.h"
#include "foundation/EditionText.h"
#include "platform/AppMessage.h"
#include "platform/Colors.h"
#include "platform/widgets/UserPrompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace vxap {

using namespace ranking;
using namespace decisionsetup;

// Builds the history tab: the ranking grid, and beside it a panel holding the history win rate
// label and its gauge image. A double-click hands a row back through historyHandBack.
QWidget* TFormDecisionSetup::buildHistory()
{
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("TabSheetHisProfit"));
    auto* layout = new QHBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    // The 2 by 3 size lasts only until the first showHistoryTable, which sets rows and columns
    // from the ranking table's cells.
    m_history = new QTableWidget(2, 3, sheet);
    m_history->setObjectName(QStringLiteral("StringGridHisProfitInfo"));
    m_history->setToolTip(uiText(QString::fromUtf8(kHistoryHint)));
    m_history->horizontalHeader()->hide();
    m_history->verticalHeader()->hide();
    m_history->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_history->setSelectionMode(QAbstractItemView::SingleSelection);
    // cellDoubleClicked's row and column are dropped here, so historyHandBack reads the grid's
    // current row instead.
    connect(m_history, &QTableWidget::cellDoubleClicked, this, &TFormDecisionSetup::historyHandBack);
    layout->addWidget(m_history, 1);
    m_historyGaugePanel = new QWidget(sheet);
    m_historyGaugePanel->setObjectName(QStringLiteral("PanelHisProfitPercent"));
    m_historyGaugePanel->setFixedWidth(kGaugeWidth + 20);
    colorBox(m_historyGaugePanel, kUserDefineColor);
    auto* column = new QVBoxLayout(m_historyGaugePanel);
    column->setContentsMargins(2, 2, 2, 3);
    m_historyRateLabel = new QLabel(m_historyGaugePanel);
    m_historyRateLabel->setObjectName(QStringLiteral("LabelHisProfitPercent"));
    m_historyGauge = new QLabel(m_historyGaugePanel);
    m_historyGauge->setObjectName(QStringLiteral("ImageHisProfit"));
    m_historyGauge->setMinimumSize(kGaugeWidth, 20);
    m_historyGauge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    column->addWidget(m_historyRateLabel);
    column->addWidget(m_historyGauge, 1);
    layout->addWidget(m_historyGaugePanel);
    return sheet;
}

// Builds the "Ploy sort" box, laid out in a two-column grid. The left column holds the Week, Month
// and Define period radios and the one-policy check. The right column holds the start and end
// dates with their labels. The Start button spans both columns below.
QGroupBox* TFormDecisionSetup::buildHistoryBox()
{
    auto* box = new QGroupBox(uiText(QStringLiteral("策略排名 Ploy sort")), this);
    box->setObjectName(QStringLiteral("GroupBoxHistory"));
    colorBox(box, kUserDefineColor);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setSpacing(2);
    auto radio = [this, box](const char* name, const QString& text) {
        auto* r = new QRadioButton(uiText(text), box);
        r->setObjectName(QLatin1String(name));
        return r;
    };
    m_week = radio("RadioButtonOneWeek", QStringLiteral("最近一周 Week"));
    m_month = radio("RadioButtonOneMonth", QStringLiteral("最近一月 Month"));
    m_define = radio("RadioButtonUserDefine", QStringLiteral("自定義范圍 Define"));
    m_onePolicy = new QCheckBox(uiText(QStringLiteral("單一策略 One policy")), box);
    m_onePolicy->setObjectName(QStringLiteral("CheckBoxOnePloy"));
    // Each picker starts on today's date and stays disabled. Only the Define radio enables the
    // pickers, through the period lambda below.
    auto picker = [box](const char* name) {
        auto* d = new QDateEdit(QDate::currentDate(), box);
        d->setObjectName(QLatin1String(name));
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        d->setEnabled(false);
        return d;
    };
    m_startDate = picker("DateTimePickerStartDate");
    m_endDate = picker("DateTimePickerEndDate");
    auto* startLabel = new QLabel(edText(QStringLiteral("起始日")), box);
    startLabel->setObjectName(QStringLiteral("LabelStartDate"));
    auto* endLabel = new QLabel(edText(QStringLiteral("結束日")), box);
    endLabel->setObjectName(QStringLiteral("LabelEndDate"));
    m_hisSearch = new QPushButton(uiText(QStringLiteral("開始計算 Start")), box);
    m_hisSearch->setObjectName(QStringLiteral("ButtonHisSearch"));
    // This keeps the button from becoming the dialog's default while it has focus, so Enter does
    // not start a ranking through it.
    m_hisSearch->setAutoDefault(false);
    grid->addWidget(m_week, 0, 0);
    grid->addWidget(m_month, 1, 0);
    grid->addWidget(m_define, 2, 0);
    grid->addWidget(m_onePolicy, 3, 0);
    grid->addWidget(startLabel, 0, 1);
    grid->addWidget(m_startDate, 1, 1);
    grid->addWidget(endLabel, 2, 1);
    grid->addWidget(m_endDate, 3, 1);
    grid->addWidget(m_hisSearch, 4, 0, 1, 2);
    // Week and Month put today in the end date and move the start back 7 or 30 days. Define leaves
    // both dates as they are and enables the pickers. Each of the three radios disables the
    // pickers unless Define is checked.
    auto period = [this] {
        const QDate today = QDate::currentDate();
        if (m_week->isChecked() || m_month->isChecked()) {
            m_endDate->setDate(today);
            m_startDate->setDate(today.addDays(m_week->isChecked() ? -7 : -30));
        }
        m_startDate->setEnabled(m_define->isChecked());
        m_endDate->setEnabled(m_define->isChecked());
    };
    // The lambda runs on clicked, which fires on user clicks, so a setChecked made in code leaves
    // the dates and the pickers' enabled state unchanged.
    for (QRadioButton* r : { m_week, m_month, m_define })
        connect(r, &QRadioButton::clicked, this, period);
    connect(m_hisSearch, &QPushButton::clicked, this, &TFormDecisionSetup::ButtonHisSearchClick);
    return box;
}

// The alert goes through the host after toWire converts it. With no host, the text is dropped.
void TFormDecisionSetup::showMessage(const QString& text)
{
    if (m_host)
        m_host->showAlert(toWire(text));
}

// Gathers the ranking request from the live controls. Swing is the ratio bar's position only when
// swing is checked, else 0. With one policy checked, first and last are both the current strategy;
// otherwise they span the strategy bar's whole range. Stop values are sent only when their box is
// checked.
RankingRequest TFormDecisionSetup::historyRequest(QDate start, QDate end) const
{
    RankingRequest r;
    r.user = m_host ? m_host->loginAccount() : QByteArray();
    r.kind = m_stock.kind;
    r.code = m_stock.codeText();
    r.swing = m_swing->isChecked() ? m_ratioBar->value() : 0;
    const bool one = m_onePolicy->isChecked();
    r.first = one ? m_strategyBar->value() : m_strategyBar->minimum();
    r.last = one ? m_strategyBar->value() : m_strategyBar->maximum();
    // An unbound setup sends 0 sample seconds.
    r.sampleSeconds = m_setup ? m_setup->sample_seconds : 0;
    r.start = start;
    r.end = end;
    if (m_stopProfit->isChecked())
        r.stopProfit = m_stopProfitEdit->text().toLatin1();
    if (m_stopLoss->isChecked())
        r.stopLoss = m_stopLossEdit->text().toLatin1();
    // Reverse goes out only together with a stop loss.
    r.reverse = m_stopLoss->isChecked() && m_reverse->isChecked();
    return r;
}

// Starts a history ranking. It refuses while the ranking session is open, checks the date range,
// clears the grid, queues the request and opens the session. It then sizes the progress bar for
// the replies that TakeRankingReply counts.
void TFormDecisionSetup::ButtonHisSearchClick()
{
    // The history tab is shown first, even when a check below refuses the start.
    m_pages->setCurrentIndex(1);
    const QString warning = QStringLiteral("Warning");
    if (m_ranking.isOpen()) {
        m_prompter->inform(this, uiText(QStringLiteral("後台正在計算中，請稍後...")), warning);
        return;
    }
    QDate start = m_startDate->date();
    QDate end = m_endDate->date();
    const RankingRangeCheck check = checkRankingRange(start, end, QDate::currentDate());
    // The dates go back into the pickers after checkRankingRange, so the pickers show the values
    // the check leaves in start and end.
    m_startDate->setDate(start);
    m_endDate->setDate(end);
    switch (check) {
    // StartAfterEnd and TooLong stop the start with an error. AskLong goes on only if the user
    // answers yes. Ok goes straight on.
    case RankingRangeCheck::StartAfterEnd:
        m_prompter->error(
            this, uiText(QStringLiteral("注意！『起始日』必須小於或是等於『結束日』\r\n\r\n請重新選擇日期")), warning);
        return;
    case RankingRangeCheck::TooLong:
        m_prompter->error(
            this, uiText(QStringLiteral("注意！您所選擇的范圍超過 3 個月\r\n\r\n請重新選擇日期")), warning);
        return;
    case RankingRangeCheck::AskLong:
        if (!m_prompter->askYesNo(this,
                uiText(QStringLiteral("注意！您所選擇的范圍超過 1 個月，會產生較久的等候時間\r\n\r\n是否繼續?")),
                warning, true))
            return;
        break;
    case RankingRangeCheck::Ok:
        break;
    }
    const RankingRequest request = historyRequest(start, end);
    // The table is reset with the request's swing, the stock's decimals and the date separator
    // before queueing, so the replies fill a fresh table. The grid is redrawn from that reset
    // state.
    m_historyTable.begin(request.swing, m_stock.decimals, dateSeparator());
    showHistoryTable();
    m_ranking.queue(rankingRequestFrame(request));
    if (!m_ranking.isOpen()) {
        // With no host, the endpoint is derived from an empty host text.
        const RankingEndpoint endpoint = rankingEndpoint(m_host ? m_host->backgroundJobHost() : QByteArray());
        m_ranking.open(endpoint.host, endpoint.port);
        // The button keeps the Waiting text here; nothing in this function sets it back.
        m_hisSearch->setText(uiText(QStringLiteral("計算中 Waiting...")));
        m_historyRate = 0;
        drawGauge(false, 0);
    }
    // The progress maximum comes from the chosen dates; each reply adds its count of dates toward
    // it.
    m_progress->setRange(0, rankingProgressMaximum(start, end));
    m_progress->setValue(0);
}

// Parses one reply into the history table and redraws the grid. It advances the progress by the
// reply's dates, never past the maximum, and shows each error the reply carries. A reply that is
// neither finished nor an unknown stock only updates the grid and progress.
void TFormDecisionSetup::TakeRankingReply(const QByteArray& text)
{
    const RankingHistoryTable::Outcome outcome = m_historyTable.take(text);
    showHistoryTable();
    m_progress->setValue(std::min(m_progress->maximum(), m_progress->value() + outcome.dates));
    for (const QByteArray& error : outcome.errors)
        showMessage(fromWire(error));
    // On the final reply the bar is filled, and the table's win rate goes to the history gauge.
    // The session close is posted, and the grid is focused only if the dialog is visible.
    if (outcome.finished) {
        m_progress->setValue(m_progress->maximum());
        m_historyRate = m_historyTable.winRate();
        drawGauge(false, m_historyRate);
        QApplication::beep();
        postAppMessage(this, msg::kRankingClose);
        if (isVisible()) {
            m_pages->setCurrentIndex(1);
            m_history->setFocus(Qt::OtherFocusReason);
        }
    } else if (outcome.unknownStock) {
        QApplication::beep();
        postAppMessage(this, msg::kRankingClose);
        showMessage(edText(QStringLiteral("商品異常，無法提供訊息，請更換其他商品查詢")));
    }
}

// Copies the table's cells into the grid. The column count is the longest row's length; shorter
// rows get empty text in the missing cells. Row 0 and the first two columns get the button color
// as titles; the other cells are right-aligned. Repaints are held off while the cells are written.
void TFormDecisionSetup::showHistoryTable()
{
    const QList<QStringList>& cells = m_historyTable.cells();
    int columns = 0;
    for (const QStringList& row : cells)
        columns = std::max(columns, int(row.size()));
    m_history->setUpdatesEnabled(false);
    m_history->setRowCount(int(cells.size()));
    m_history->setColumnCount(columns);
    for (int r = 0; r < int(cells.size()); ++r) {
        for (int c = 0; c < columns; ++c) {
            QTableWidgetItem* item = cell(m_history, r, c);
            item->setText(c < cells[r].size() ? cells[r][c] : QString());
            if (r == 0 || c < 2)
                item->setBackground(palette().color(QPalette::Button));
            else
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    // The sums and the day cells need more room in a proportional font
    // than their titles give.
    m_history->resizeColumnsToContents();
    m_history->setUpdatesEnabled(true);
}

// Hands a ranked strategy back to the setup and runs a single test of it (mode 0). A strategy of 0
// in row 1 means there are no rows to choose from, so the user is told how to start a ranking.
void TFormDecisionSetup::historyHandBack()
{
    if (m_historyTable.strategyAt(1) == 0) {
        showMessage(edText(
            QStringLiteral(" 目前沒有數據可供選擇 \r\n\r\n 請在'策略排名'內選擇計算周期 \r\n\r\n 再點選'開始計算' ")));
        return;
    }
    const int strategy = m_historyTable.strategyAt(m_history->currentRow());
    // The strategy must lie inside the batch's range and a setup must be bound.
    if (!m_setup || strategy < m_batch.lowest() || strategy > m_batch.highest())
        return;
    // Suppression stops recompute while several controls change at once. The earlier value is
    // restored afterward, so an outer suppression stays in force.
    const bool was = m_suppress;
    m_suppress = true;
    setStrategyQuietly(strategy);
    const int level = m_historyTable.swingLevel();
    // A swing level of 0 turns swing off; any other level moves the ratio bar to that level first.
    if (level != 0) {
        m_ratioBar->setValue(level);
        ratioChanged(level);
    }
    m_swing->setChecked(level != 0);
    swingClicked();
    m_suppress = was;
    postRun(0, strategy);
}

} // namespace vxap
