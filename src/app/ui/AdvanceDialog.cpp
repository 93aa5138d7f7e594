/*
 * Shows one booth's advance dialog as a thin view over AdvanceDialogModel. Every button, and every
 * key typed in the amount field, goes to the model first. ShowModel then copies the model's View
 * into the labels, the amount field, the button states and the calls grid. CloseIfDone accepts the
 * dialog as soon as the model reports it is no longer open. The dialog can work over a model it is
 * given or over its own; RefreshFrom and CloseByBooth let the caller update it or close it from
 * the booth's side.
 */
#include "app/ui/AdvanceDialog.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "app/ui/Modality.h"

namespace miradel {

// Delegates to the general constructor over the dialog's own model, which shows an empty view.
// Then it opens that model for this booth and shows the view again.
AdvanceDialog::AdvanceDialog(const BoothSnapshot& booth, QWidget* parent)
    : AdvanceDialog(own_, parent) {
    model_.Open(booth);
    ShowModel();
}

AdvanceDialog::AdvanceDialog(AdvanceDialogModel& model, QWidget* parent)
    : QDialog(parent),
      model_(model),
      calls_(new QLabel(this)),
      moneyCaption_(new QLabel(this)),
      depositLine_(new QLabel(this)),
      toPay_(new QLabel(this)),
      dialled_(new QLabel(this)),
      amount_(new QLineEdit(this)),
      grid_(new QTableWidget(kCallGridRows, int(kCallGridHeaders.size()), this)),
      deposit_(new QPushButton("Внести", this)),
      settle_(new QPushButton("Расчитать", this)),
      print_(new QPushButton("Печать", this)),
      unclaimed_(new QPushButton("Невостребованно", this)),
      topUp_(new QPushButton("Доплата", this)),
      close_(new QPushButton("Закрыть", this)) {
    MakeModalToOwner(*this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(calls_);
    auto* money = new QHBoxLayout;
    money->addWidget(moneyCaption_);
    money->addWidget(amount_);
    layout->addLayout(money);
    layout->addWidget(depositLine_);
    layout->addWidget(toPay_);
    layout->addWidget(dialled_);
    // The calls the booth made this turn, as the operator shows them to the client before
    // taking the money; the texts keep their leading blanks, so the font is fixed-width.
    QStringList headers;
    // The headers are string_views, so they are converted with their explicit length rather than
    // read up to a terminating null.
    for (std::string_view header : kCallGridHeaders) {
        headers << QString::fromUtf8(header.data(), int(header.size()));
    }
    grid_->setHorizontalHeaderLabels(headers);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::NoSelection);
    grid_->setFocusPolicy(Qt::NoFocus);
    grid_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    grid_->verticalHeader()->setVisible(false);
    // Each row is the fixed font's height plus 4 pixels, and the grid keeps room for 8 such rows
    // however few calls there are.
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 4);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid_->setMinimumHeight(8 * (grid_->fontMetrics().height() + 4));
    layout->addWidget(grid_, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {deposit_, settle_, print_, topUp_, unclaimed_, close_}) {
        // No button becomes the default, so Return pressed in the dialog does not click whichever
        // button has focus.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    // Keys in the amount field never edit it directly: the filter sends them to the model, and the
    // field only shows the text the model returns.
    amount_->installEventFilter(this);

    connect(deposit_, &QPushButton::clicked, this, [this] {
        model_.Deposit();
        CloseIfDone();
    });
    connect(settle_, &QPushButton::clicked, this, [this] {
        model_.Settle();
        CloseIfDone();
    });
    connect(print_, &QPushButton::clicked, this, [this] {
        model_.SettleAndPrint();
        CloseIfDone();
    });
    connect(unclaimed_, &QPushButton::clicked, this, [this] {
        model_.Unclaimed();
        CloseIfDone();
    });
    connect(topUp_, &QPushButton::clicked, this, [this] {
        model_.TopUp();  // the model notes it: the top-up dialog comes next
        CloseIfDone();
    });
    connect(close_, &QPushButton::clicked, this, &AdvanceDialog::reject);

    ShowModel();
}

void AdvanceDialog::TypeKey(const QString& key) {
    // The model decides what the key does. Any message it returns is shown as a modal warning
    // before the view is redrawn, and the typed key may have finished the dialog.
    const KeyDecision decision = model_.TypeKey(key.toStdString());
    if (decision.message) {
        QMessageBox box(QMessageBox::Warning, QString::fromStdString(decision.message->caption),
                        QString::fromStdString(decision.message->text), QMessageBox::Ok, this);
        MakeModalToOwner(box);
        box.exec();
    }
    ShowModel();
    CloseIfDone();
}

void AdvanceDialog::AppendDigit(char digit) {
    model_.AppendDigit(std::string_view(&digit, 1));
    ShowModel();
}

void AdvanceDialog::RefreshFrom(const BoothSnapshot& booth) {
    model_.Refresh(booth);
    ShowModel();
}

void AdvanceDialog::CloseByBooth() {
    model_.CloseByBooth();
    CloseIfDone();
}

void AdvanceDialog::keyPressEvent(QKeyEvent* event) {
    // F1 opens help on the topic the current view names, but only when a help callback is set.
    // Without one, F1 and Escape (which rejects) take the dialog's usual path.
    if (event->key() == Qt::Key_F1 && help_) {
        help_(model_.View().helpTopic);
        return;
    }
    QDialog::keyPressEvent(event);
}

bool AdvanceDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == amount_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Backspace) {
            // Backspace and Enter go to the model under its own key names. Escape and F1 are let
            // through to the dialog. Any other key that produces text goes as that text, and keys
            // without text, such as arrows, are swallowed.
            TypeKey(QString::fromUtf8(kKeyBackspace.data(), int(kKeyBackspace.size())));
        } else if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            TypeKey(QString::fromUtf8(kKeyEnter.data(), int(kKeyEnter.size())));
        } else if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_F1) {
            return false;
        } else if (!key->text().isEmpty()) {
            TypeKey(key->text());
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void AdvanceDialog::reject() {
    // Closes the model only while it is still open. When the model has closed itself, CloseIfDone
    // uses accept, so it is not closed a second time.
    if (model_.IsOpen()) {
        model_.Close();
    }
    QDialog::reject();
}

void AdvanceDialog::ShowModel() {
    const AdvanceDialogView& v = model_.View();
    setWindowTitle(QString::fromStdString(v.caption));
    calls_->setText(QString::fromStdString(v.callsLine));
    moneyCaption_->setText(QString::fromStdString(v.moneyCaption));
    depositLine_->setText(QString::fromStdString(v.depositLine));
    toPay_->setText(QString::fromStdString(v.toPayLine));
    dialled_->setText(QString::fromStdString(v.dialledLine));
    amount_->setText(QString::fromStdString(v.amountField));
    amount_->setEnabled(v.amountEnabled);
    if (v.amountSelected) {
        amount_->selectAll();
    }
    deposit_->setEnabled(v.depositEnabled);
    topUp_->setEnabled(v.topUpEnabled);
    settle_->setEnabled(v.settleEnabled);
    print_->setEnabled(v.printEnabled);
    unclaimed_->setEnabled(v.unclaimedEnabled);
    // Every row up to kCallGridRows is visited. For example, with 3 calls in the view, rows 0 to 2
    // are filled, and any later rows that still hold items from an earlier view are blanked. No
    // items are created for empty cells.
    for (int row = 0; row < grid_->rowCount(); ++row) {
        for (int column = 0; column < grid_->columnCount(); ++column) {
            const bool filled = row < int(v.rows.size());
            const QString text = filled ? QString::fromStdString(v.rows[row][column]) : QString();
            if (QTableWidgetItem* item = grid_->item(row, column)) {
                item->setText(text);
            } else if (filled) {
                grid_->setItem(row, column, new QTableWidgetItem(text));
            }
        }
    }
    // Every column in sight: the grid is never narrower than its columns, and only grows, so
    // nothing moves while the dialog is open.
    const QAbstractItemView* view = grid_;
    int columns = 0;
    for (int column = 0; column < grid_->columnCount(); ++column) {
        // Each column counts at its header's width or its widest content, whichever is larger. The
        // total also takes both frame edges and the vertical scrollbar's width.
        columns += std::max(grid_->horizontalHeader()->sectionSizeHint(column),
                            view->sizeHintForColumn(column));
    }
    const int width =
        columns + 2 * grid_->frameWidth() + grid_->verticalScrollBar()->sizeHint().width();
    // Only ever raises the minimum width, so a shorter list does not shrink the dialog under the
    // operator.
    if (width > grid_->minimumWidth()) {
        grid_->setMinimumWidth(width);
    }
}

void AdvanceDialog::CloseIfDone() {
    // Called after each model action; the dialog ends as accepted once the model has closed.
    if (!model_.IsOpen()) {
        accept();
    }
}

}  // namespace miradel
