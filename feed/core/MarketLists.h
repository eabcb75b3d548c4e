#pragma once
// The market-wide lists the main window keeps: eleven list dialogs (energy
// rankings, pick lists, strong/weak and reference lists, the list titled by
// the server), five buy/sell information dialogs (reference buy and sell
// lists, gain rankings, screening results), the stock records of the current
// buy and sell lists and the twenty categorised lists. Each handler parses
// one message type's ASCII payload (records separated by ';', fields by ',')
// into these models; the dialogs only show them.
//
// Payloads are read up to their length or their first zero byte. Codes the
// stock table does not know are skipped where the lists take stocks.

#include "feed/core/CategorisedStockLists.h"
#include "feed/core/MarketListModel.h"
#include "feed/core/StockInfoListModel.h"

#include <QByteArrayView>
#include <QString>

#include <array>
#include <vector>

namespace vxap {

class DataFiles;
class StockNameTable;

class MarketLists {
public:
    // The list dialogs by index.
    enum ListDialog {
        kEnergyDay = 0,
        kEnergyReal = 1,
        kPickEnd = 2,
        kPickReal = 3,
        kPickBuySell = 4,
        kBottomTop = 5,
        kOversoldOverbought = 6,
        kEnergyRatio3Days = 7,
        kEnergyRatio6Days = 8,
        kLastingLongShort = 9,
        kServerTitled = 10,
        kListDialogCount = 11,
    };
    // The buy/sell information dialogs by index.
    enum InfoDialog {
        kBuyList = 0,
        kSellList = 1,
        kGainMoney = 2,
        kGainPercent = 3,
        kScreening = 4,
        kInfoDialogCount = 5,
    };
    static constexpr int kEnergySignColumn = 3;
    static constexpr int kGainColumns = 4;
    static constexpr int kLastStrongWeakSection = 11;
    static constexpr int kUserConditionFiles = 20;

    MarketLists(bool simplifiedEdition, bool nonTraditionalLocale);

    // Types 4 (day) and 7 (real-time); returns the dialog filled.
    int applyEnergyRanking(quint8 type, const char* payload, int length);
    // Type 8: the reference buy and sell lists.
    void applyBuySellLists(const char* payload, int length, const StockNameTable& table);
    // Types 10 (by amount) and 11 (by rate); returns the information dialog filled.
    int applyGainRanking(quint8 type, const char* payload, int length, const StockNameTable& table);
    // Type 15; returns the dialog filled (real-time when the payload holds "REAL").
    int applyPickList(const char* payload, int length, const StockNameTable& table);
    // Type 22: the strong/weak and reference lists, dialogs 4 to 9.
    void applyStrongWeakLists(const char* payload, int length, const StockNameTable& table);
    // Type 26: the list numbered by the payload's first field, into dialog
    // 10; returns that number, or -1 for a payload without a header.
    int applyUserConditionList(const char* payload, int length, const StockNameTable& table);
    // Type 27: the screening results; returns their count.
    int applyScreeningResults(const char* payload, int length, const StockNameTable& table);
    // Type 30; returns the list replaced or -1.
    int applyCategorisedList(const char* payload, int length, const StockNameTable& table)
    {
        return m_categorised.apply(payload, length, table);
    }

    // The gain ranking menu items: information dialog 2 (amount) or 3
    // (rate) gets its four column titles and caption; emptied unless
    // offline (then it keeps the replayed list).
    void prepareGainList(bool byRate, bool offline, int tableCount);
    // The energy and pick list menu items: the dialog's column count and,
    // where its payload names none, its column headers in the edition's
    // language. The list titled by the server keeps the payload's.
    void prepareListDialog(int dialog);
    // MenuSerchStock: the screening results' three column titles.
    void prepareScreeningList();

    // The file a payload of this type is saved as (edition's name), or an
    // empty name for types that are not saved.
    static QString savedFileName(quint8 type, QByteArrayView payload);
    // Offline: every saved list read back through its handler, in the
    // replay order; missing files leave their lists as they are.
    void replay(const DataFiles& files, const StockNameTable& table);

    const MarketListModel& listDialog(int index) const { return m_lists.at(std::size_t(index)); }
    const StockInfoListModel& infoDialog(int index) const { return m_info.at(std::size_t(index)); }
    // The row the user selected in an information dialog.
    void setInfoSelection(int index, int row) { m_info.at(std::size_t(index)).setSelectedRow(row); }
    // Stock table records of the current reference buy and sell lists.
    const std::vector<STOCK_NAME>& buyRecords() const { return m_buyRecords; }
    const std::vector<STOCK_NAME>& sellRecords() const { return m_sellRecords; }
    const CategorisedStockLists& categorised() const { return m_categorised; }

    // The screening result's texts: the state text of a stock state, and the
    // question (with rows) or the notice (without) shown online.
    QByteArray screeningStateText(int state) const;
    QString screeningCaption() const;
    QString screeningQuestion() const;
    QString screeningNothingFound() const;

private:
    QString localeText(const char* traditional, const char* simplified) const;

    std::array<MarketListModel, kListDialogCount> m_lists;
    std::array<StockInfoListModel, kInfoDialogCount> m_info;
    std::vector<STOCK_NAME> m_buyRecords;
    std::vector<STOCK_NAME> m_sellRecords;
    CategorisedStockLists m_categorised;
    bool m_simplified;
    bool m_nonTraditionalLocale;
};

} // namespace vxap
