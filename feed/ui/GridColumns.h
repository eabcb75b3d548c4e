#pragma once
// Column widths of the list dialogs' grids.

class QTableWidget;

namespace vxap {

// Widens every column whose title or cells do not fit it (the widths a
// platform font needs can exceed the designed ones); a column is never made
// narrower, so the designed width and the user's own stay as the least.
void widenColumnsToFit(QTableWidget* grid);

} // namespace vxap
