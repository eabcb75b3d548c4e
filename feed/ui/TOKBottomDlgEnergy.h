#pragma once
// A market list dialog of the main window: the top grid (red) and the minus
// grid (lime) below it, sharing the height, and the close button. It shows
// one MarketListModel; the main window fills the model and refreshes.
// Enter or a double click on a row offers that stock for a user list.

#include "feed/ui/TOKBottomDlgBSInfo.h"

#include <QByteArray>
#include <QDialog>
#include <QList>

class QPushButton;
class QTableWidget;

namespace vxap {

class MarketListModel;

class TOKBottomDlgEnergy : public QDialog {
    Q_OBJECT
public:
    static constexpr int kColumnWidth = 60;
    static constexpr int kRowHeight = 24;

    explicit TOKBottomDlgEnergy(QWidget* parent = nullptr);

    // Caption, column headers and both grids from the list.
    void refresh(const MarketListModel& list);
    void setAddToUserList(TOKBottomDlgBSInfo::AddToUserList add) { m_addToUserList = std::move(add); }
    // The row's stock into a user list; the dialog hides once it is stored.
    void addRowToUserList(const QTableWidget* grid, int row);

    QTableWidget* topGrid() const { return m_top; }
    QTableWidget* minusGrid() const { return m_minus; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTableWidget* m_top;
    QTableWidget* m_minus;
    QPushButton* m_ok;
    TOKBottomDlgBSInfo::AddToUserList m_addToUserList;
    QList<QByteArray> m_topCodes; // the stock code of each row
    QList<QByteArray> m_minusCodes;
};

} // namespace vxap
