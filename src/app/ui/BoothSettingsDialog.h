#pragma once
// "Кабина 1" … "Кабина 16": the booth's physical number (selected, ready to be overtyped) and
// its kind, over BoothSettingsModel. "Применить" hands the model's outcome back; "Отменить"
// and Esc change nothing.
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <optional>

#include "app/wiring/BoothCommands.h"

namespace miradel {

class BoothSettingsDialog : public QDialog {
    Q_OBJECT

  public:
    // Over an opened model (BoothSettingsModel::Open, SetAroundPanel).
    explicit BoothSettingsDialog(BoothSettingsModel& model, QWidget* parent = nullptr);

    // Set once "Применить" was pressed.
    const std::optional<BoothSettingsOutcome>& Outcome() const { return model_.Outcome(); }

    QLineEdit* NumberEdit() const { return number_; }
    QComboBox* KindList() const { return kinds_; }
    void Apply();

  private:
    BoothSettingsModel& model_;
    QLineEdit* number_;
    QComboBox* kinds_;
};

}  // namespace miradel
