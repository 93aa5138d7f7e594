#pragma once
// The purge windows over PurgeWindowModel: the warning, "Ввести дату  чч.мм.гг" with a masked
// date, "Выбор типа" where the table has it, the status line, "Очистка", "Упаковка" and
// "Закрыть".
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "common/OperatorPrompt.h"
#include "reports/PurgeWindowModel.h"

namespace miradel {

class PurgeWindowView : public QDialog {
    Q_OBJECT

  public:
    PurgeWindowView(PurgeWindowModel& model, OperatorPrompt& prompt, QWidget* parent = nullptr);

    QLineEdit* DateInput() const { return date_; }
    QLabel* Status() const { return status_; }
    void Purge();
    void Pack();

  private:
    void Refresh();

    PurgeWindowModel& model_;
    OperatorPrompt& prompt_;
    QLineEdit* date_;
    QLabel* status_;
    QRadioButton* settled_ = nullptr;
};

}  // namespace miradel
