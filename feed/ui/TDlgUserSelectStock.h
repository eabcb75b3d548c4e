#pragma once
// The stock picker ("股名表"): a small window with an edit box and a list
// that chooses a stock by code, name or phonetic initials and posts the
// chosen record (WM_PICK_STOCK) to the window that set it up.

#include "feed/core/StockPicker.h"

#include <QPointer>
#include <QWidget>

#include <span>
#include <vector>

class QLineEdit;
class QListWidget;

namespace vxap {

class UserPrompter;

class TDlgUserSelectStock : public QWidget {
    Q_OBJECT

public:
    static constexpr int WM_PICK_STOCK = 1524;

    TDlgUserSelectStock(QWidget* parent, UserPrompter* prompter);

    // The notification window and the stock array to search.
    void setup(QObject* notify, std::span<const STOCK_NAME> stocks);
    // Empties the edit box and the list.
    void clearEdit();
    // Appends typed text to the edit box (a blank lists every stock).
    void typeText(const QString& text);
    // Shows the picker at the bottom-right corner of the foreground window.
    void showPicker();

    QLineEdit* edit() const { return m_edit; }
    QListWidget* list() const { return m_list; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void EditUserStockChange();
    bool EditUserStockKeyDown(int key, QEvent* event);
    void pick();

    StockPicker m_picker;
    UserPrompter* m_prompter;
    QLineEdit* m_edit;
    QListWidget* m_list;
    QPointer<QObject> m_notify;
    std::vector<STOCK_NAME> m_stocks;
    std::vector<STOCK_NAME> m_rows;
};

} // namespace vxap
