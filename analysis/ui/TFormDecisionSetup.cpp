/*
 * A non-modal dialog that edits one stock's decision setup in place, through the pointer
 * OpenForStock hands it, and keeps a copy for Restore. Each control's handler writes its field
 * into that setup and, through recompute, posts a kDecisionRun message to the owning window, whose
 * result returns through TakeTestResult. Wizard batches run through m_batch, paced by the
 * single-shot m_runAll: batchTick posts one strategy, TakeTestResult feeds the result back and
 * rearms the timer until completeBatch. m_suppress is raised while the form fills its own
 * controls, and the layout is done by hand in FormResize, with a zoomed-out mode that shows only
 * the pages.
 */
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

// Picks the script by locale, while edText picks it by edition.
QString TFormDecisionSetup::uiText(const QString& traditional)
{
    return editions().nonTraditionalLocale() ? toSimplified(traditional) : traditional;
}

QString TFormDecisionSetup::edText(const QString& traditional)
{
    return editions().simplifiedEdition ? toSimplified(traditional) : traditional;
}

// The prompter is a function-local static, so every dialog shares one. m_batch starts with the
// strategy bar's initial range until SetMinStrategy narrows both.
TFormDecisionSetup::TFormDecisionSetup(AnalysisHost* host, QObject* window, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_host(host)
    , m_window(window)
{
    setObjectName(QStringLiteral("FormDecisionSetup"));
    setModal(false);
    static MessageBoxPrompter boxes;
    m_prompter = &boxes;
    m_batch.setRange(10, kHighestStrategy);
    buildControls();
    // designSize reads the size hints of the controls, so it must follow buildControls.
    resize(designSize());
    m_runAll.setObjectName(QStringLiteral("TimerRunTestAll"));
    m_runAll.setSingleShot(true);
    connect(&m_runAll, &QTimer::timeout, this, &TFormDecisionSetup::batchTick);
    connect(&m_ranking, &RankingSession::replyText, this, &TFormDecisionSetup::TakeRankingReply);
    connect(&m_ranking, &RankingSession::failed, this,
        [this](RankingFailure kind) { showMessage(rankingFailureText(kind, editions().simplifiedEdition)); });
    connect(&m_ranking, &RankingSession::closed, this,
        [this] { m_hisSearch->setText(uiText(QStringLiteral("開始計算 Start"))); });
    // m_stepFrame gathers batch steps into one display per frame (see TakeTestResult); m_common
    // drives commonTimer every 500 ms once showEvent starts it.
    m_stepFrame.setSingleShot(true);
    m_stepFrame.setInterval(kStepFrameMs);
    connect(&m_stepFrame, &QTimer::timeout, this, &TFormDecisionSetup::showStep);
    m_common.setObjectName(QStringLiteral("TimerCommon"));
    m_common.setInterval(500);
    connect(&m_common, &QTimer::timeout, this, &TFormDecisionSetup::commonTimer);
}

TFormDecisionSetup::~TFormDecisionSetup() = default;

void TFormDecisionSetup::buildControls()
{
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControlDataShow"));
    m_pages->addTab(buildToday(), uiText(QStringLiteral("當日 Today")));
    m_pages->addTab(buildHistory(), uiText(QStringLiteral("歷史 History")));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBarTestRun"));
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(12);
    m_userDefine = buildUserDefine();
    m_wizard = buildWizard();
    m_profitShow = buildProfitShow();
    m_historyBox = buildHistoryBox();
    m_ok = new QPushButton(uiText(QStringLiteral("儲存設定 Save")), this);
    m_ok->setObjectName(QStringLiteral("ButtonOK"));
    m_ok->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, &TFormDecisionSetup::save);
    m_cancel = new QPushButton(uiText(QStringLiteral("離開 Return")), this);
    m_cancel->setObjectName(QStringLiteral("ButtonCancel"));
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &QWidget::close);
    // Only one zoom button is visible at a time; FormResize reads m_zoomIn being shown as the
    // zoomed-out state.
    m_zoomOut = new QToolButton(this);
    m_zoomOut->setObjectName(QStringLiteral("SpeedButtonZoomOut"));
    m_zoomOut->setText(QStringLiteral("▲"));
    m_zoomOut->setToolTip(uiText(QStringLiteral("視窗縮小")));
    connect(m_zoomOut, &QToolButton::clicked, this, [this] { zoom(true); });
    m_zoomIn = new QToolButton(this);
    m_zoomIn->setObjectName(QStringLiteral("SpeedButtonZoomIn"));
    m_zoomIn->setText(QStringLiteral("▼"));
    m_zoomIn->setToolTip(uiText(QStringLiteral("視窗放大")));
    m_zoomIn->hide();
    connect(m_zoomIn, &QToolButton::clicked, this, [this] { zoom(false); });
}

