#pragma once
// The simulated service's stock list: a deterministic synthetic market of
// every kind the client knows (the Simplified edition's Shanghai, Shenzhen,
// index, futures, spot and foreign kinds; the Traditional edition's listed,
// over-the-counter, index and MSCI markets besides index, futures, spot and
// foreign ones), plus a few records of kinds the paged format leaves out.
//
// It writes the stock table in the three formats the service has (the
// single message, type 3; pages of type 237 and 238), the per-stock state
// tokens (type 254) and the account configuration naming the industry
// groups the records refer to (type 253, sub-code 4). Everything is encoded
// here, on the server's side, independent of how the client reads it.

#include "sim/SimEdition.h"

#include <QByteArray>
#include <QList>

namespace vxap::sim {

enum class SimStockFormat {
    None, // no stock table after login
    Single, // one type 3 message
    Paged237, // pages of type 237 (kind, market, group, decimals, sub-code, name)
    Paged238, // pages of type 238 (code, name, kind, market, decimals)
};

struct SimStock {
    quint16 kind = 0;
    quint8 market = 0;
    quint8 group = 0; // 1-based entry of the second group table, 0 = none
    quint8 decimals = 0;
    quint8 state = 0; // 0..9, sent by the state tokens
    QByteArray subCode; // ASCII, the code within its kind
    QByteArray name; // in the edition's code page
};

// One entry of a group table: a code and a display name (code page).
struct SimGroup {
    QByteArray code;
    QByteArray name;
};

class SimStockTable {
public:
    static constexpr int kDefaultCount = 200;
    static constexpr int kMaxCount = 100000;

    // count records (1..kMaxCount), the same for the same arguments.
    explicit SimStockTable(SimEdition edition, int count = kDefaultCount, quint32 seed = 1);

    SimEdition edition() const { return m_edition; }
    const QList<SimStock>& stocks() const { return m_stocks; }
    const QList<SimGroup>& firstGroups() const { return m_firstGroups; }
    const QList<SimGroup>& secondGroups() const { return m_secondGroups; }

    // Whether the paged format with fields (237) carries this kind.
    static bool pagedKind(int kind);
    // The code the client keeps for a stock: in the Simplified edition the
    // kind's letter (plus the market) before the sub-code.
    QByteArray code(const SimStock& stock) const;

    // Type 3: "code,name,kind,market,decimals." for every stock.
    QByteArray singlePayload() const;
    // Types 237 / 238: "total,pages,index," and pageSize records each.
    QList<QByteArray> pagedPayloads(SimStockFormat format, int pageSize) const;
    // The message type of a format (0 for None).
    static quint8 messageType(SimStockFormat format);
    // Type 254: "<state digit><code>;" for every stock, in messages of at
    // most maxBytes (a large market does not fit one frame).
    static constexpr int kStatesMessageBytes = 40000;
    QList<QByteArray> statesPayloads(int maxBytes = kStatesMessageBytes) const;
    // Type 253 sub-code 4: "4;" first list ':' second list.
    QByteArray groupConfiguration() const;
    // Codes of ordinary stocks for the user's stock pages.
    QList<QByteArray> sampleCodes(int count) const;

private:
    QByteArray fieldRecord(const SimStock& stock) const;
    QByteArray textRecord(const SimStock& stock) const;

    SimEdition m_edition;
    QList<SimStock> m_stocks;
    QList<SimGroup> m_firstGroups;
    QList<SimGroup> m_secondGroups;
};

} // namespace vxap::sim
