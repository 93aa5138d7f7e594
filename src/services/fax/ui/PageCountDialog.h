#pragma once
// "Входящий факс" over PageCountModel: the fax's number, the page count (selected, so typing
// overwrites it), "Применить" (Enter too) and "Отмена".
#include <QDialog>
#include <QLineEdit>

#include "common/OperatorPrompt.h"
#include "services/handover/PageCountModel.h"

namespace miradel {

class PageCountDialog : public QDialog {
    Q_OBJECT

  public:
    PageCountDialog(PageCountModel& model, OperatorPrompt& prompt, QWidget* parent = nullptr);

    QLineEdit* Pages() const { return pages_; }
    void Apply();
    void reject() override;

  private:
    PageCountModel& model_;
    OperatorPrompt& prompt_;
    QLineEdit* pages_;
};

}  // namespace miradel