// Builds the stop-profit and stop-loss rows with their reverse option. The cutdown boxes and
// adjust combos are built hidden, but their signals still write to the setup when ApplySetup sets
// them.
QGroupBox* TFormDecisionSetup::buildUserDefine()
{
    auto* box = new QGroupBox(uiText(QStringLiteral("使用者定義條件 User define")), this);
    box->setObjectName(QStringLiteral("GroupBoxUserDefine"));
    colorBox(box, kUserDefineColor);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setSpacing(2);
    auto* active = new QWidget(box);
    active->setObjectName(QStringLiteral("PanelActiveProfitLoss"));
    auto* rules = new QGridLayout(active);
    rules->setContentsMargins(0, 0, 0, 0);
    rules->setSpacing(2);
    auto check = [this](const char* name, const QString& text, QWidget* parent) {
        auto* c = new QCheckBox(uiText(text), parent);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    auto edit = [this, rules](const char* name, const QString& label, int row, QWidget* parent) {
        auto* l = new QLabel(edText(label), parent);
        auto* e = new QLineEdit(parent);
        e->setObjectName(QLatin1String(name));
        e->setMaximumWidth(70);
        l->setBuddy(e);
        // The check box sits in column 0 of the same row, the label in 1 and the edit in 2.
        rules->addWidget(l, row, 1);
        rules->addWidget(e, row, 2);
        return e;
    };
    auto adjust = [](const char* name, QWidget* parent) {
        auto* combo = new QComboBox(parent);
        combo->setObjectName(QLatin1String(name));
        combo->setEditable(true);
        combo->addItem(QStringLiteral("1"));
        // The eleven items run 1, 0.9 down to 0.1, then 0.
        for (int n = 9; n >= 1; --n)
            combo->addItem(QStringLiteral("0.%1").arg(n));
        combo->addItem(QStringLiteral("0"));
        combo->hide();
        return combo;
    };
    m_stopProfit = check("CheckBoxStopProfit", QStringLiteral("止贏 Stop Profit"), active);
    rules->addWidget(m_stopProfit, 0, 0);
    m_stopProfitEdit = edit("LabeledEditStopProfit", QStringLiteral("最高獲利 MaxProfit"), 0, active);
    m_stopLoss = check("CheckBoxStopLoss", QStringLiteral("止損 Stop Loss"), active);
    rules->addWidget(m_stopLoss, 1, 0);
    m_stopLossEdit = edit("LabeledEditStopLoss", QStringLiteral("最高損失 MaxLoss"), 1, active);
    m_reverse = check("CheckBoxReverseCall", QStringLiteral("達到最高損失後反做單 Reverse"), active);
    rules->addWidget(m_reverse, 2, 0, 1, 3);
    m_profitCutdown = check("CheckBoxProfitCutdownRatio", QString(), active);
    m_profitCutdown->hide();
    m_profitAdjust = adjust("ComboBoxProfitAdjust", active);
    m_lossCutdown = check("CheckBoxLossCutdownRatio", QString(), active);
    m_lossCutdown->hide();
    m_lossAdjust = adjust("ComboBoxLossAdjust", active);
    grid->addWidget(active, 0, 0);
    grid->addWidget(buildTune(), 0, 1);

    connect(m_stopProfit, &QCheckBox::clicked, this, [this] { stopRuleClicked(false); });
    connect(m_stopLoss, &QCheckBox::clicked, this, [this] { stopRuleClicked(true); });
    connect(m_profitCutdown, &QCheckBox::clicked, this, [this] { cutdownClicked(false); });
    connect(m_lossCutdown, &QCheckBox::clicked, this, [this] { cutdownClicked(true); });
    connect(m_reverse, &QCheckBox::clicked, this, [this] {
        if (!m_setup)
            return;
        m_setup->stop_loss.reverse = m_reverse->isChecked() ? 1 : 0;
        if (isVisible())
            recompute();
    });
    connect(m_profitAdjust, &QComboBox::currentTextChanged, this, [this] { adjustChanged(false); });
    connect(m_lossAdjust, &QComboBox::currentTextChanged, this, [this] { adjustChanged(true); });
    connect(m_stopProfitEdit, &QLineEdit::textEdited, this, [this] { stopValueEdited(false); });
    connect(m_stopLossEdit, &QLineEdit::textEdited, this, [this] { stopValueEdited(true); });
    return box;
}

QWidget* TFormDecisionSetup::buildTune()
{
    m_tune = new QWidget(m_userDefine);
    m_tune->setObjectName(QStringLiteral("PanelTune"));
    auto* grid = new QGridLayout(m_tune);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    m_cueTrade = new QCheckBox(uiText(QStringLiteral("交易提示 Cue trade")), m_tune);
    m_cueTrade->setObjectName(QStringLiteral("CheckBoxOpenWarningPopup"));
    m_strategyBar = new QScrollBar(Qt::Horizontal, m_tune);
    m_strategyBar->setObjectName(QStringLiteral("ScrollBarSensitivity"));
    m_strategyBar->setRange(10, kHighestStrategy);
    m_strategyBar->setMinimumWidth(90);
    m_strategyLabel = new QLabel(m_tune);
    m_strategyLabel->setObjectName(QStringLiteral("LabelSensitivityNum"));
    m_swing = new QCheckBox(uiText(QStringLiteral("啟動擺蕩 Swing")), m_tune);
    m_swing->setObjectName(QStringLiteral("CheckBoxSwingHiLowRatio"));
    m_ratioBar = new QScrollBar(Qt::Horizontal, m_tune);
    m_ratioBar->setObjectName(QStringLiteral("ScrollBarOverHiLowRatio"));
    m_ratioBar->setRange(1, 9);
    m_ratioLabel = new QLabel(m_tune);
    m_ratioLabel->setObjectName(QStringLiteral("LabelOverHiLowRatioValue"));
    m_userProfit = new QLabel(m_tune);
    m_userProfit->setObjectName(QStringLiteral("LabelShowUserProfit"));
    m_userProfit->setMinimumWidth(90);
    m_sampling = new QListWidget(m_tune);
    m_sampling->setObjectName(QStringLiteral("CheckListBoxSampling"));
    // One checkable row for each entry of samplingSeconds, in the same order; samplingClicked maps
    // a row back to samplingSeconds()[row].
    for (const int seconds : samplingSeconds()) {
        auto* item = new QListWidgetItem(edText(samplingText(seconds)), m_sampling);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
    m_sampling->setMaximumWidth(100);
    m_samplingText = new QLabel(m_tune);
    m_samplingText->setObjectName(QStringLiteral("LabelSamplingText"));
    m_runTest = new QPushButton(uiText(QStringLiteral("計算 TestRun")), m_tune);
    m_runTest->setObjectName(QStringLiteral("ButtonRunTest"));
    m_restore = new QPushButton(uiText(QStringLiteral("還原 Restore")), m_tune);
    m_restore->setObjectName(QStringLiteral("ButtonRestoreSetUp"));
    for (QPushButton* b : { m_runTest, m_restore })
        b->setAutoDefault(false);

    grid->addWidget(m_cueTrade, 0, 0, 1, 2);
    grid->addWidget(m_strategyBar, 1, 0);
    grid->addWidget(m_strategyLabel, 1, 1);
    grid->addWidget(m_swing, 2, 0, 1, 2);
    grid->addWidget(m_ratioBar, 3, 0);
    grid->addWidget(m_ratioLabel, 3, 1);
    grid->addWidget(m_runTest, 4, 0);
    grid->addWidget(m_restore, 4, 1);
    // The result text spans all five rows of column 2.
    grid->addWidget(m_userProfit, 0, 2, 5, 1);
    grid->addWidget(m_sampling, 0, 3, 4, 1);
    grid->addWidget(m_samplingText, 4, 3);

    connect(m_strategyBar, &QScrollBar::valueChanged, this, &TFormDecisionSetup::strategyChanged);
    connect(m_ratioBar, &QScrollBar::valueChanged, this, &TFormDecisionSetup::ratioChanged);
    connect(m_swing, &QCheckBox::clicked, this, &TFormDecisionSetup::swingClicked);
    connect(m_cueTrade, &QCheckBox::clicked, this, [this] {
        if (!m_setup)
            return;
        m_setup->cue_trade = m_cueTrade->isChecked() ? 1 : 0;
        if (isVisible())
            recompute();
    });
    connect(m_sampling, &QListWidget::itemClicked, this,
        [this](QListWidgetItem* item) { samplingClicked(m_sampling->row(item)); });
    connect(m_runTest, &QPushButton::clicked, this, &TFormDecisionSetup::runTest);
    connect(m_restore, &QPushButton::clicked, this, &TFormDecisionSetup::restore);
    return m_tune;
}

// Each of the three buttons starts RunBatch with its own kind.
QGroupBox* TFormDecisionSetup::buildWizard()
{
    auto* box = new QGroupBox(uiText(QStringLiteral("精靈擇優(全策略挑選)Wizard")), this);
    box->setObjectName(QStringLiteral("GroupBoxStartWizard"));
    colorBox(box, kWizardColor);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(4, 2, 4, 2);
    const std::pair<const char*, DecisionBatch::Kind> buttons[] = {
        { "ButtonOptimization", DecisionBatch::Kind::Optimization },
        { "ButtonRunTestAll", DecisionBatch::Kind::UserDefined },
        { "ButtonRunOrgAllTest", DecisionBatch::Kind::Defaults },
    };
    const QString texts[] = { QStringLiteral("最佳獲利 Optimization"), QStringLiteral("使用者定義 DefineRun"),
        QStringLiteral("單算策略 OrgRun") };
    for (size_t i = 0; i < std::size(buttons); ++i) {
        auto* b = new QPushButton(uiText(texts[i]), box);
        b->setObjectName(QLatin1String(buttons[i].first));
        b->setAutoDefault(false);
        const DecisionBatch::Kind kind = buttons[i].second;
        connect(b, &QPushButton::clicked, this, [this, kind] { RunBatch(kind); });
        column->addWidget(b);
    }
    return box;
}

QGroupBox* TFormDecisionSetup::buildProfitShow()
{
    auto* box = new QGroupBox(uiText(QStringLiteral("獲利觀測站 Profit vision")), this);
    box->setObjectName(QStringLiteral("GroupBoxProfitShow"));
    colorBox(box, kWizardColor);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setSpacing(2);
    m_bestSum = new QLabel(box);
    m_bestSum->setObjectName(QStringLiteral("LabelBestProfitSum"));
    grid->addWidget(m_bestSum, 0, 0);
    // Full-width digits; one is read per best-profit button, so kBestCells must not exceed five.
    const QString digits[] = { QStringLiteral("１"), QStringLiteral("２"), QStringLiteral("３"), QStringLiteral("４"),
        QStringLiteral("５") };
    for (int tag = 0; tag < kBestCells; ++tag) {
        auto* b = new QPushButton(uiText(QStringLiteral("最佳獲利 ") + digits[tag]), box);
        b->setObjectName(QStringLiteral("ButtonBestProfit%1").arg(tag + 1));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, tag] { bestButton(tag); });
        grid->addWidget(b, tag + 1, 0);
    }
    m_todayRateLabel = new QLabel(box);
    m_todayRateLabel->setObjectName(QStringLiteral("LabelProfitPercent"));
    m_todayGauge = new QLabel(box);
    m_todayGauge->setObjectName(QStringLiteral("ImageProfit"));
    m_todayGauge->setFixedWidth(kGaugeWidth);
    m_todayGauge->setMinimumHeight(60);
    grid->addWidget(m_todayRateLabel, 0, 1);
    grid->addWidget(m_todayGauge, 1, 1, kBestCells, 1);
    return box;
}

