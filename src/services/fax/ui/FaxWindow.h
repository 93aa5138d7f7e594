#pragma once
// " Факс" over FaxWindowModel: the heading, the list of faxes, "Режим просмотра", "Расчитать",
// "Печать чека", "Печать списка" and "Закрыть".
#include <QDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include "common/OperatorPrompt.h"
#include "services/fax/FaxWindowModel.h"

namespace miradel {

class FaxWindow : public QDialog {
    Q_OBJECT

  public:
    FaxWindow(FaxWindowModel& model, OperatorPrompt& prompt, QWidget* parent = nullptr);

    QTableWidget* Table() const { return table_; }
    QPushButton* SettleButton() const { return settle_; }
    QPushButton* ReceiptButton() const { return receipt_; }
    void ChooseView(FaxView view);
    void Settle();

  private:
    void Refresh();
    void Show(const std::optional<PromptRequest>& problem);

    FaxWindowModel& model_;
    OperatorPrompt& prompt_;
    QTableWidget* table_;
    QPushButton* settle_;
    QPushButton* receipt_;
    QRadioButton* views_[3] = {};
};

}  // namespace miradel
