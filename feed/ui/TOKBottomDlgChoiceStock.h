#pragma once
// The user-list position chooser ("自選股快速管理"): the user picks one of
// the ten lists and one of its twenty places for a stock. Created once; the
// main window prepares it with a code, shows it, and stores the list it
// hands back on OK.

#include "feed/core/UserListChoice.h"

#include <QDialog>

#include <functional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QRadioButton;

namespace vxap {

class StockNameTable;
class UserPrompter;

class TOKBottomDlgChoiceStock : public QDialog {
    Q_OBJECT
public:
    // Stores a whole list (index, twenty places) as the user's list.
    using StoreList = std::function<void(int index, const UserStockPage& list)>;

    TOKBottomDlgChoiceStock(QWidget* parent, UserPrompter* prompter, StoreList store);

    // The list shown first (an analysis window's open user list).
    void setList(int index) { m_choice.setCurrentList(index); }
    // Finds the stock; asks when a list already holds it. False when the
    // dialog is not to be shown (the user said No, or the table does not
    // know the stock).
    bool prepare(QByteArrayView code, const UserStockTable& lists, const StockNameTable& table);
    // Fills the combo box and the places from the lists and shows the
    // dialog modally without blocking; finished() tells the result.
    void showChooser();

    // OK: with a place, stores the list and accepts; without one, says so
    // and rejects.
    void confirm();

    const UserListChoice& choice() const { return m_choice; }
    QComboBox* listBox() const { return m_lists; }
    QRadioButton* placeButton(int place) const;

private:
    void showPlaces();

    UserListChoice m_choice;
    UserPrompter* m_prompter;
    StoreList m_store;
    QComboBox* m_lists;
    QButtonGroup* m_places;
};

} // namespace vxap