// The table gets one row for each strategy in the batch range plus row 0, which ApplyFont reads as
// the titles. TFormClient calls this before OpenForStock.
void TFormDecisionSetup::SetMinStrategy(int n)
{
    // The bar's own change event from the new minimum is not the user's.
    {
        // Raising the minimum can move the bar's value, and the blocker keeps that from reaching
        // strategyChanged.
        const QSignalBlocker quiet(m_strategyBar);
        m_strategyBar->setMinimum(n);
    }
    m_batch.setRange(n, m_strategyBar->maximum());
    m_today->setRowCount(m_batch.count() + 1);
}

// The setup belongs to the caller and must outlive this use of it; m_openCopy is the state Restore
// goes back to. Best results, gauges, progress and rows are reset before runTest posts the first
// test.
void TFormDecisionSetup::OpenForStock(DECITION_SETUP* setup, const STOCK_NAME& stock)
{
    m_stock = stock;
    const QString title
        = QStringLiteral("%1 %2").arg(QString::fromLatin1(stock.subCodeText()), fromWire(stock.nameText()));
    setWindowTitle(title + QStringLiteral("  ") + uiText(QStringLiteral("高頻交易")));
    m_setup = setup;
    m_openCopy = *setup;
    ApplySetup();
    m_batch.setRange(m_strategyBar->minimum(), m_strategyBar->maximum());
    m_best = BestProfit {};
    m_bestSum->setText(edText(QStringLiteral("最佳策略:%1")).arg(QStringLiteral("--")));
    m_todayRate = 0;
    m_historyRate = 0;
    drawGauge(true, 0);
    drawGauge(false, 0);
    m_pages->setCurrentIndex(0);
    m_progress->setRange(0, m_batch.count());
    m_progress->setValue(0);
    clearTodayRows();
    m_userProfit->clear();
    runTest();
    m_historyTable.setSimplified(editions().simplifiedEdition);
    m_historyTable.begin(0, stock.decimals, dateSeparator());
    showHistoryTable();
}

