// The transaction chart's decision rule: trade by trade, rising and falling
// checks are counted at the check interval; when one side leads by the
// strategy's threshold a position opens on that side, and a take-profit or
// stop-loss closes it (or, for a stop-loss with reverse, turns it). The
// closing rules keep new positions out of the last 20 minutes before the
// market close and close an open one 15 minutes before it.
#include "charts/C_TRANSACTION_LIST.h"

#include "foundation/EditionText.h"

#include <cmath>

namespace vxap {

namespace {

// Stock kinds the rule trades; any kind of market 0 does as well.
bool rulesApply(const STOCK_NAME& stock)
{
    // The six kinds listed are traded whatever their market; any other kind is traded only when
    // its market is 0.
    switch (stock.kind) {
    case 3:
    case 4:
    case 5:
    case 160:
    case 168:
    case 176:
        return true;
    default:
        return stock.market == 0;
    }
}

qint64 secondOfDay(qint32 time)
{
    // Adding 86400 before the second modulo keeps negative times in 0..86399: a time of -3600
    // gives -3600 % 86400 = -3600, then 82800.
    return ((qint64(time) % 86400) + 86400) % 86400;
}

} // namespace

void C_TRANSACTION_LIST::clearDecisions()
{
    // Resetting the whole state makes the next evaluate take its trade as the day's first
    // (havePrevious false), with zero counts and no position.
    m_state = DecisionState {};
    m_rows.clear();
    m_summary.clear();
}

bool C_TRANSACTION_LIST::closingRulesApply(qint32 time) const
{
    // A close time of zero or less turns off both the entry cut-off and the forced exit.
    if (m_closeTime <= 0)
        return false;
    // Night trading: the day began at 18:00 or later and so did this trade.
    return !(secondOfDay(m_state.dayFirstTime) >= kNightStart && secondOfDay(time) >= kNightStart);
}

double C_TRANSACTION_LIST::openProfit() const
{
    // The open position is marked at the last evaluated trade's price; it is 0 when flat.
    return openProfitAt(m_state.previousPrice);
}

void C_TRANSACTION_LIST::ComputeDecisions(int from)
{
    // The stop amounts are read again on every call, so a changed setup counts from this run on.
    m_takeProfitAmount = m_setup.stop_profit.amount();
    m_stopLossAmount = m_setup.stop_loss.amount();
    // A negative `from`, or one not past the last evaluated trade, cannot continue the running
    // state. So every record's signal, entry and position are cleared, even for a stock the rule
    // does not trade, and all trades are replayed with cue false, so a replay raises no cues.
    if (from < 0 || from <= m_state.lastEvaluated) {
        clearDecisions();
        for (int i = 0; i <= m_last && i < capacity(); ++i) {
            TransactionRecord& r = m_records[std::size_t(i)];
            r.setText(TransactionRecord::SignalColumn, {});
            r.entry = 0;
            r.position = TransactionRecord::Flat;
        }
        if (rulesApply(m_stock)) {
            for (int i = 0; i <= m_last && i < capacity(); ++i)
                evaluate(i, false);
        }
        setSummary();
        return;
    }
    // This path continues the running state with trade `from`, cueing each new signal.
    if (!rulesApply(m_stock))
        return;
    // Signals of new trades are cued; the summary follows them.
    for (int i = from; i <= m_last && i < capacity(); ++i)
        evaluate(i, true);
    setSummary();
}

QByteArray C_TRANSACTION_LIST::SignalSummary()
{
    // The full recompute makes the figures independent of earlier incremental calls; the total is
    // realised profit plus open profit.
    ComputeDecisions(-1);
    return format("n%d,A%+.*f,N%d", m_setup.strategy, m_decimals, m_state.realised + openProfit(), m_state.signals);
}

void C_TRANSACTION_LIST::evaluate(int index, bool cue)
{
    TransactionRecord& r = m_records[std::size_t(index)];
    // An unloaded record leaves the state untouched, so previousPrice stays that of the last
    // loaded trade.
    if (!r.loaded())
        return;
    DecisionState& s = m_state;
    const DECITION_SETUP& setup = m_setup;
    const double n = setup.strategy;
    const double k = setup.swing_ratio;
    const double price = r.price;
    // The day's first trade keeps its change against the reference price.
    const bool first = !s.havePrevious;
    // The first trade compares with its own price, so its change is 0 and it counts as no tick;
    // dayFirstTime feeds the night-trading test.
    if (first) {
        s.previousPrice = price;
        s.dayFirstTime = r.time;
    }

    if (!s.checkSet) {
        s.checkPrice = s.previousPrice;
        s.checkSet = true;
    }

    // Tick moves against the previous trade.
    const double change = round(price - s.previousPrice);
    const int move = change > 0 ? 1 : change < 0 ? -1 : 0;
    if (move > 0) {
        ++s.upTicks;
        s.upSum += change;
        // The first move in a direction sets the average; each later one halves the sum with it:
        // moves of 2 then 4 give 2, then 3.
        s.upAverage = s.upAverage == 0 ? change : (s.upAverage + change) / 2;
    } else if (move < 0) {
        ++s.downTicks;
        s.downSum -= change;
        s.downAverage = s.downAverage == 0 ? -change : (s.downAverage - change) / 2;
    }

    // New extremes: with the swing filter a turn that comes without a move
    // towards it weakens the side it breaks away from.
    const bool firstExtreme = !s.extremesSet;
    s.extremesSet = true;
    // The swing filter acts only when the new high did not come from an up tick and the position
    // is not short. With k 0.5, upChecks 4 becomes 2 and downChecks 2 becomes 1.5.
    if (firstExtreme || price > s.high) {
        s.high = price;
        if (setup.swing_on && s.lastMove != 1 && s.position != TransactionRecord::Short) {
            s.upChecks *= k;
            s.downChecks *= (1 + k) / 2;
        }
    }
    if (firstExtreme || price < s.low) {
        s.low = price;
        if (setup.swing_on && s.lastMove != -1 && s.position != TransactionRecord::Long) {
            s.downChecks *= k;
            s.upChecks *= (1 + k) / 2;
        }
    }
    // The counts are held at zero or above whatever the swing ratio.
    s.upChecks = qMax(0.0, s.upChecks);
    s.downChecks = qMax(0.0, s.downChecks);
    // The day's first trade keeps its recorded change. Later trades rewrite the change text only
    // when the value differs.
    if (!first && change != r.change) {
        r.change = change;
        r.setText(TransactionRecord::ChangeColumn, format("%.*f", m_decimals, std::abs(change)));
    }

    // The record first takes the position as it stood before this trade; a signal below overwrites
    // it.
    r.entry = s.entry;
    r.position = s.position;

    // The check at the interval.
    if (qint64(r.time) - s.checkTime >= setup.sample_seconds) {
        const double difference = round(price - s.checkPrice);
        if (difference != 0) {
            if (difference > 0)
                s.upChecks += 1;
            else
                s.downChecks += 1;
            s.upTicks = s.downTicks = 0;
            s.upSum = s.downSum = 0;
        }
        s.checkTime = r.time;
        s.checkPrice = price;
    }

    const double profit = openProfitAt(price);
    const STOP_SETUP& takeProfit = setup.stop_profit;
    const STOP_SETUP& stopLoss = setup.stop_loss;
    Hit hit = Hit::None;
    // Take-profit is tested first and wins when both would fire. When flat, the profit is 0, so
    // neither fires.
    if (takeProfit.enabled && m_takeProfitAmount > 0 && profit > 0 && profit >= m_takeProfitAmount)
        hit = Hit::TakeProfit;
    else if (stopLoss.enabled && m_stopLossAmount > 0 && -profit >= m_stopLossAmount)
        hit = Hit::StopLoss;

    // +1 goes long, -1 goes short.
    int direction = 0;
    if (hit != Hit::None) {
        // A hit trades against the open position: a short is bought back (+1) and a long is sold
        // (-1).
        direction = s.position == TransactionRecord::Short ? 1 : s.position == TransactionRecord::Long ? -1 : 0;
    } else {
        const double lead = s.upChecks - s.downChecks;
        const bool entryAllowed
            = !closingRulesApply(r.time) || secondOfDay(r.time) < qint64(m_closeTime) - kNoEntryBeforeClose;
        // The lead is truncated before it is compared with the strategy: with n 3, a lead of 3.2
        // opens long but 2.9 does not. No entry is made on the side already held.
        if (std::trunc(std::abs(lead)) >= n && entryAllowed) {
            if (lead > 0 && s.position != TransactionRecord::Long)
                direction = 1;
            else if (lead < 0 && s.position != TransactionRecord::Short)
                direction = -1;
        }
    }

    if (direction != 0) {
        // A take-profit, or a stop-loss without reverse, only closes and goes flat. Otherwise any
        // opposite position is closed and a new one opened, so one record can get two signals: its
        // signal column keeps the later one, and m_rows keeps both.
        const bool onlyClose = hit == Hit::TakeProfit || (hit == Hit::StopLoss && !stopLoss.reverse);
        const qint32 closing = direction > 0 ? TransactionRecord::Short : TransactionRecord::Long;
        QByteArray text;
        if (s.position == closing) {
            const double result = direction > 0 ? round(s.entry - price) : round(price - s.entry);
            // The close text carries the rounded result, which is added to the realised profit.
            text = (direction > 0 ? m_words.shortClose : m_words.longClose) + format("%+.*f", m_decimals, result);
            s.realised += result;
        }
        if (onlyClose) {
            text += format(" %.*f", m_decimals, price);
            s.entry = 0;
            s.position = TransactionRecord::Flat;
            signal(r, index, text, cue);
        } else {
            if (!text.isEmpty())
                signal(r, index, text, cue);
            text = (direction > 0 ? m_words.longOpen : m_words.shortOpen) + format("%.*f", m_decimals, price);
            s.entry = price;
            s.position = direction > 0 ? TransactionRecord::Long : TransactionRecord::Short;
            signal(r, index, text, cue);
        }
        // Adaptive stops restart the counts short of the threshold on the
        // closed side; a plain close keeps them.
        const STOP_SETUP* adaptive = nullptr;
        if (hit == Hit::TakeProfit && takeProfit.cutdown)
            adaptive = &takeProfit;
        else if (hit == Hit::StopLoss && stopLoss.cutdown)
            adaptive = &stopLoss;
        // An adaptive stop sets the closed side's count to n times adjust and the other side's to
        // n. With n 4, adjust 0.5 and a long closed, upChecks becomes 2 and downChecks 4.
        if (adaptive) {
            const double reduced = n * adaptive->adjust;
            s.upChecks = closing == TransactionRecord::Long ? reduced : n;
            s.downChecks = closing == TransactionRecord::Short ? reduced : n;
        } else if (!onlyClose) {
            // After an opening, the counts and averages restart, so the next entry needs a fresh
            // lead of n.
            s.upChecks = s.downChecks = 0;
            s.upAverage = s.downAverage = 0;
        }
        r.entry = s.entry;
        r.position = s.position;
    }

    // The closing-time exit, once a day.
    if (!s.closingExitDone && closingRulesApply(r.time)
        && secondOfDay(r.time) >= qint64(m_closeTime) - kExitBeforeClose) {
        s.closingExitDone = true;
        if (s.position != TransactionRecord::Flat) {
            const bool wasLong = s.position == TransactionRecord::Long;
            const double result = wasLong ? round(price - s.entry) : round(s.entry - price);
            s.realised += result;
            s.entry = 0;
            s.position = TransactionRecord::Flat;
            r.entry = 0;
            r.position = TransactionRecord::Flat;
            signal(r, index,
                m_words.forcedExit + format("%.*f", m_decimals, price)
                    + (wasLong ? m_words.forcedLongClose : m_words.forcedShortClose)
                    + format("%+.*f)", m_decimals, result),
                cue);
        }
    }

    // This trade is stored last, so the next trade's change and swing test compare against it.
    s.lastMove = move;
    s.previousPrice = price;
    s.havePrevious = true;
    s.lastEvaluated = index;
}

double C_TRANSACTION_LIST::openProfitAt(double price) const
{
    switch (m_state.position) {
    case TransactionRecord::Long:
        return round(price - m_state.entry);
    case TransactionRecord::Short:
        return round(m_state.entry - price);
    default:
        // Flat, or any other position value, has no open profit.
        return 0;
    }
}

void C_TRANSACTION_LIST::signal(TransactionRecord& r, int index, const QByteArray& bytes, bool cue)
{
    r.setText(TransactionRecord::SignalColumn, bytes);
    // Each signal also adds a row of the trade's time text and the signal, and counts towards the
    // signal total. A cue is queued only when the caller asks for cues and the setup's cue_trade
    // is on.
    m_rows.push_back({ index, r.text(TransactionRecord::TimeColumn) + ' ' + bytes });
    ++m_state.signals;
    if (cue && m_setup.cue_trade)
        m_cues.append(m_words.cue + m_stock.nameText() + bytes);
}

QList<QByteArray> C_TRANSACTION_LIST::takeCues()
{
    QList<QByteArray> cues;
    // The swap hands over the pending cues and leaves m_cues empty, so each cue is taken once.
    cues.swap(m_cues);
    return cues;
}

void C_TRANSACTION_LIST::setSummary()
{
    const double open = openProfit();
    // There are three texts: the total with the signal count, the open profit alone, and the
    // strategy line, whose swing ratio shows times ten with no decimals (0.7 shows as 7).
    m_summary = {
        wire(QStringLiteral("高頻績效:")) + format("%+.*f(%d)", m_decimals, m_state.realised + open, m_state.signals),
        wire(QStringLiteral("近績效:")) + format("%+.*f", m_decimals, open),
        wire(m_setup.swing_on ? QString::asprintf("策略:%2d 擺蕩:%.0f", m_setup.strategy, m_setup.swing_ratio * 10)
                              : QString::asprintf("策略:%2d 不擺蕩", m_setup.strategy)),
    };
}

} // namespace vxap
