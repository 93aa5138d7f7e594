/*
 * Lets the operator pick where receipts go: an entry from a list built from the current printer
 * config and the CUPS queue names, plus a device file path and a spool folder. Each edit is
 * written into the dialog's model, and ShowModel syncs the list selection and enables the two
 * fields according to the chosen entry. On OK the model's result either holds a config, which is
 * kept for Chosen() and the dialog accepted, or an error, which is shown in red while the dialog
 * stays open.
 */
#include "app/ui/PrinterTargetDialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/ui/Modality.h"

namespace miradel {

namespace {

QString Q(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

}  // namespace

PrinterTargetDialog::PrinterTargetDialog(const PrinterConfig& current,
                                         const std::vector<std::string>& queues, QWidget* parent)
    : QDialog(parent),
      model_(current, queues),
      list_(new QComboBox(this)),
      device_(new QLineEdit(this)),
      spool_(new QLineEdit(this)),
      message_(new QLabel(this)),
      ok_(new QPushButton(kOkButtonText, this)),
      cancel_(new QPushButton(kCancelButtonText, this)) {
    setWindowTitle(kPrinterChoiceTitle);
    MakeModalToOwner(*this);
    // Combo rows follow Entries() in order, so a row index is the entry index passed to Choose and
    // read back from Chosen().
    for (const PrinterTargetEntry& entry : model_.Entries()) {
        list_->addItem(Q(entry.text));
    }
    device_->setText(Q(model_.DevicePath()));
    // Placeholders only hint at the form of a value while a field is empty; they are never sent to
    // the model.
    device_->setPlaceholderText("/dev/usb/lp0");
    spool_->setText(Q(model_.SpoolFolder()));
    spool_->setPlaceholderText("receipts");
    message_->setStyleSheet("color: red");
    message_->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(list_);
    form->addRow(new QLabel(kDeviceFileEntry, this), device_);
    form->addRow(new QLabel(kSpoolFolderEntry, this), spool_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(message_);
    layout->addLayout(buttons);

    // Only an operator's choice reaches the model; ShowModel then enables or disables the two
    // fields for that entry.
    connect(list_, &QComboBox::activated, this, [this](int entry) {
        model_.Choose(entry);
        ShowModel();
    });
    // Typed text goes straight to the model without a redraw, and setText from the constructor
    // does not fire textEdited.
    connect(device_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.SetDevicePath(text.toStdString()); });
    connect(spool_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.SetSpoolFolder(text.toStdString()); });
    connect(ok_, &QPushButton::clicked, this, &PrinterTargetDialog::Ok);
    connect(cancel_, &QPushButton::clicked, this, &PrinterTargetDialog::reject);
    ShowModel();
}

void PrinterTargetDialog::ShowModel() {
    const QSignalBlocker quiet(list_);
    // Signals are held back so syncing the selection does not re-enter Choose.
    list_->setCurrentIndex(model_.Chosen());
    device_->setEnabled(model_.DevicePathEnabled());
    spool_->setEnabled(model_.SpoolFolderEnabled());
}

void PrinterTargetDialog::Ok() {
    PrinterTargetResult result = model_.Result();
    // The error is set on every OK, so an empty error clears an earlier message.
    message_->setText(Q(result.error));
    if (result.config) {
        // The caller reads the kept config through Chosen() after exec() returns Accepted.
        chosen_ = std::move(result.config);
        accept();
    }
}

}  // namespace miradel