// setValue emits only when the value changes, so strategyChanged is also called directly. When
// both run, m_lastStrategy keeps the second call from recomputing. m_suppress is saved and
// restored, so this nests inside ApplySetup.
void TFormDecisionSetup::setStrategyQuietly(int strategy)
{
    const bool was = m_suppress;
    m_suppress = true;
    m_strategyBar->setValue(strategy);
    strategyChanged(m_strategyBar->value());
    m_suppress = was;
}

// Copies each setup field into its control, then calls that control's handler so enabled states
// and setup fields agree. A strategy outside the bar's range is clamped and written back.
void TFormDecisionSetup::ApplySetup()
{
    if (!m_setup)
        return;
    const bool was = m_suppress;
    m_suppress = true;
    DECITION_SETUP& s = *m_setup;
    // Copies of the packed fields: no reference binds to them.
    s.strategy = std::clamp(int(s.strategy), m_strategyBar->minimum(), m_strategyBar->maximum());
    setStrategyQuietly(s.strategy);

    const auto seconds = samplingSeconds();
    const int sampleSeconds = s.sample_seconds;
    const auto found = std::find(seconds.begin(), seconds.end(), sampleSeconds);
    // Sampling seconds not in the list keep the current row m_sampleRow.
    samplingClicked(found == seconds.end() ? m_sampleRow : int(found - seconds.begin()));

    m_stopLoss->setChecked(s.stop_loss.enabled != 0);
    stopRuleClicked(true);
    m_stopProfit->setChecked(s.stop_profit.enabled != 0);
    stopRuleClicked(false);
    m_reverse->setChecked(s.stop_loss.reverse != 0);
    m_lossCutdown->setChecked(s.stop_loss.cutdown != 0);
    cutdownClicked(true);
    m_profitCutdown->setChecked(s.stop_profit.cutdown != 0);
    cutdownClicked(false);
    for (auto [rule, box] :
        { std::pair { &s.stop_loss, m_lossAdjust }, std::pair { &s.stop_profit, m_profitAdjust } }) {
        const double adjust = rule->adjust;
        // The blocker keeps adjustChanged from firing; an adjust of zero or below shows item 0
        // ("1") and is stored as 1.
        const QSignalBlocker quiet(box);
        if (adjust > 0) {
            box->setCurrentText(QString::number(adjust));
        } else {
            box->setCurrentIndex(0);
            rule->adjust = 1;
        }
    }
    // Example: a ratio of 0.3 gives position 3, and ratioChanged stores 3 / 10.0 back; values off
    // the 1 to 9 range are clamped by the bar.
    m_ratioBar->setValue(int(std::lround(s.swing_ratio * 10)));
    ratioChanged(m_ratioBar->value());
    m_swing->setChecked(s.swing_on != 0);
    // Runs after the ratio is set, so the ratio bar's enabled state follows the swing box.
    swingClicked();
    m_stopLossEdit->setText(stopValue(s.stop_loss));
    m_stopProfitEdit->setText(stopValue(s.stop_profit));
    m_cueTrade->setChecked(s.cue_trade != 0);
    m_suppress = was;
}

