#pragma once
// The transaction (lightning) chart's engine: every trade of the day for
// one stock, loaded from payload code 14, the requests for older trades the
// chart asks for by itself, and the decision rule that turns the trades
// into long and short signals with a running profit. This part holds the
// data; the drawing and the lists build on it.

#include "charts/DECITION_SETUP.h"
#include "charts/TransactionRecord.h"
#include "feed/core/STOCK_NAME.h"

#include <QByteArray>
#include <QList>

#include <span>
#include <vector>

namespace vxap {

class C_TRANSACTION_LIST {
public:
    // The first byte of payload code 14.
    enum LoadKind { FullLoad = 1, LiveTrades = 2, OlderTrades = 3 };

    // Far beyond a trading day's trades, low enough that a damaged header
    // cannot make the chart claim gigabytes.
    static constexpr int kMaxTrades = 250'000;
    static constexpr int kMaxDecimals = 8;
    // Trades asked for by one older-trade request.
    static constexpr int kFillCount = 100;
    // No new position this close to the market close, a forced exit from
    // this close on (seconds).
    static constexpr int kNoEntryBeforeClose = 1200;
    static constexpr int kExitBeforeClose = 900;
    // Trades of the day's first trade and of the trade itself from this
    // time of day on are night trading, exempt from the closing rules.
    static constexpr int kNightStart = 18 * 3600;

    // One row of the decision list: the trade's time, a blank and the
    // signal text; clicking it selects the trade.
    struct DecisionRow {
        int index = 0;
        QByteArray text;
    };

    explicit C_TRANSACTION_LIST(bool simplifiedEdition = true);

    // Payload code 14: the first byte is the load kind, the rest the header
    // and the trades. False when the payload was ignored (another stock, a
    // missing or damaged header, an unknown kind).
    bool LoadTransactions(const char* payload, int length, const STOCK_NAME& currentStock);
    // Forgets trades and stock, empties both lists and the decisions.
    void reset();

    bool simplifiedEdition() const { return m_simplified; }
    const STOCK_NAME& stock() const { return m_stock; }
    int decimals() const { return m_decimals; }
    double divisor() const { return m_divisor; }
    double referencePrice() const { return m_reference; }
    double limitUp() const { return m_limitUp; }
    double limitDown() const { return m_limitDown; }
    // Seconds of the day; 0 when the service named none.
    qint32 closeTime() const { return m_closeTime; }
    // The record array: trades by their index in the day, time 0 where a
    // trade is not loaded yet.
    std::span<const TransactionRecord> records() const { return m_records; }
    int capacity() const { return int(m_records.size()); }
    // The last loaded trade, -1 when none.
    int lastIndex() const { return m_last; }

    // Set when the window has asked for the latest trades, cleared by the
    // full load that answers.
    bool waiting() const { return m_waiting; }
    void setWaiting(bool on) { m_waiting = on; }
    // The trade list's visible rows: live trades grow the array by a page.
    void setVisibleRows(int rows) { m_visibleRows = qMax(1, rows); }

    // The request texts ("1;kind;sub-code;start;count;") for the trades
    // around `index` when the trade list shows it before it is loaded: the
    // hundred from it and the hundred before it (fewer at the start of the
    // day). Empty when the trade is loaded, out of range, or a request is
    // still unanswered; otherwise the request counts as pending until
    // older trades arrive.
    QList<QByteArray> olderTradeRequests(int index);
    bool fillPending() const { return m_fillPending; }
    // The request text for `count` trades from `start` (-1: the latest);
    // empty for a stock without a code, which is never asked for.
    static QByteArray requestText(const STOCK_NAME& stock, int start, int count);

    void setDecisionSetup(const DECITION_SETUP& setup) { m_setup = setup; }
    const DECITION_SETUP& decisionSetup() const { return m_setup; }
    // The decision rule over all trades for -1 or for a trade it has
    // already passed; otherwise it runs on from trade `from`.
    void ComputeDecisions(int from);
    // Recomputes all decisions and returns "n<N>,A<total profit>,N<signals>".
    QByteArray SignalSummary();
    const std::vector<DecisionRow>& decisionRows() const { return m_rows; }
    // The decision list's fixed rows after a full run: total profit with the
    // number of signals, the open profit, the strategy.
    QList<QByteArray> summaryLines() const { return m_summary; }
    double realisedProfit() const { return m_state.realised; }
    double openProfit() const;
    int signalCount() const { return m_state.signals; }
    // Signal texts for the alert dialog ("自動下單，" with the stock name),
    // made while live trades run the rule with trade cues on; taken once.
    QList<QByteArray> takeCues();

private:
    struct Header {
        int kind = 0;
        QByteArray subCode;
        int decimals = 0;
        qint64 reference = 0;
        int first = 0;
        int count = 0;
        qint64 baseTime = 0;
        double baseCumulative = 0;
        qint32 closeTime = 0;
    };
    struct DecisionState {
        double upChecks = 0;
        double downChecks = 0;
        qint64 checkTime = 0;
        double checkPrice = 0;
        bool checkSet = false;
        double high = 0;
        double low = 0;
        bool extremesSet = false;
        int upTicks = 0;
        int downTicks = 0;
        double upSum = 0;
        double downSum = 0;
        double upAverage = 0;
        double downAverage = 0;
        int lastMove = 0; // sign of the previous trade's change
        double previousPrice = 0;
        bool havePrevious = false;
        double entry = 0;
        qint32 position = TransactionRecord::Flat;
        qint32 dayFirstTime = 0;
        double realised = 0;
        int signals = 0;
        bool closingExitDone = false;
        int lastEvaluated = -1;
    };
    enum class Hit { None, TakeProfit, StopLoss };

    bool growTo(int size, bool exact);
    void loadTrades(const Header& header, QByteArrayView trades, int kind);
    void formatTexts(TransactionRecord& r) const;
    void evaluate(int index, bool cue);
    void signal(TransactionRecord& r, int index, const QByteArray& text, bool cue);
    bool closingRulesApply(qint32 time) const;
    double openProfitAt(double price) const;
    void clearDecisions();
    void setSummary();
    QByteArray wire(const QString& text) const;
    double round(double value) const;
    // printf into bytes; numbers are cut at 400 bytes, far past any price.
    static QByteArray format(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // The words of the signal texts in the edition's code page.
    struct Words {
        QByteArray longOpen;
        QByteArray shortOpen;
        QByteArray longClose;
        QByteArray shortClose;
        QByteArray forcedExit;
        QByteArray forcedLongClose;
        QByteArray forcedShortClose;
        QByteArray cue;
    };

    bool m_simplified;
    Words m_words;
    STOCK_NAME m_stock = emptyStockName();
    int m_decimals = 0;
    double m_divisor = 1;
    double m_reference = 0;
    double m_limitUp = 0;
    double m_limitDown = 0;
    qint32 m_closeTime = 0;
    std::vector<TransactionRecord> m_records;
    int m_last = -1;
    int m_visibleRows = 1;
    bool m_waiting = false;
    bool m_fillPending = false;
    DECITION_SETUP m_setup = DECITION_SETUP::defaults();
    DecisionState m_state;
    // The stop amounts of the setup, read once per run.
    double m_takeProfitAmount = 0;
    double m_stopLossAmount = 0;
    std::vector<DecisionRow> m_rows;
    QList<QByteArray> m_summary;
    QList<QByteArray> m_cues;
};

} // namespace vxap
