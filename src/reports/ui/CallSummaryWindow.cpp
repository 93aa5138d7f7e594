/*
 * A dialog over CallSummaryModel. The criteria panel edits the model's criteria, Search copies
 * them in and runs the model's search, and Refresh rebuilds the panel, grid and totals from the
 * model. The grid reads the model's rows through ReportTable's count and cell callbacks, so after
 * a model change the window only needs Reload. Print follows the route the model returns. Save
 * asks for a name and hands the export to the model with the chosen encoding, then opens the
 * spreadsheet when the model wrote one.
 */
#include "reports/ui/CallSummaryWindow.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "reports/ui/ReportPreview.h"
#include "reports/ui/SpreadsheetLauncher.h"

namespace miradel {

namespace {

// There is one title per column index from 0 to kSummaryColumnCount - 1, in the order SummaryCell
// is asked for cells.
std::vector<std::string> SummaryHeaders() {
    std::vector<std::string> headers;
    for (int column = 0; column < kSummaryColumnCount; ++column) {
        headers.emplace_back(SummaryColumnTitle(SummaryColumn(column)));
    }
    return headers;
}

}  // namespace

// Both table callbacks capture the model by reference, so the model must outlive this window and
// its table.
CallSummaryWindow::CallSummaryWindow(CallSummaryModel& model, OperatorPrompt& prompt,
                                     QWidget* parent)
    : QDialog(parent),
      model_(model),
      prompt_(prompt),
      criteria_(new CriteriaPanel(this)),
      table_(new ReportTable(
          SummaryHeaders(), [&model] { return static_cast<int>(model.Rows().size()); },
          [&model](int row, int column) {
              return SummaryCell(model.Rows()[static_cast<std::size_t>(row)],
                                 SummaryColumn(column));
          },
          this)),
      grid_(new QTableView(this)),
      count_(new QLabel(this)),
      sum_(new QLabel(this)),
      utf8_(new QCheckBox("UTF-8", this)) {
    setObjectName("call-summary");
    setWindowTitle(kCallSummaryTitle);
    // With a parent, only the parent window is blocked. Without one, the whole application is.
    setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);

    grid_->setModel(table_);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->verticalHeader()->hide();
    grid_->setMinimumSize(640, 280);
    count_->setObjectName("count");
    sum_->setObjectName("sum");
    utf8_->setObjectName("utf8");
    utf8_->setToolTip("Сохранить файл в UTF-8 вместо Windows-1251");

    auto* search = new QPushButton("Поиск", this);
    auto* print = new QPushButton("Печать", this);
    auto* save = new QPushButton("В файл", this);
    auto* close = new QPushButton("Закрыть", this);
    // Search is the default button, so Enter in a criteria field runs the search. The other
    // buttons have auto-default turned off so they do not take Enter instead.
    search->setDefault(true);
    for (QPushButton* button : {print, save, close}) {
        button->setAutoDefault(false);
    }
    auto* collection = new QLabel(QString::fromStdString(model_.CollectionText()), this);
    collection->setObjectName("collection");

    auto* top = new QHBoxLayout;
    top->addWidget(criteria_, 1);
    top->addWidget(search, 0, Qt::AlignBottom);
    auto* totals = new QHBoxLayout;
    totals->addWidget(new QLabel("Итого: ", this));
    totals->addWidget(count_);
    totals->addSpacing(24);
    totals->addWidget(sum_);
    totals->addStretch(1);
    totals->addWidget(collection);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(print);
    buttons->addWidget(save);
    buttons->addWidget(utf8_);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_, 1);
    layout->addLayout(totals);
    layout->addLayout(buttons);

    connect(search, &QPushButton::clicked, this, &CallSummaryWindow::Search);
    connect(print, &QPushButton::clicked, this, &CallSummaryWindow::Print);
    connect(save, &QPushButton::clicked, this, &CallSummaryWindow::Save);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // The clicked row's index goes to OpenReceipt, and the window is refreshed only when
    // OpenReceipt returns true.
    connect(grid_, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (model_.OpenReceipt(static_cast<std::size_t>(index.row()))) {
            Refresh();
        }
    });
    Refresh();
}

void CallSummaryWindow::Refresh() {
    criteria_->Show(model_.Criteria());
    table_->Reload();
    FitColumns(*grid_, 640);
    count_->setText(QString::fromStdString(model_.CountText()));
    sum_->setText(QString::fromStdString(model_.SumText()));
}

void CallSummaryWindow::Search() {
    // The typed criteria are written into the model before it searches. Refresh then shows them
    // back as the search left them, and the grid and totals are already updated when any message
    // appears.
    criteria_->Take(model_.Criteria());
    const std::optional<PromptRequest> problem = model_.Search();
    Refresh();
    if (problem) {
        prompt_.Ask(*problem);
    }
}

void CallSummaryWindow::Print() {
    switch (model_.Print()) {
        case PrintRoute::kPreview:
            ShowCallSummaryPreview(model_.Rows(), this);
            break;
        case PrintRoute::kNoPrinter:
            prompt_.Ask({"Принтер чеков не настроен.", kCallSummaryTitle, PromptButtons::Ok,
                         PromptIcon::Warning});
            break;
        // The job went to the printer, so there is nothing left to show.
        case PrintRoute::kQueued:
            break;
    }
}

void CallSummaryWindow::Save() {
    // Overwrite confirmation is turned off because ExportTo asks its own replace question. The
    // suggested "tmp" becomes "tmp.txt" through ExportFileName.
    const QString file =
        QFileDialog::getSaveFileName(this, "В файл", "tmp", "текстовые данные (*.txt)", nullptr,
                                     QFileDialog::DontConfirmOverwrite);
    if (!file.isEmpty()) {
        SaveAs(file);
    }
}

void CallSummaryWindow::SaveAs(const QString& file) {
    // The encoding is read from the box at save time and stored in the model before the export.
    model_.encoding = utf8_->isChecked() ? ExportEncoding::kUtf8 : ExportEncoding::kCp1251;
    const ExportOutcome outcome = model_.Export(file.toStdString(), prompt_);
    if (outcome.spreadsheet) {
        OpenSpreadsheet(*outcome.spreadsheet, prompt_);
    }
}

}  // namespace miradel