// Fixed-pitch 9-point font; rows are its height plus 2. It requires row 0 of m_today to hold an
// item in every column, and it grows the window to at least designSize.
void TFormDecisionSetup::ApplyFont(const QString& family)
{
    QFont f(family, 9);
    f.setFixedPitch(true);
    f.setStyleHint(QFont::TypeWriter);
    setFont(f);
    const QFontMetrics fm(f);
    const int rowHeight = fm.height() + 2;
    m_today->verticalHeader()->setDefaultSectionSize(rowHeight);
    // Each column as wide as its title, and as its widest cell where the
    // title is narrower in this font.
    const int cellWidth = fm.horizontalAdvance(QStringLiteral("-0000.00(00)"));
    for (int c = 0; c < kColumns; ++c) {
        const int title = fm.horizontalAdvance(m_today->item(0, c)->text());
        // Example: a 40-pixel title in a user column with an 80-pixel sample cell gives 80 + 10 =
        // 90.
        m_today->setColumnWidth(c, std::max(title, c >= kUserColumn ? cellWidth : 0) + 2 + 8);
    }
    m_history->verticalHeader()->setDefaultSectionSize(rowHeight);
    m_history->horizontalHeader()->setDefaultSectionSize(fm.horizontalAdvance(QStringLiteral(" 20140325")) + 3);
    m_history->setColumnWidth(0, fm.horizontalAdvance(QStringLiteral("1234")) + 3);
    m_history->setColumnWidth(1, fm.horizontalAdvance(QStringLiteral("1234")) + 3);
    m_history->setColumnWidth(2, fm.horizontalAdvance(edText(QStringLiteral("獲利(手數)不擺蕩"))) + 3);
    resize(size().expandedTo(designSize()));
}

// Posted rather than called, so the test runs after the current handler returns; without an owner
// window nothing is sent.
void TFormDecisionSetup::postRun(int mode, int strategy)
{
    if (m_window)
        postAppMessage(m_window, msg::kDecisionRun, mode, strategy);
}

void TFormDecisionSetup::runTest()
{
    postRun(0, m_strategyBar->value());
}

// Every control handler asks for a test here, while restore and OpenForStock call runTest
// directly.
void TFormDecisionSetup::recompute()
{
    if (recomputeAllowed())
        runTest();
}

// The label always updates; a test is asked for only when the value differs from the last one
// seen.
void TFormDecisionSetup::strategyChanged(int value)
{
    m_strategyLabel->setText(edText(QStringLiteral("策略 %1")).arg(value));
    if (!m_setup)
        return;
    m_setup->strategy = value;
    const bool changed = value != m_lastStrategy;
    m_lastStrategy = value;
    if (changed)
        recompute();
}

