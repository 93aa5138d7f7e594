#pragma once
// A read-only grid over a report model's rows, read on demand: a month of calls is shown
// without a widget per cell.
#include <QAbstractTableModel>
#include <functional>
#include <string>
#include <vector>

class QTableView;

namespace miradel {

// Sizes the columns to their texts (the first thousand rows' worth) and widens the grid to
// show them all, at least `minimumWidth`.
void FitColumns(QTableView& grid, int minimumWidth);

class ReportTable final : public QAbstractTableModel {
  public:
    ReportTable(std::vector<std::string> headers, std::function<int()> rows,
                std::function<std::string(int row, int column)> cell, QObject* parent = nullptr);

    // The model's rows changed (a search).
    void Reload();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    std::vector<std::string> headers_;
    std::function<int()> rows_;
    std::function<std::string(int, int)> cell_;
};

}  // namespace miradel
