#pragma once
// "Сводка звонков АПП" over CallSummaryModel: the criteria, "Поиск", the grid of calls (a click
// opens the receipt's lookup), the totals, "Печать", "В файл" (with "UTF-8") and "Закрыть".
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include "common/OperatorPrompt.h"
#include "reports/CallSummaryModel.h"
#include "reports/ui/CriteriaPanel.h"
#include "reports/ui/ReportTable.h"

namespace miradel {

class CallSummaryWindow : public QDialog {
    Q_OBJECT

  public:
    CallSummaryWindow(CallSummaryModel& model, OperatorPrompt& prompt, QWidget* parent = nullptr);

    CriteriaPanel* Criteria() const { return criteria_; }
    QTableView* Grid() const { return grid_; }
    QLabel* Count() const { return count_; }
    QLabel* Sum() const { return sum_; }
    // Searches with the typed criteria (what "Поиск" does).
    void Search();
    // Saves to the file, as "В файл" does after its dialog.
    void SaveAs(const QString& file);

  private:
    void Refresh();
    void Print();
    void Save();

    CallSummaryModel& model_;
    OperatorPrompt& prompt_;
    CriteriaPanel* criteria_;
    ReportTable* table_;
    QTableView* grid_;
    QLabel* count_;
    QLabel* sum_;
    QCheckBox* utf8_;
};

}  // namespace miradel
