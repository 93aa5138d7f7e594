#pragma once
// "Отчет по входящим факсам" over FaxReportModel: the two dates, the counters, "Поиск",
// "Печать" and "Закрыть".
#include <QDialog>
#include <QLabel>
#include <QLineEdit>

#include "common/OperatorPrompt.h"
#include "services/fax/FaxReportModel.h"

namespace miradel {

class FaxReportWindow : public QDialog {
    Q_OBJECT

  public:
    FaxReportWindow(FaxReportModel& model, OperatorPrompt& prompt, QWidget* parent = nullptr);

    QLineEdit* From() const { return from_; }
    QLineEdit* To() const { return to_; }
    void Search();

  private:
    void Refresh();
    void Take();

    FaxReportModel& model_;
    OperatorPrompt& prompt_;
    QLineEdit* from_;
    QLineEdit* to_;
    QLabel* total_;
    QLabel* sum_;
    QLabel* paid_;
};

}  // namespace miradel
