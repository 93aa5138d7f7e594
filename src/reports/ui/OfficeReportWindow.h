#pragma once
// "Отчет АПП" over OfficeReportModel: the criteria, "Поиск", the grid of directions with the
// totals row "Итого", "Печать", "В файл" (with "UTF-8") and "Закрыть".
#include <QCheckBox>
#include <QDialog>
#include <QTableView>

#include "common/OperatorPrompt.h"
#include "reports/OfficeReportModel.h"
#include "reports/ui/CriteriaPanel.h"
#include "reports/ui/ReportTable.h"

namespace miradel {

class OfficeReportWindow : public QDialog {
    Q_OBJECT

  public:
    OfficeReportWindow(OfficeReportModel& model, OperatorPrompt& prompt, QWidget* parent = nullptr);

    CriteriaPanel* Criteria() const { return criteria_; }
    QTableView* Grid() const { return grid_; }
    void Search();
    void SaveAs(const QString& file);

  private:
    void Refresh();
    void Print();
    void Save();

    OfficeReportModel& model_;
    OperatorPrompt& prompt_;
    CriteriaPanel* criteria_;
    ReportTable* table_;
    QTableView* grid_;
    QCheckBox* utf8_;
};

}  // namespace miradel
