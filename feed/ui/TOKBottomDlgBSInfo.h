#pragma once
// A buy/sell information dialog: a resizable tool window with one grid in
// which the main window shows one of its market lists (reference buy and
// sell lists, gain rankings, screening results), and the close button.
// Enter or a double click on a row offers that stock for a user list.

#include <QByteArray>
#include <QDialog>
#include <QList>

#include <functional>

class QPushButton;
class QTableWidget;

namespace vxap {

class StockInfoListModel;

class TOKBottomDlgBSInfo : public QDialog {
    Q_OBJECT
public:
    // Offers the stock for a user list; onStored runs once it is stored.
    using AddToUserList = std::function<void(const QByteArray& code, std::function<void()> onStored)>;

    explicit TOKBottomDlgBSInfo(QWidget* parent = nullptr);
    void setAddToUserList(AddToUserList add) { m_addToUserList = std::move(add); }

    // Caption, column titles and rows from the list; the row selected
    // before the list was reset is selected again when it exists.
    void refresh(const StockInfoListModel& list);

    QTableWidget* grid() const { return m_grid; }
    // The row's stock into a user list; the dialog hides once it is stored.
    void addRowToUserList(int row);

Q_SIGNALS:
    // The user selected a row (-1: none), to be selected again after the
    // next reset of the list.
    void rowSelected(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QTableWidget* m_grid;
    QPushButton* m_ok;
    AddToUserList m_addToUserList;
    QList<QByteArray> m_codes; // the stock code of each row
    bool m_refreshing = false;
};

} // namespace vxap