// A ratio change asks for a test only while the swing box is checked.
void TFormDecisionSetup::ratioChanged(int position)
{
    m_ratioLabel->setText(QString::number(position));
    if (!m_setup)
        return;
    m_setup->swing_ratio = position / 10.0;
    const bool changed = position != m_lastRatio;
    m_lastRatio = position;
    if (changed && m_swing->isChecked())
        recompute();
}

// With swing off the ratio label is hidden, and TakeTestResult then shows the no-swing text.
void TFormDecisionSetup::swingClicked()
{
    const bool on = m_swing->isChecked();
    m_ratioBar->setEnabled(on);
    m_ratioLabel->setVisible(on);
    if (!m_setup)
        return;
    m_setup->swing_on = on ? 1 : 0;
    if (isVisible())
        recompute();
}

// The adjust combo is enabled only when both the rule and its cutdown box are checked.
void TFormDecisionSetup::stopRuleClicked(bool loss)
{
    QCheckBox* box = loss ? m_stopLoss : m_stopProfit;
    const bool on = box->isChecked();
    if (loss) {
        m_stopLossEdit->setEnabled(on);
        m_reverse->setEnabled(on);
        m_lossCutdown->setEnabled(on);
        m_lossAdjust->setEnabled(on && m_lossCutdown->isChecked());
    } else {
        m_stopProfitEdit->setEnabled(on);
        m_profitCutdown->setEnabled(on);
        m_profitAdjust->setEnabled(on && m_profitCutdown->isChecked());
    }
    if (!m_setup)
        return;
    (loss ? m_setup->stop_loss : m_setup->stop_profit).enabled = on ? 1 : 0;
    if (isVisible())
        recompute();
}

void TFormDecisionSetup::cutdownClicked(bool loss)
{
    QCheckBox* box = loss ? m_lossCutdown : m_profitCutdown;
    QCheckBox* rule = loss ? m_stopLoss : m_stopProfit;
    (loss ? m_lossAdjust : m_profitAdjust)->setEnabled(box->isChecked() && rule->isChecked());
    if (!m_setup)
        return;
    (loss ? m_setup->stop_loss : m_setup->stop_profit).cutdown = box->isChecked() ? 1 : 0;
    if (isVisible())
        recompute();
}

void TFormDecisionSetup::adjustChanged(bool loss)
{
    const QString text = (loss ? m_lossAdjust : m_profitAdjust)->currentText();
    if (!m_setup || text.isEmpty())
        return;
    (loss ? m_setup->stop_loss : m_setup->stop_profit).adjust = text.toDouble();
    if ((loss ? m_lossCutdown : m_profitCutdown)->isChecked())
        recompute();
}

// Rows out of range are ignored, which covers -1 from row(). Exactly one row stays checked.
// m_sampleRow is updated even when no setup is attached.
void TFormDecisionSetup::samplingClicked(int row)
{
    if (row < 0 || row >= m_sampling->count())
        return;
    for (int i = 0; i < m_sampling->count(); ++i)
        m_sampling->item(i)->setCheckState(i == row ? Qt::Checked : Qt::Unchecked);
    m_sampling->setCurrentRow(row);
    m_samplingText->setText(m_sampling->item(row)->text());
    const bool changed = row != m_sampleRow;
    m_sampleRow = row;
    if (!m_setup)
        return;
    m_setup->sample_seconds = samplingSeconds()[size_t(row)];
    if (changed)
        recompute();
}

// Valid text is stored; anything else puts back the stored value, and only wrong characters also
// show a message.
void TFormDecisionSetup::stopValueEdited(bool loss)
{
    if (!m_setup)
        return;
    QLineEdit* edit = loss ? m_stopLossEdit : m_stopProfitEdit;
    STOP_SETUP& rule = loss ? m_setup->stop_loss : m_setup->stop_profit;
    switch (checkStopValue(edit->text())) {
    case StopValueCheck::Ok:
        setStopValue(rule, edit->text());
        return;
    case StopValueCheck::WrongCharacter:
        m_prompter->inform(this, QStringLiteral("Input value between the ' 0~9 ' or ' . '"), windowTitle());
        break;
    case StopValueCheck::TooLong:
        break;
    }
    edit->setText(stopValue(rule));
}

// Restore goes back to the copy taken in OpenForStock, refills the controls and then tests
// unconditionally.
void TFormDecisionSetup::restore()
{
    if (!m_setup)
        return;
    const bool was = m_suppress;
    m_suppress = true;
    *m_setup = m_openCopy;
    ApplySetup();
    m_suppress = was;
    runTest();
}

// Posts store mode 1, which TFormClient::storeDecisionSetup saves. The caption returns after 200
// ms; the timer is tied to the button, so it is dropped if the button is gone.
void TFormDecisionSetup::save()
{
    const QString caption = m_ok->text();
    m_ok->setText(QStringLiteral("Saving..."));
    if (m_window)
        postAppMessage(m_window, msg::kDecisionStore, 1, 0);
    QTimer::singleShot(200, m_ok, [button = m_ok, caption] { button->setText(caption); });
}

