#pragma once
// The main options window ("Главные опции") over MainOptionsModel: four pages of captioned
// controls, "Применить" and "Отмена". Every rule is the model's; this class shows the model's
// state and forwards what the operator types, ticks and chooses. "Применить" closes the window
// accepted (the command that opened it saves what the model holds); Escape and "Отмена" close
// it without applying.
#include <QDialog>
#include <QPushButton>
#include <QTabWidget>
#include <vector>

#include "app/options/MainOptionsModel.h"

namespace miradel {

class MainOptionsWindow : public QDialog {
    Q_OBJECT

  public:
    // Shows `model`, opened over the options, which must outlive the window.
    explicit MainOptionsWindow(MainOptionsModel& model, QWidget* parent = nullptr);

    const MainOptionsModel& Model() const { return model_; }
    QTabWidget* Pages() const { return pages_; }
    QPushButton* ApplyButton() const { return apply_; }
    QPushButton* CancelButton() const { return cancel_; }
    // The widget of control i of the model's table (line edit, check box or choice list).
    QWidget* ControlWidget(std::size_t control) const;

  private:
    QWidget* MakeControl(std::size_t control);
    void ShowModel();

    MainOptionsModel& model_;
    QTabWidget* pages_;
    QPushButton* apply_;
    QPushButton* cancel_;
    std::vector<QWidget*> widgets_;
};

}  // namespace miradel
