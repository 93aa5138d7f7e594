#pragma once
// The lamps window ("Лампы") over LampsModel: sixteen rows "Кабина N -", each with the two-digit
// cell of that booth's lamp and "ячейка", then "Применить" and "Закрыть". Whether the cells are
// taken is the model's; the window shows the model's message when they are not and stays open.
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <array>

#include "common/OperatorPrompt.h"
#include "peripherals/LampsModel.h"

namespace miradel {

class LampsWindow : public QDialog {
    Q_OBJECT

  public:
    // Shown with exec(): accepted once "Применить" stored the cells.
    LampsWindow(LampsModel& model, OperatorPrompt& prompt, QWidget* parent = nullptr);

    QLineEdit* Field(int panel) const { return fields_.at(panel); }
    QPushButton* ApplyButton() const { return apply_; }

  private:
    void Apply();

    LampsModel& model_;
    OperatorPrompt& prompt_;
    std::array<QLineEdit*, kBoothCount> fields_{};
    QPushButton* apply_;
};

}  // namespace miradel