// Starts the batch from the current setup, shows the Today page and leaves the first request to
// the pacing timer.
void TFormDecisionSetup::RunBatch(DecisionBatch::Kind kind)
{
    if (!m_setup)
        return;
    m_progress->setRange(0, m_batch.count());
    m_progress->setValue(0);
    m_pages->setCurrentIndex(0);
    m_batch.start(kind, *m_setup);
    clearTodayRows();
    m_runAll.start(kPacingMs);
}

// When nextRequest returns no strategy above zero nothing is posted, and the timer stays stopped.
void TFormDecisionSetup::batchTick()
{
    m_runAll.stop();
    // A closed window asks nothing more: the window has put the stored
    // setup back, and a test now would leave its engine on this strategy.
    if (!m_setup || m_closed)
        return;
    const int strategy = m_batch.nextRequest(*m_setup);
    if (strategy > 0)
        postRun(1, strategy);
}

// A result arriving while hidden during optimization clears that state and posts a fresh user test
// instead of being used.
void TFormDecisionSetup::TakeTestResult(const QByteArray& text, int mode)
{
    if (!isVisible() && m_batch.optimizing()) {
        m_batch.clearOptimizing();
        runTest();
        return;
    }
    const TestResult result = readTestResult(text);
    // A user result first flushes any pending step, then shows strategy, swing position, profit to
    // three decimals and signal count.
    if (mode == 0 || !m_batch.running()) {
        showStep();
        const QString swing = !m_ratioLabel->isHidden() && !m_ratioLabel->text().isEmpty()
            ? m_ratioLabel->text()
            : edText(QStringLiteral("不擺蕩"));
        m_userProfit->setText(
            edText(QStringLiteral("策 略:%1\r\n擺 蕩:%2\r\n獲 利:%3\r\n手 數:%4"))
                .arg(result.strategy)
                .arg(swing, QString::asprintf("%.3f", result.profit), QString::asprintf("%.0f", result.signals)));
        return;
    }
    const DecisionBatch::Step step = m_batch.take(result);
    // An ignored result starts neither the frame nor the timer, so the batch does not advance on
    // it.
    if (step == DecisionBatch::Step::Ignored)
        return;
    // The step shows on the next frame: steps that follow faster than
    // frames are not drawn one by one.
    m_stepText = edText(QStringLiteral("計算中...\r\n策略:%1")).arg(result.strategy);
    if (!m_stepFrame.isActive())
        m_stepFrame.start();
    if (step == DecisionBatch::Step::More) {
        m_runAll.start(kPacingMs);
    } else {
        showStep();
        completeBatch();
    }
}

// Progress shows the batch's finished count; with no pending text nothing changes.
void TFormDecisionSetup::showStep()
{
    m_stepFrame.stop();
    if (m_stepText.isEmpty())
        return;
    m_userProfit->setText(m_stepText);
    m_progress->setValue(m_batch.finished());
    m_stepText.clear();
}

// complete may change m_setup->strategy, so the bar is synced to it and a user test posted for it;
// the beep and focus happen only when the window is visible.
void TFormDecisionSetup::completeBatch()
{
    const bool optimized = m_batch.optimizing();
    m_batch.complete(*m_setup);
    rewriteToday();
    setStrategyQuietly(m_setup->strategy);
    if (optimized)
        m_today->viewport()->update();
    runTest();
    if (isVisible()) {
        UpdateBestProfit(kUserColumn);
        QApplication::beep();
        m_today->setFocus(Qt::OtherFocusReason);
    }
}

// The image is at least kGaugeWidth by 20, so a label not yet laid out still gets a picture; Today
// uses the wizard color, History the user-define color.
void TFormDecisionSetup::drawGauge(bool today, int rate)
{
    QLabel* image = today ? m_todayGauge : m_historyGauge;
    QLabel* label = today ? m_todayRateLabel : m_historyRateLabel;
    label->setText(edText(QStringLiteral("勝率%1%")).arg(rate, 3));
    QImage picture(image->size().expandedTo(QSize(kGaugeWidth, 20)), QImage::Format_RGB32);
    drawRateGauge(picture, rate, colorFromTColor(today ? kWizardColor : kUserDefineColor));
    image->setPixmap(QPixmap::fromImage(picture));
}

// Drops stay-on-top while a dialog with either of these two names is visible and restores it
// otherwise, hiding the window while the owner's window is minimized. Changing window flags hides
// a widget in Qt, hence show().
void TFormDecisionSetup::commonTimer()
{
    bool blocked = false;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const QString name = w->objectName();
        if (w->isVisible() && (name == QLatin1String("OKBottomDlgShowMsg") || name == QLatin1String("TPasswordDlg")))
            blocked = true;
    }
    const bool minimized = m_window && parentWidget() && parentWidget()->window()->isMinimized();
    if (minimized) {
        hide();
        return;
    }
    const bool onTop = windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    if (onTop == blocked) {
        setWindowFlag(Qt::WindowStaysOnTopHint, !blocked);
        show();
    }
}

