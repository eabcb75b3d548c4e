#pragma once
// PageControlFunc: the function tabs with their owner-drawn headers.

#include "analysis/ui/FuncTabBar.h"

#include <QTabWidget>

namespace vxap {

class FuncPageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit FuncPageControl(QWidget* parent = nullptr)
        : QTabWidget(parent)
    {
        setTabBar(new FuncTabBar(this));
    }
};

} // namespace vxap
