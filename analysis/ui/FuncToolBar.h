#pragma once
// ToolBarFunc: the analysis window's strip of small buttons above the
// function tabs, in three rows. The window and its collaborators fill the
// rows; the strip only arranges them and hides as one (1040/1041).

#include <QWidget>

#include <array>

class QToolBar;

namespace vxap {

class FuncToolBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRows = 3;

    explicit FuncToolBar(QWidget* parent = nullptr);

    // Row 0 (top) to 2; buttons are added with QToolBar::addWidget/addAction.
    QToolBar* row(int index) const;

private:
    std::array<QToolBar*, kRows> m_rows {};
};

} // namespace vxap
