#pragma once
// TFormCommonList: the hidden list window of the main window that shows a
// text table handed to it by an analysis window (the day chart's decision
// performance table, for one). Each line is a row; its ','-separated fields
// are the cells. The first rows can be fixed: drawn as headings and never
// selected.

#include <QDialog>
#include <QStringList>

class QTableWidget;

namespace vxap {

class TFormCommonList : public QDialog {
    Q_OBJECT

public:
    static constexpr int kMaxFields = 100;

    // nonTraditionalLocale: the title is converted to Simplified characters.
    explicit TFormCommonList(bool nonTraditionalLocale, QWidget* parent = nullptr);

    // Heading rows for the next fills.
    void setFixedRows(int rows);
    int fixedRows() const { return m_fixedRows; }

    // Shows the lines under the title; an empty list closes the window
    // instead. With reverse, the rows after the first take the lines from
    // the end, so the first line stays on top.
    void Fill(const QString& title, const QStringList& lines, bool reverse);

    QTableWidget* grid() const { return m_grid; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int gridWidth() const;

    QTableWidget* m_grid;
    bool m_nonTraditional;
    int m_fixedRows = 1;
};

} // namespace vxap
