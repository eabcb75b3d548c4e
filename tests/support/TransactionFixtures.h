#pragma once
// Trade series for the transaction chart's tests: a stock, prices in units
// with a quote around them, and the payloads the simulated service sends.

#include "charts/C_TRANSACTION_LIST.h"
#include "foundation/EditionText.h"
#include "sim/SimTransactions.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

namespace vxap::test {

inline STOCK_NAME transactionStock(quint16 kind = 3, quint8 market = 1, const char* subCode = "2330")
{
    STOCK_NAME r = emptyStockName();
    STOCK_NAME::setText(r.code, STOCK_NAME::kSubCodeOffset, subCode);
    STOCK_NAME::setText(r.subCode(), STOCK_NAME::kSubCodeSize, subCode);
    STOCK_NAME::setText(r.name, STOCK_NAME::kNameSize, "NAME");
    r.kind = kind;
    r.market = market;
    r.decimals = 2;
    r.scale = 100;
    return r;
}

// Seconds of a trading day at hh:mm:ss, wall clock.
inline qint64 dayTime(int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2026, 12, 14), QTime(hour, minute, second), Qt::UTC).toSecsSinceEpoch();
}

// Trades at the given prices in units, `step` seconds apart, each with a
// bid five units below and an ask five above and a volume of 1.
inline QList<sim::SimTrade> tradesAt(const QList<qint64>& prices, qint64 start, qint64 step = 10)
{
    QList<sim::SimTrade> trades;
    for (qsizetype i = 0; i < prices.size(); ++i)
        trades.append({ start + step * i, prices[i], prices[i] - 5, prices[i] + 5, 1, true });
    return trades;
}

inline sim::SimTransactionHeader transactionHeader(const STOCK_NAME& stock, qint64 baseTime, int first = 0)
{
    sim::SimTransactionHeader h;
    h.kind = stock.kind;
    h.subCode = stock.subCodeText();
    h.decimals = 2;
    h.reference = 10000;
    h.first = first;
    h.baseTime = baseTime;
    h.baseCumulative = 0;
    return h;
}

inline bool loadPayload(C_TRANSACTION_LIST& chart, const QByteArray& payload, const STOCK_NAME& stock)
{
    return chart.LoadTransactions(payload.constData(), int(payload.size()), stock);
}

// The decision list as "index:signal" with the signal decoded, the time
// text and its blank taken off.
inline QStringList decisionTexts(const C_TRANSACTION_LIST& chart, bool simplified = false)
{
    QStringList rows;
    for (const C_TRANSACTION_LIST::DecisionRow& row : chart.decisionRows())
        rows << QString::number(row.index) + ':' + fromCodePage(row.text.mid(9), simplified);
    return rows;
}

} // namespace vxap::test
