#pragma once
// TFormDecisionSetup: the decision setup window of one analysis window. It
// edits the window's live decision setup in place, asks the window to test
// a strategy on the day's trades (kDecisionRun, answered by
// TakeTestResult), ranks every strategy of the day (one test at a time,
// paced by a timer) and shows the rankings. It computes no profit itself.

#include "analysis/core/DecisionBatch.h"
#include "analysis/core/RankingProtocol.h"
#include "analysis/core/RankingSession.h"
#include "feed/core/STOCK_NAME.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTabWidget;
class QTableWidget;
class QToolButton;

namespace vxap {

class AnalysisHost;
class UserPrompter;
class DecisionGridDelegate;

class TFormDecisionSetup : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDesignWidth = 902;
    static constexpr int kDesignHeight = 366;
    // The next batch test is asked for as soon as the window's event queue
    // is empty: a ranking costs its decision passes, not a wait per strategy.
    static constexpr int kPacingMs = 0;
    // A batch step's label and progress are drawn at most this often.
    static constexpr int kStepFrameMs = 16;

    // `window` receives the test and store messages; `host` (may be null)
    // shows the alerts.
    TFormDecisionSetup(AnalysisHost* host, QObject* window, QWidget* parent = nullptr);
    ~TFormDecisionSetup() override;

    void SetMinStrategy(int n);
    // Binds the controls to the window's live setup (it outlives the
    // dialog) and runs a first test.
    void OpenForStock(DECITION_SETUP* setup, const STOCK_NAME& stock);
    // The live setup into the controls.
    void ApplySetup();
    void ApplyFont(const QString& family);
    // The window's answer to a test: mode 0 a single test, 1 a batch step.
    void TakeTestResult(const QByteArray& text, int mode);

    // The wait between a batch answer and the next request.
    void setPrompter(UserPrompter* prompter) { m_prompter = prompter; }
    const DecisionBatch& batch() const { return m_batch; }
    int strategyCount() const { return m_batch.count(); }
    // The hot title cell's column, -1 when none.
    int hotColumn() const { return m_hotColumn; }
    // The best cells behind ButtonBestProfit1..5.
    const BestProfit& best() const { return m_best; }

    // Runs a batch as its button does.
    void RunBatch(DecisionBatch::Kind kind);
    // The history ranking's grid as data, and its connection.
    const RankingHistoryTable& historyTable() const { return m_historyTable; }
    const RankingSession& rankingSession() const { return m_ranking; }

protected:
    bool event(QEvent* e) override;
    void done(int result) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    friend class DecisionGridDelegate;
    void buildControls();
    QWidget* buildToday();
    QWidget* buildHistory();
    QGroupBox* buildUserDefine();
    QWidget* buildTune();
    QGroupBox* buildWizard();
    QGroupBox* buildProfitShow();
    QGroupBox* buildHistoryBox();
    void FormResize();
    QSize designSize() const;
    void zoom(bool out);

    void postRun(int mode, int strategy);
    void runTest();
    void recompute();
    bool recomputeAllowed() const { return !m_suppress; }
    void strategyChanged(int value);
    void ratioChanged(int position);
    void swingClicked();
    void stopRuleClicked(bool loss);
    void cutdownClicked(bool loss);
    void adjustChanged(bool loss);
    void samplingClicked(int row);
    void stopValueEdited(bool loss);
    void restore();
    void save();
    void batchTick();
    void showStep();
    void completeBatch();
    void clearTodayRows();
    void rewriteToday();
    void UpdateBestProfit(int column);
    void bestButton(int tag);
    void titleClicked(int column);
    void handBack(int row, int column);
    void setHot(int column);
    void drawGauge(bool today, int rate);
    void commonTimer();
    void setStrategyQuietly(int strategy);
    // The history ranking: "開始計算 Start", the replies, the grid's
    // hand-back, and the alert dialog for what the user must read.
    void ButtonHisSearchClick();
    RankingRequest historyRequest(QDate start, QDate end) const;
    void TakeRankingReply(const QByteArray& text);
    void showHistoryTable();
    void historyHandBack();
    void showMessage(const QString& text);

    // Texts under the interface switch and under the edition switch.
    static QString uiText(const QString& traditional);
    static QString edText(const QString& traditional);

    AnalysisHost* m_host = nullptr; // none in a window of its own
    QPointer<QObject> m_window;
    UserPrompter* m_prompter = nullptr;
    DECITION_SETUP* m_setup = nullptr;
    DECITION_SETUP m_openCopy = DECITION_SETUP::defaults();
    STOCK_NAME m_stock {};
    DecisionBatch m_batch;
    BestProfit m_best;
    int m_todayRate = 0;
    int m_historyRate = 0;
    bool m_suppress = false;
    bool m_closed = false; // closed by the user since last shown
    int m_hotColumn = -1;
    int m_fullHeight = kDesignHeight;
    int m_lastRatio = 1;
    int m_lastStrategy = 0;
    int m_sampleRow = 0;

    QTabWidget* m_pages = nullptr;
    QTableWidget* m_today = nullptr;
    QTableWidget* m_history = nullptr;
    DecisionGridDelegate* m_delegate = nullptr;
    QLabel* m_historyRateLabel = nullptr;
    QLabel* m_historyGauge = nullptr;
    QWidget* m_historyGaugePanel = nullptr;
    QProgressBar* m_progress = nullptr;
    QGroupBox* m_userDefine = nullptr;
    QCheckBox* m_stopProfit = nullptr;
    QLineEdit* m_stopProfitEdit = nullptr;
    QCheckBox* m_stopLoss = nullptr;
    QLineEdit* m_stopLossEdit = nullptr;
    QCheckBox* m_reverse = nullptr;
    QCheckBox* m_profitCutdown = nullptr;
    QComboBox* m_profitAdjust = nullptr;
    QCheckBox* m_lossCutdown = nullptr;
    QComboBox* m_lossAdjust = nullptr;
    QWidget* m_tune = nullptr;
    QCheckBox* m_cueTrade = nullptr;
    QScrollBar* m_strategyBar = nullptr;
    QLabel* m_strategyLabel = nullptr;
    QCheckBox* m_swing = nullptr;
    QScrollBar* m_ratioBar = nullptr;
    QLabel* m_ratioLabel = nullptr;
    QLabel* m_userProfit = nullptr;
    QListWidget* m_sampling = nullptr;
    QLabel* m_samplingText = nullptr;
    QPushButton* m_runTest = nullptr;
    QPushButton* m_restore = nullptr;
    QGroupBox* m_wizard = nullptr;
    QGroupBox* m_profitShow = nullptr;
    QLabel* m_bestSum = nullptr;
    QLabel* m_todayRateLabel = nullptr;
    QLabel* m_todayGauge = nullptr;
    QGroupBox* m_historyBox = nullptr;
    QRadioButton* m_week = nullptr;
    QRadioButton* m_month = nullptr;
    QRadioButton* m_define = nullptr;
    QCheckBox* m_onePolicy = nullptr;
    QDateEdit* m_startDate = nullptr;
    QDateEdit* m_endDate = nullptr;
    QPushButton* m_hisSearch = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QToolButton* m_zoomOut = nullptr;
    QToolButton* m_zoomIn = nullptr;
    RankingSession m_ranking;
    RankingHistoryTable m_historyTable;
    QTimer m_runAll; // TimerRunTestAll
    QTimer m_common; // TimerCommon
    QTimer m_stepFrame;
    QString m_stepText; // a batch step not shown yet
};

} // namespace vxap
