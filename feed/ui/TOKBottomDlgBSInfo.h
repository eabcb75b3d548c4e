#pragma once
// A buy/sell information dialog: a resizable tool window with one grid in
// which the main window shows one of its market lists (reference buy and
// sell lists, gain rankings, screening results), and the close button.

#include <QDialog>

class QPushButton;
class QTableWidget;

namespace vxap {

class StockInfoListModel;

class TOKBottomDlgBSInfo : public QDialog {
    Q_OBJECT
public:
    explicit TOKBottomDlgBSInfo(QWidget* parent = nullptr);

    // Caption, column titles and rows from the list; the row selected
    // before the list was reset is selected again when it exists.
    void refresh(const StockInfoListModel& list);

    QTableWidget* grid() const { return m_grid; }

Q_SIGNALS:
    // The user selected a row (-1: none), to be selected again after the
    // next reset of the list.
    void rowSelected(int row);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QTableWidget* m_grid;
    QPushButton* m_ok;
    bool m_refreshing = false;
};

} // namespace vxap
