/*
 * A dialog over PurgeWindowModel. model.Window() supplies the caption and decides whether the type
 * choice appears. Purge copies the date text and the choice into the model, shows the wait text,
 * runs the purge, refreshes, and then shows any message. Pack runs the model's Pack and refreshes.
 * Refresh writes the model's dateText and Status() back and returns focus to the date.
 */
#include "reports/ui/PurgeWindowView.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace miradel {

PurgeWindowView::PurgeWindowView(PurgeWindowModel& model, OperatorPrompt& prompt, QWidget* parent)
    : QDialog(parent),
      model_(model),
      prompt_(prompt),
      date_(new QLineEdit(this)),
      status_(new QLabel(this)) {
    setObjectName("purge");
    // The caption is converted with its explicit size, using its data and length.
    setWindowTitle(QString::fromUtf8(model_.Window().caption.data(),
                                     static_cast<qsizetype>(model_.Window().caption.size())));
    setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);

    auto* warning = new QLabel(kPurgeWarning, this);
    warning->setWordWrap(true);
    warning->setMinimumWidth(360);
    date_->setObjectName("date");
    date_->setInputMask("99.99.99");
    date_->setFixedWidth(date_->fontMetrics().horizontalAdvance("00.00.0000") + 16);
    status_->setObjectName("status");
    status_->setFrameShape(QFrame::StyledPanel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(warning);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(new QLabel(kPurgeDatePrompt, this));
    dateRow->addWidget(date_);
    dateRow->addStretch(1);
    layout->addLayout(dateRow);
    // settled_ is created only when the window chooses a type. Purge checks it for null before
    // reading it.
    if (model_.Window().choosesType) {
        auto* choice = new QGroupBox("Выбор типа", this);
        auto* all = new QRadioButton("Все", choice);
        settled_ = new QRadioButton("Расчитанные", choice);
        all->setChecked(true);
        auto* row = new QHBoxLayout(choice);
        row->addWidget(all);
        row->addWidget(settled_);
        layout->addWidget(choice);
    }
    layout->addWidget(status_);
    auto* purge = new QPushButton("Очистка", this);
    auto* pack = new QPushButton("Упаковка", this);
    auto* close = new QPushButton("Закрыть", this);
    pack->setAutoDefault(false);
    close->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(purge);
    buttons->addWidget(pack);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // The dialog is held at the layout's size, which includes the type group when there is one.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(purge, &QPushButton::clicked, this, &PurgeWindowView::Purge);
    connect(pack, &QPushButton::clicked, this, &PurgeWindowView::Pack);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    Refresh();
}

void PurgeWindowView::Refresh() {
    date_->setText(QString::fromStdString(model_.dateText));
    status_->setText(QString::fromStdString(model_.Status()));
    date_->setFocus();
}

void PurgeWindowView::Purge() {
    model_.dateText = date_->text().toStdString();
    // Without the choice group, the purge always uses All.
    model_.choice =
        settled_ != nullptr && settled_->isChecked() ? PurgeChoice::Settled : PurgeChoice::All;
    // The purge runs on the GUI thread, so repaint draws the wait text now. Otherwise it would not
    // appear until the purge was over.
    status_->setText(kPurgeWait);
    status_->repaint();
    const std::optional<PromptRequest> problem = model_.Purge();
    // The date and status are shown as the purge left them before any message appears.
    Refresh();
    if (problem) {
        prompt_.Ask(*problem);
    }
}

void PurgeWindowView::Pack() {
    model_.Pack();
    Refresh();
}

}  // namespace miradel
