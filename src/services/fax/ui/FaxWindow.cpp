/*
 * Builds the fax list dialog over FaxWindowModel and keeps it in step with the model. Each button
 * and view choice calls into the model, then Refresh redraws the whole table and the button states
 * from the model's rows, view and flags. The table's current row is written straight into the
 * model's selected field, and Refresh selects that row again after each redraw. A problem the
 * model returns from settling or printing goes to the operator prompt; an empty return leaves the
 * window as it is.
 */
#include "services/fax/ui/FaxWindow.h"

#include <algorithm>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

namespace miradel {

FaxWindow::FaxWindow(FaxWindowModel& model, OperatorPrompt& prompt, QWidget* parent)
    : QDialog(parent),
      model_(model),
      prompt_(prompt),
      table_(new QTableWidget(this)),
      settle_(new QPushButton("Расчитать", this)),
      receipt_(new QPushButton("Печать чека", this)) {
    setObjectName("fax");
    setWindowTitle(kFaxWindowCaption);
    // Window-modal over a parent when there is one; otherwise modal for the whole application, so
    // nothing else takes input while it is open.
    setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);

    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(kFaxWindowHeading, this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);

    table_->setObjectName("faxes");
    table_->setColumnCount(static_cast<int>(kFaxColumns.size()));
    QStringList headers;
    for (const char* column : kFaxColumns) {
        headers << column;
    }
    table_->setHorizontalHeaderLabels(headers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->setMinimumHeight(260);
    layout->addWidget(table_);

    auto* choice = new QGroupBox("Режим просмотра", this);
    auto* choiceRow = new QVBoxLayout(choice);
    for (std::size_t i = 0; i < kFaxViewNames.size(); ++i) {
        views_[i] = new QRadioButton(kFaxViewNames[i], choice);
        choiceRow->addWidget(views_[i]);
        // i is captured by value, so each button chooses its own view: the i-th name stands for
        // the FaxView whose value is i.
        connect(views_[i], &QRadioButton::clicked, this,
                [this, i] { ChooseView(static_cast<FaxView>(i)); });
    }
    auto* printList = new QPushButton("Печать списка", this);
    auto* close = new QPushButton("Закрыть", this);
    // With auto-default off, none of these becomes the default button when it takes focus, so
    // Enter does not press them.
    for (QPushButton* button : {settle_, receipt_, printList, close}) {
        button->setAutoDefault(false);
    }
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(settle_);
    buttons->addWidget(receipt_);
    buttons->addWidget(printList);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(choice);
    bottom->addStretch(1);
    bottom->addLayout(buttons);
    layout->addLayout(bottom);

    // Only the new row is taken; -1 arrives when the table has no current cell.
    connect(table_, &QTableWidget::currentCellChanged, this,
            [this](int row) { model_.selected = row; });
    connect(settle_, &QPushButton::clicked, this, &FaxWindow::Settle);
    connect(receipt_, &QPushButton::clicked, this, [this] { Show(model_.PrintReceipt()); });
    connect(printList, &QPushButton::clicked, this, [this] { Show(model_.PrintList()); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    Refresh();
}

void FaxWindow::ChooseView(FaxView view) {
    model_.ChooseView(view);
    Refresh();
}

void FaxWindow::Settle() {
    // Off while the settlement runs: a second click has nothing to press.
    settle_->setEnabled(false);
    // The model's result is shown before Refresh, and Refresh decides again whether the button
    // comes back on.
    Show(model_.Settle());
    Refresh();
}

void FaxWindow::Show(const std::optional<PromptRequest>& problem) {
    if (problem) {
        prompt_.Ask(*problem);
    }
}

void FaxWindow::Refresh() {
    // Signals are blocked during the rebuild, so setRowCount and selectRow do not fire
    // currentCellChanged and overwrite model_.selected with a row the operator did not pick.
    const QSignalBlocker blocker(table_);
    const std::vector<FaxRecord>& rows = model_.Rows();
    table_->setRowCount(static_cast<int>(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto cells = FaxWindowModel::Cells(rows[r]);
        for (std::size_t c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(QString::fromStdString(cells[c]));
            // Columns 5 and 6 keep the default alignment; every other cell is right-aligned.
            if (c != 5 && c != 6) {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            table_->setItem(static_cast<int>(r), static_cast<int>(c), item);
        }
    }
    if (model_.selected >= 0) {
        table_->selectRow(model_.selected);
    }
    // Every column whole, in whatever font: the window is as wide as the columns need.
    table_->resizeColumnsToContents();
    // Example: a frame of 1, a scroll bar of 17 and columns summing to 700 give 2 + 17 + 700 =
    // 719. Columns summing to 500 give 519, which is raised to the floor of 620.
    int width = 2 * table_->frameWidth() + table_->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < table_->columnCount(); ++c) {
        width += table_->columnWidth(c);
    }
    table_->setMinimumWidth(std::max(width, 620));
    // The checked radio button is set from the model's view, not from the last click.
    views_[static_cast<int>(model_.View())]->setChecked(true);
    // Settling needs the model's consent and at least one row; this also turns back on the button
    // Settle switched off.
    settle_->setEnabled(model_.SettleEnabled() && !rows.empty());
    receipt_->setEnabled(model_.ReceiptEnabled());
}

}  // namespace miradel
