/*
 * Qt dialog over a FaxReportModel. Every button copies the edited dates into the model with Take,
 * runs the model's action, shows any returned prompt, then calls Refresh. Refresh writes the
 * model's dates and counters back to the widgets. The constructor fills the widgets from the model
 * as it stands, so the model should be opened first.
 */
#include "services/fax/ui/FaxReportWindow.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace miradel {

FaxReportWindow::FaxReportWindow(FaxReportModel& model, OperatorPrompt& prompt, QWidget* parent)
    : QDialog(parent),
      model_(model),
      prompt_(prompt),
      from_(new QLineEdit(this)),
      to_(new QLineEdit(this)),
      total_(new QLabel(this)),
      sum_(new QLabel(this)),
      paid_(new QLabel(this)) {
    setObjectName("fax-report");
    setWindowTitle(kFaxReportCaption);
    // Window-modal over a parent, application-modal without one.
    setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);

    auto* layout = new QVBoxLayout(this);
    auto* dates = new QFormLayout;
    for (QLineEdit* date : {from_, to_}) {
        // The mask takes two digits per part. The width fits "00.00.0000" plus some padding.
        date->setInputMask("99.99.99");
        date->setFixedWidth(date->fontMetrics().horizontalAdvance("00.00.0000") + 16);
    }
    from_->setObjectName("from");
    to_->setObjectName("to");
    dates->addRow("Начальная дата чч.мм.гг", from_);
    dates->addRow("Конечная дата чч.мм.гг", to_);
    layout->addLayout(dates);
    for (QLabel* counter : {total_, sum_, paid_}) {
        counter->setFrameShape(QFrame::StyledPanel);
        layout->addWidget(counter);
    }
    auto* search = new QPushButton("Поиск", this);
    auto* print = new QPushButton("Печать", this);
    auto* close = new QPushButton("Закрыть", this);
    // Only "Поиск" stays auto-default, so Enter in a date field searches rather than printing or
    // closing.
    print->setAutoDefault(false);
    close->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(search);
    buttons->addWidget(print);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(search, &QPushButton::clicked, this, &FaxReportWindow::Search);
    connect(print, &QPushButton::clicked, this, [this] {
        Take();
        if (const std::optional<PromptRequest> problem = model_.Print()) {
            prompt_.Ask(*problem);
        }
        // Refresh after printing shows the dates the model holds, which its own search may have
        // just set.
        Refresh();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    Refresh();
}

void FaxReportWindow::Take() {
    model_.fromText = from_->text().toStdString();
    model_.toText = to_->text().toStdString();
}

void FaxReportWindow::Search() {
    Take();
    if (const std::optional<PromptRequest> problem = model_.Search()) {
        prompt_.Ask(*problem);
    }
    Refresh();
}

void FaxReportWindow::Refresh() {
    from_->setText(QString::fromStdString(model_.fromText));
    to_->setText(QString::fromStdString(model_.toText));
    total_->setText(QString::fromStdString(model_.TotalText()));
    sum_->setText(QString::fromStdString(model_.SumText()));
    paid_->setText(QString::fromStdString(model_.PaidText()));
}

}  // namespace miradel
