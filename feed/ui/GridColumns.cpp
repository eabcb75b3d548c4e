#include "feed/ui/GridColumns.h"

#include <QHeaderView>
#include <QTableWidget>

#include <algorithm>

namespace vxap {

void widenColumnsToFit(QTableWidget* grid)
{
    QHeaderView* header = grid->horizontalHeader();
    // The table view's measure of its cells (public through the base class).
    const QAbstractItemView* view = grid;
    for (int c = 0; c < grid->columnCount(); ++c) {
        const int needed = std::max(view->sizeHintForColumn(c), header->sectionSizeHint(c));
        if (needed > header->sectionSize(c))
            header->resizeSection(c, needed);
    }
}

} // namespace vxap
