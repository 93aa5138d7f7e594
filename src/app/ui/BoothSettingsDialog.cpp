/*
 * Edits a booth's physical number and kind over a BoothSettingsModel. The model's view supplies
 * the title, the labels, the starting number text and the kind index. Apply passes the typed
 * number and the chosen kind's index to ApplyTyped, then accepts. Cancel only rejects and never
 * touches the model.
 */
#include "app/ui/BoothSettingsDialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>

#include "app/ui/Modality.h"

namespace miradel {

BoothSettingsDialog::BoothSettingsDialog(BoothSettingsModel& model, QWidget* parent)
    : QDialog(parent), model_(model), number_(new QLineEdit(this)), kinds_(new QComboBox(this)) {
    const BoothSettingsView& view = model_.View();
    setWindowTitle(QString::fromStdString(view.caption));
    MakeModalToOwner(*this);
    // The list rows follow BoothKindNames in order, so the model's kindIndex and the combo's
    // currentIndex refer to the same positions.
    for (const char* name : BoothKindNames()) {
        kinds_->addItem(QString::fromUtf8(name));
    }
    kinds_->setCurrentIndex(view.kindIndex);
    number_->setText(QString::fromStdString(view.numberText));
    number_->selectAll();

    auto* form = new QFormLayout(this);
    form->addRow(QString::fromStdString(view.numberLabel), number_);
    form->addRow(QString::fromStdString(view.kindLabel), kinds_);
    auto* buttons = new QHBoxLayout;
    auto* apply = new QPushButton("Применить", this);
    auto* cancel = new QPushButton("Отменить", this);
    apply->setDefault(true);
    buttons->addWidget(apply);
    buttons->addWidget(cancel);
    form->addRow(buttons);
    connect(apply, &QPushButton::clicked, this, &BoothSettingsDialog::Apply);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    number_->setFocus();
}

void BoothSettingsDialog::Apply() {
    model_.ApplyTyped(number_->text().toStdString(), kinds_->currentIndex());
    accept();
}

}  // namespace miradel
