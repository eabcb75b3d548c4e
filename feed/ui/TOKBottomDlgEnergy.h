#pragma once
// A market list dialog of the main window: the top grid (red) and the minus
// grid (lime) below it, sharing the height, and the close button. It shows
// one MarketListModel; the main window fills the model and refreshes.

#include <QDialog>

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

    QTableWidget* topGrid() const { return m_top; }
    QTableWidget* minusGrid() const { return m_minus; }

private:
    QTableWidget* m_top;
    QTableWidget* m_minus;
    QPushButton* m_ok;
};

} // namespace vxap
