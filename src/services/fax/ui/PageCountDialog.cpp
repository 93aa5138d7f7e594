/*
 * Shows one fax's number and a page-count field over PageCountModel and passes the typed text to
 * the model. A refused count is shown through the prompt and the dialog stays open. A taken count
 * accepts the dialog. Every way of rejecting marks the model cancelled first.
 */
#include "services/fax/ui/PageCountDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace miradel {

PageCountDialog::PageCountDialog(PageCountModel& model, OperatorPrompt& prompt, QWidget* parent)
    : QDialog(parent), model_(model), prompt_(prompt), pages_(new QLineEdit(this)) {
    setObjectName("page-count");
    setWindowTitle(kPageCountCaption);
    setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString::fromStdString(model_.NumberText()), this));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(kPageCountLabel, this));
    pages_->setObjectName("pages");
    pages_->setText(QString::fromStdString(model_.pagesText));
    // Room for seven digits in the current font, plus 16 pixels for the frame and margins.
    pages_->setFixedWidth(pages_->fontMetrics().horizontalAdvance("0000000") + 16);
    row->addWidget(pages_);
    layout->addLayout(row);
    auto* apply = new QPushButton("Применить", this);
    auto* cancel = new QPushButton("Отмена", this);
    apply->setDefault(true);
    cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(apply);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // The dialog takes the size its layout asks for and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(apply, &QPushButton::clicked, this, &PageCountDialog::Apply);
    connect(pages_, &QLineEdit::returnPressed, this, &PageCountDialog::Apply);
    connect(cancel, &QPushButton::clicked, this, &PageCountDialog::reject);
    pages_->selectAll();
    pages_->setFocus();
}

void PageCountDialog::Apply() {
    // The model reads pagesText, so the field is copied in before each Apply.
    model_.pagesText = pages_->text().toStdString();
    if (const std::optional<PromptRequest> problem = model_.Apply()) {
        prompt_.Ask(*problem);
        // The typed text stays and is selected, so the next keystroke replaces it.
        pages_->selectAll();
        pages_->setFocus();
        return;
    }
    accept();
}

void PageCountDialog::reject() {
    // "Отмена" (and Escape, and the window's close box) gives 0 pages.
    model_.Cancel();
    QDialog::reject();
}

}  // namespace miradel
