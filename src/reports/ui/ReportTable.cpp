/*
 * A flat, read-only Qt table model whose row count and cell texts come from callbacks asked on
 * each view request, plus a helper that sizes a view's columns to their texts. The model keeps no
 * copy of the rows, so after they change Reload must be called for the views to ask again.
 */
#include "reports/ui/ReportTable.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>

namespace miradel {

void FitColumns(QTableView& grid, int minimumWidth) {
    // Column widths are measured over at most 1000 rows, which keeps the measurement short for
    // long reports.
    grid.horizontalHeader()->setResizeContentsPrecision(1000);
    grid.resizeColumnsToContents();
    // Example: frames of 1, a 16-pixel scrollbar and columns of 100 and 80 give 198; with
    // minimumWidth 250 the grid gets 250.
    int width = 2 * grid.frameWidth() + grid.verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < grid.model()->columnCount(); ++column) {
        width += grid.columnWidth(column);
    }
    grid.setMinimumWidth(std::max(width, minimumWidth));
}

ReportTable::ReportTable(std::vector<std::string> headers, std::function<int()> rows,
                         std::function<std::string(int, int)> cell, QObject* parent)
    : QAbstractTableModel(parent),
      headers_(std::move(headers)),
      rows_(std::move(rows)),
      cell_(std::move(cell)) {}

void ReportTable::Reload() {
    // An empty reset: views drop what they cached and call rows_ and cell_ again.
    beginResetModel();
    endResetModel();
}

int ReportTable::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_();
}

int ReportTable::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

QVariant ReportTable::data(const QModelIndex& index, int role) const {
    // Only display text is given; every other role gets an empty value.
    if (role != Qt::DisplayRole || !index.isValid()) {
        return {};
    }
    return QString::fromStdString(cell_(index.row(), index.column()));
}

QVariant ReportTable::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) {
        return {};
    }
    if (orientation == Qt::Horizontal && section >= 0 &&
        section < static_cast<int>(headers_.size())) {
        return QString::fromStdString(headers_[section]);
    }
    return {};
}

}  // namespace miradel
