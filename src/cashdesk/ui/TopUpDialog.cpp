/*
 * Shows a TopUpDialogModel in a modal Qt dialog. Enter in the amount field or a click on the apply
 * button hands the field's text to the model, which returns an optional amount and an optional
 * message. The dialog is accepted only when an amount came back. amount_ keeps the last applied
 * amount and is cleared on Open and on cancel. exec returns Rejected without showing the window
 * when the model is not open.
 */
#include "cashdesk/ui/TopUpDialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace miradel {

namespace {

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

TopUpDialog::TopUpDialog(TopUpDialogModel& model, OperatorPrompt& prompt, HelpHook help,
                         QWidget* parent)
    : QDialog(parent),
      model_(model),
      prompt_(prompt),
      help_(std::move(help)),
      boothLine_(new QLabel(this)),
      promptLabel_(new QLabel(this)),
      field_(new QLineEdit(this)),
      apply_(new QPushButton("Применить", this)),
      cancel_(new QPushButton("Отменить", this)) {
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(boothLine_);
    auto* amount = new QHBoxLayout;
    amount->addWidget(promptLabel_);
    amount->addWidget(field_);
    layout->addLayout(amount);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // Enter is the field's own key (below); no button takes it as a default button too.
    for (QPushButton* b : {apply_, cancel_}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    // returnPressed makes Enter in the field apply the amount, and the click on the apply button
    // does the same.
    connect(field_, &QLineEdit::returnPressed, this, &TopUpDialog::Apply);
    connect(apply_, &QPushButton::clicked, this, &TopUpDialog::Apply);
    connect(cancel_, &QPushButton::clicked, this, &TopUpDialog::reject);
    ShowModel();
}

void TopUpDialog::Open(int panel, int boothNumber) {
    // Clearing amount_ first keeps an amount from an earlier opening from being reported by this
    // one.
    amount_.reset();
    model_.Open(panel, boothNumber);
    ShowModel();
}

int TopUpDialog::exec() {
    ShowModel();
    // A model that was not opened gives Rejected at once, and the dialog never appears.
    if (!model_.IsOpen()) {
        return QDialog::Rejected;
    }
    // Modal to the window it belongs to (the main window, once the program hands it over):
    // a window outside the office, like the demo's booth simulator, keeps working.
    setWindowModality(parentWidget() != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    return QDialog::exec();
}

void TopUpDialog::ShowModel() {
    const TopUpView& v = model_.View();
    setWindowTitle(FromUtf8(v.caption));
    boothLine_->setText(FromUtf8(v.boothLine));
    promptLabel_->setText(FromUtf8(v.prompt));
    field_->setText(FromUtf8(v.amountField));
    if (v.amountSelected) {
        field_->selectAll();
    }
    // Focus always goes to the field; the text is selected only when the model asks, so that
    // typing replaces it.
    field_->setFocus();
}

void TopUpDialog::Apply() {
    if (!model_.IsOpen()) {
        return;  // a second Enter while the message box was up
    }
    // The model reads the raw field text; parsing and checking it are left to the model.
    const TopUpOutcome outcome = model_.Apply(field_->text().toStdString());
    amount_ = outcome.amount;
    if (outcome.message) {
        prompt_.Ask(*outcome.message);
    }
    ShowModel();
    // Only an outcome with an amount accepts the dialog; a message without an amount ends it as
    // Rejected.
    QDialog::done(amount_ ? QDialog::Accepted : QDialog::Rejected);
}

void TopUpDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        if (help_) {
            help_(model_.View().helpTopic);
        }
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TopUpDialog::reject() {
    // Cancel is sent only to an open model, so a reject that comes after Apply has already closed
    // the model does not cancel it again.
    if (model_.IsOpen()) {
        model_.Cancel();
        amount_.reset();
    }
    ShowModel();
    // The dialog always ends as Rejected here, whatever state the model was in.
    QDialog::done(QDialog::Rejected);
}

}  // namespace miradel