// Clearing m_closed lets batchTick post again.
void TFormDecisionSetup::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    m_closed = false;
    m_common.start();
}

// m_closed is set before stopAfterNext, so a pending tick posts nothing. Mode 0 makes the owner
// reload the stored setup and retest it.
void TFormDecisionSetup::done(int result)
{
    m_common.stop();
    m_closed = true;
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    m_batch.stopAfterNext();
    m_ranking.close();
    if (m_window)
        postAppMessage(m_window, msg::kDecisionStore, 0, 0);
    QDialog::done(result);
}

// Only the ranking-close message is handled here; all other events go to QDialog.
bool TFormDecisionSetup::event(QEvent* e)
{
    if (e->type() == AppMessage::eventType()) {
        const auto* message = static_cast<const AppMessage*>(e);
        if (message->number() == msg::kRankingClose) {
            m_ranking.close();
            return true;
        }
    }
    return QDialog::event(e);
}

void TFormDecisionSetup::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    FormResize();
}

// Example: a font 14 pixels high gives 9 * 22 = 198 pixels for the grid rows, plus the tab bar.
QSize TFormDecisionSetup::designSize() const
{
    // The form's size, or what the controls need in this style and font:
    // the four boxes side by side, and eight rows of the grid above them.
    int width = 0;
    int boxes = 0;
    for (const QGroupBox* box : { m_userDefine, m_wizard, m_profitShow, m_historyBox }) {
        width += box->sizeHint().width();
        boxes = std::max(boxes, box->sizeHint().height());
    }
    const int grid = m_pages->tabBar()->sizeHint().height() + 9 * (fontMetrics().height() + 8);
    const int height = grid + m_progress->height() + boxes + m_ok->sizeHint().height() + 8;
    return { std::max(kDesignWidth, width), std::max(kDesignHeight, height) };
}

// Lays out by hand: Save and Return sit bottom right with 3-pixel margins, and both zoom buttons
// share one square at bottom left. Zoomed out, the pages fill everything above the buttons.
void TFormDecisionSetup::FormResize()
{
    const int w = width();
    const int h = height();
    const bool zoomedOut = !m_zoomIn->isHidden();
    const QSize button = m_ok->sizeHint();
    const int buttonTop = h - 3 - button.height();
    m_cancel->setGeometry(w - 3 - button.width(), buttonTop, button.width(), button.height());
    m_ok->setGeometry(m_cancel->x() - 3 - button.width(), buttonTop, button.width(), button.height());
    m_zoomOut->setGeometry(3, buttonTop, button.height(), button.height());
    m_zoomIn->setGeometry(3, buttonTop, button.height(), button.height());
    const QList<QWidget*> parts { m_userDefine, m_wizard, m_profitShow, m_historyBox, m_progress, m_ok, m_cancel };
    for (QWidget* part : parts)
        part->setVisible(!zoomedOut);
    if (zoomedOut) {
        m_pages->setGeometry(0, 0, w, std::max(0, buttonTop - 2));
        return;
    }
    const QList<QGroupBox*> boxes { m_userDefine, m_wizard, m_profitShow, m_historyBox };
    int boxesHeight = 0;
    int wanted = 0;
    for (QGroupBox* box : boxes) {
        boxesHeight = std::max(boxesHeight, box->sizeHint().height());
        wanted += box->sizeHint().width();
    }
    const int boxesTop = buttonTop - 2 - boxesHeight;
    // The row shares the width in proportion to what each box asks; the
    // user's box takes what is left over.
    int x = 0;
    for (QGroupBox* box : boxes) {
        // Example: width 800 and hints 300, 100, 150, 200 (750 wanted) give 320 + 50 = 370, 106,
        // 160, and the last box takes 800 - 636 = 164.
        int bw = wanted > 0 ? box->sizeHint().width() * w / wanted : 0;
        if (box == m_userDefine && wanted < w)
            bw += w - wanted;
        if (box == boxes.last())
            bw = w - x;
        box->setGeometry(x, boxesTop, bw, boxesHeight);
        x += bw;
    }
    m_progress->setGeometry(0, boxesTop - m_progress->height(), w, m_progress->height());
    m_pages->setGeometry(0, 0, w, std::max(0, m_progress->y()));
}

// Zooming out remembers the full height and keeps the pages' current height plus the button row,
// at least 120; zooming in returns to at least designSize. FormResize also runs when the size does
// not change.
void TFormDecisionSetup::zoom(bool out)
{
    if (out) {
        m_fullHeight = height();
        m_zoomOut->hide();
        m_zoomIn->show();
        resize(width(), std::max(120, m_pages->height() + m_zoomIn->height() + 6));
    } else {
        m_zoomIn->hide();
        m_zoomOut->show();
        resize(width(), std::max(m_fullHeight, designSize().height()));
    }
    FormResize();
}

} // namespace vxap
