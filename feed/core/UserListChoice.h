#pragma once
// The user-list position chooser's working state: a copy of the ten lists,
// the list being shown, the stock to add and the texts of the places. The
// dialog (TOKBottomDlgChoiceStock) presents it; the main window stores the
// list it hands back.

#include "feed/core/LoginReply.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace vxap {

class StockNameTable;

class UserListChoice {
public:
    static constexpr int kLists = UserStockTable::kPages;
    static constexpr int kPlaces = UserStockPage::kEntries;

    explicit UserListChoice(bool simplifiedEdition);

    // A fresh copy of the main window's lists.
    void load(const UserStockTable& lists);
    const UserStockPage& list(int index) const { return m_lists.page(index); }

    // Out-of-range numbers keep the current list.
    void setCurrentList(int index);
    int currentList() const { return m_current; }

    // The first list (0..9) holding the code, or -1.
    int listHolding(QByteArrayView code) const;
    // The stock to add, copied from the table; false (and no stock) when
    // the table does not know it.
    bool setStock(QByteArrayView code, const StockNameTable& table);
    const std::optional<STOCK_NAME>& stock() const { return m_stock; }

    // "自選股快速管理，加入商品代號為 (category)sub-code name".
    QString caption() const;
    // A list's name, and a place of the current list: "%s %-8s%s" or, for a
    // free place, "---%2d---" with its number from 1.
    QString listName(int index) const;
    QString placeText(int place) const;

    // The stock goes into the place of the current list, replacing what was
    // there; false without a stock or for a place out of range.
    bool putInto(int place);

private:
    QString text(const QByteArray& bytes) const;
    QByteArray shownCode(const STOCK_NAME& record) const;

    UserStockTable m_lists;
    std::optional<STOCK_NAME> m_stock;
    int m_current = 0;
    bool m_simplified;
};

} // namespace vxap
