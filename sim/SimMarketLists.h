#pragma once
// The market lists of the simulated service, made from its market: energy
// rankings (types 4 and 7), the reference buy and sell lists (8), gain
// rankings (10, 11), pick lists (15), the strong/weak and reference lists
// (22), lists titled by the server (26), screening results (27) and the
// categorised lists (30). All are ASCII records separated by ';' with
// fields separated by ',', names in the edition's code page.
//
// The lists rank the ordinary stocks of the table by how their quotes moved
// today, so they change as the market steps.

#include "sim/SimStockTable.h"

#include <QByteArray>
#include <QList>

namespace vxap::sim {

class SimMarket;

// Records joined as the lists send them: fields by ',', records closed by ';'.
QByteArray listRecords(const QList<QList<QByteArray>>& records);

class SimMarketLists {
public:
    static constexpr int kEnergyRows = 30; // each side
    static constexpr int kGainRows = 100;
    static constexpr int kPickRows = 12; // each side
    static constexpr int kSectionRows = 8; // each section of type 22
    static constexpr int kCategoryRows = 40;

    SimMarketLists(const SimStockTable& table, SimMarket& market);

    // Types 4 and 7: a header record, then the 30 strongest and the 30
    // weakest stocks: code, name, last price, energy (negative for the
    // weak side: the client's sign column), change in percent.
    QByteArray energyRanking(bool realTime) const;
    // Type 8: side (1 buy, -1 sell), code, name, open, high, low, last in
    // hundredths.
    QByteArray buySellLists() const;
    // Types 10 and 11: code, name, gain amount, gain rate; by amount or rate.
    QByteArray gainRanking(bool byRate) const;
    // Type 15: a header ("REAL" and the time for the real-time list), then
    // code and label records; labels of the sell side begin with '-'.
    QByteArray pickList(bool realTime) const;
    // Type 22: ':' then sections 1 to 11.
    QByteArray strongWeakLists() const;
    // Type 26: "n,title,column titles;" then code and values.
    QByteArray userConditionList(int number) const;
    // Type 27: the codes of the stocks with a state.
    QByteArray screeningResults() const;
    // Type 30: "a,m,sign," then the kind byte and sub-code of each stock.
    QByteArray categorisedList(int number, int mark, bool plus) const;

private:
    struct Mover {
        const SimStock* stock;
        QByteArray code;
        double change; // fraction of the previous close
        double last;
        double open, high, low;
        qint64 volume;
        int decimals;
    };
    // The ordinary stocks, strongest first.
    QList<Mover> movers() const;
    QByteArray text(const char16_t* traditional, const char16_t* simplified) const;

    const SimStockTable& m_table;
    SimMarket& m_market;
};

} // namespace vxap::sim
