/*
 * Shows a KassaWindowModel in a modal Qt dialog. Each user action goes to the model first, and
 * ShowModel then repaints every widget from model_.View(). exec returns model_.Result() rather
 * than QDialog's code, and returns at once without showing anything when the model is not open.
 * Collect and Print run their printer calls with the window disabled and busy_ set, so clicks and
 * close requests that arrive meanwhile are dropped. Desk state and time are read from the optional
 * callbacks at each action; an empty callback yields a default-built value.
 */
#include "cashdesk/ui/KassaWindow.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace miradel {

namespace {

// The byte length is passed explicitly, so the whole string is converted, including any embedded
// zero bytes.
QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

KassaWindow::KassaWindow(KassaWindowModel& model, DeskReader desk, WallClock now,
                         CollectionPrinter& printer, OperatorPrompt& prompt, HelpHook help,
                         QWidget* parent)
    : QDialog(parent),
      model_(model),
      desk_(std::move(desk)),
      now_(std::move(now)),
      printer_(printer),
      prompt_(prompt),
      help_(std::move(help)),
      rows_(new QTableWidget(8, 2, this)),
      unclaimedLabel_(new QLabel(this)),
      unclaimedAmount_(new QLabel(this)),
      leaveLabel_(new QLabel(this)),
      amount_(new QLineEdit(this)),
      collect_(new QPushButton(this)),
      print_(new QPushButton(this)),
      close_(new QPushButton("Закрыть", this)) {
    setModal(true);
    rows_->horizontalHeader()->hide();
    rows_->verticalHeader()->hide();
    rows_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    rows_->horizontalHeader()->setStretchLastSection(true);
    rows_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rows_->setSelectionMode(QAbstractItemView::NoSelection);
    rows_->setFocusPolicy(Qt::NoFocus);
    // The row texts are padded with blanks to line up their colons: a fixed-pitch font keeps
    // them so.
    rows_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    rows_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rows_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With both scroll bars off, AdjustToContents lets the table grow to fit its rows, so every
    // row shows without scrolling.
    rows_->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rows_);
    auto* unclaimed = new QHBoxLayout;
    unclaimed->addWidget(unclaimedLabel_);
    unclaimed->addWidget(unclaimedAmount_);
    unclaimed->addStretch();
    layout->addLayout(unclaimed);
    auto* leave = new QHBoxLayout;
    leave->addWidget(leaveLabel_);
    leave->addWidget(amount_);
    leave->addWidget(collect_);
    layout->addLayout(leave);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // Enter presses no button: a collection happens only by a click on "Инкассировать".
    for (QPushButton* b : {print_, close_, collect_}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    buttons->addWidget(print_);
    buttons->addWidget(close_);
    layout->addLayout(buttons);

    connect(collect_, &QPushButton::clicked, this, &KassaWindow::Collect);
    connect(print_, &QPushButton::clicked, this, &KassaWindow::Print);
    connect(close_, &QPushButton::clicked, this, &KassaWindow::reject);
    // The widgets show the model's state even before Open is called.
    ShowModel();
}

void KassaWindow::Open(KassaMode mode, Money unclaimedTotal) {
    model_.Open(mode, unclaimedTotal);
    ShowModel();
}

// When the model is not open, the model's result is returned without the window ever appearing.
int KassaWindow::exec() {
    ShowModel();
    if (!model_.IsOpen()) {
        return model_.Result();
    }
    // Modal to the window it belongs to (the main window, once the program hands it over):
    // a window outside the office, like the demo's booth simulator, keeps working.
    setWindowModality(parentWidget() != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    // QDialog's own return value is dropped. Finish passes model_.Result() to done, and the model
    // is asked again below.
    QDialog::exec();
    return model_.Result();
}

void KassaWindow::ShowModel() {
    const KassaWindowView& v = model_.View();
    setWindowTitle(FromUtf8(v.caption));
    // New items are made on each repaint, and the table takes ownership of each one. Rows past
    // v.rows.size() are not touched here.
    for (int i = 0; i < static_cast<int>(v.rows.size()); ++i) {
        auto* label = new QTableWidgetItem(FromUtf8(v.rows[i].label));
        label->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        rows_->setItem(i, 0, label);
        auto* amount = new QTableWidgetItem(FromUtf8(v.rows[i].amount));
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        rows_->setItem(i, 1, amount);
    }
    unclaimedLabel_->setText(FromUtf8(v.unclaimedLabel));
    unclaimedAmount_->setText(FromUtf8(v.unclaimedAmount));
    leaveLabel_->setText(FromUtf8(v.leaveLabel));
    amount_->setText(FromUtf8(v.amountField));
    collect_->setText(FromUtf8(v.collectButton));
    print_->setText(FromUtf8(v.printButton));
    leaveLabel_->setVisible(v.collectionControlsVisible);
    amount_->setVisible(v.collectionControlsVisible);
    collect_->setVisible(v.collectionControlsVisible);
    print_->setVisible(v.printVisible);
    // The amount field gets focus and selection only when the model asks for it and the field is
    // shown, so the operator can type straight over the proposed amount.
    if (v.collectionControlsVisible && v.amountSelected) {
        amount_->setFocus();
        amount_->selectAll();
    }
}

void KassaWindow::Collect() {
    if (busy_) {
        return;
    }
    // The receipt printer may take its time, and the window keeps its events running
    // meanwhile: nothing in it may book a second collection or close it under the first.
    busy_ = true;
    setEnabled(false);
    const CollectionOutcome outcome = model_.Collect(
        amount_->text().toStdString(), desk_ ? desk_() : DeskState{},
        now_ ? now_() : LocalDateTime{}, printer_, [this](const PromptRequest& question) {
            const PromptAnswer answer = prompt_.Ask(question);
            return answer == PromptAnswer::Yes || answer == PromptAnswer::Ok;
        });
    // The window is enabled again before the notice is shown, so the operator can answer the
    // message box.
    setEnabled(true);
    busy_ = false;
    // CollectionNotice may yield nothing for an outcome; a message is shown only when there is
    // one, and its answer is ignored.
    if (const auto notice = CollectionNotice(outcome)) {
        prompt_.Ask(*notice);
    }
    ShowModel();
    // When the outcome closes the window, the model's result becomes the dialog's result.
    if (outcome.windowCloses) {
        Finish();
    }
}

// Print uses the same busy guard as Collect, but does not repaint and shows no notice afterwards.
void KassaWindow::Print() {
    if (busy_) {
        return;
    }
    busy_ = true;
    setEnabled(false);
    model_.PrintCashReport(desk_ ? desk_() : DeskState{}, now_ ? now_() : LocalDateTime{},
                           printer_);
    setEnabled(true);
    busy_ = false;
}

void KassaWindow::keyPressEvent(QKeyEvent* event) {
    // F1 is consumed even when there is no help hook, so QDialog never handles it.
    if (event->key() == Qt::Key_F1) {
        if (help_) {
            help_(model_.View().helpTopic);
        }
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void KassaWindow::reject() {
    if (busy_) {
        return;  // a printout is under way: the window closes after it
    }
    // Closing the model first lets Finish hand done() the result that follows the close.
    model_.Close();
    Finish();
}

void KassaWindow::Finish() {
    // done() ends the dialog's event loop with the model's code, so the window closes with the
    // model's result in every case.
    QDialog::done(model_.Result());
}

}  // namespace miradel
