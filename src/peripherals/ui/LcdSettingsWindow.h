#pragma once
// The LCD terminals' settings window over LcdSettingsModel: six groups of two lines, the
// caption that tells whether the line is active, "Применить", "Закрыть" and "©". What a field
// holds, what "Применить" stores and what "©" sends are the model's; the window shows the
// fields again after "Применить" (cut as the model cut them) and the message when lcd.cfg could
// not be written.
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <array>

#include "common/OperatorPrompt.h"
#include "peripherals/LcdSettingsModel.h"

namespace miradel {

class LcdSettingsWindow : public QDialog {
    Q_OBJECT

  public:
    // Shown with exec(): accepted once "Применить" stored the texts.
    LcdSettingsWindow(LcdSettingsModel& model, OperatorPrompt& prompt, QWidget* parent = nullptr);

    QLineEdit* Field(std::size_t line) const { return fields_.at(line); }
    QPushButton* ApplyButton() const { return apply_; }
    QPushButton* ServiceButton() const { return service_; }

  private:
    void ShowFields();
    void Apply();

    LcdSettingsModel& model_;
    OperatorPrompt& prompt_;
    std::array<QLineEdit*, kLcdTextCount> fields_{};
    QPushButton* apply_;
    QPushButton* service_;
};

}  // namespace miradel
