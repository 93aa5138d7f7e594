/*
 * The same layout and flow as the call summary window, over OfficeReportModel. The grid takes its
 * headers from kOfficeReportColumns and each cell from GridRow(row)[column], reading through
 * callbacks on each request. Search copies the typed criteria in, runs the model's search and
 * refreshes before any message. Print speaks only when there is no printer. Save passes the chosen
 * encoding and name to the model's export.
 */
#include "reports/ui/OfficeReportWindow.h"

#include "reports/ui/SpreadsheetLauncher.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace miradel {

OfficeReportWindow::OfficeReportWindow(OfficeReportModel& model, OperatorPrompt& prompt,
                                       QWidget* parent)
    : QDialog(parent),
      model_(model),
      prompt_(prompt),
      criteria_(new CriteriaPanel(this)),
      table_(new ReportTable(
          {std::begin(kOfficeReportColumns), std::end(kOfficeReportColumns)},
          [&model] { return static_cast<int>(model.GridRowCount()); },
          [&model](int row, int column) {
              // column runs over the header count, so every row GridRow returns needs at least
              // that many cells.
              return model.GridRow(static_cast<std::size_t>(row))[static_cast<std::size_t>(column)];
          },
          this)),
      grid_(new QTableView(this)),
      utf8_(new QCheckBox("UTF-8", this)) {
    setObjectName("office-report");
    setWindowTitle(kOfficeReportTitle);
    setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);

    grid_->setModel(table_);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->verticalHeader()->hide();
    grid_->setMinimumSize(520, 200);
    utf8_->setObjectName("utf8");
    utf8_->setToolTip("Сохранить файл в UTF-8 вместо Windows-1251");

    auto* search = new QPushButton("Поиск", this);
    auto* print = new QPushButton("Печать", this);
    auto* save = new QPushButton("В файл", this);
    auto* close = new QPushButton("Закрыть", this);
    search->setDefault(true);
    for (QPushButton* button : {print, save, close}) {
        button->setAutoDefault(false);
    }
    auto* top = new QHBoxLayout;
    top->addWidget(criteria_, 1);
    top->addWidget(search, 0, Qt::AlignBottom);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(print);
    buttons->addWidget(save);
    buttons->addWidget(utf8_);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);

    connect(search, &QPushButton::clicked, this, &OfficeReportWindow::Search);
    connect(print, &QPushButton::clicked, this, &OfficeReportWindow::Print);
    connect(save, &QPushButton::clicked, this, &OfficeReportWindow::Save);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    Refresh();
}

void OfficeReportWindow::Refresh() {
    criteria_->Show(model_.Criteria());
    table_->Reload();
    FitColumns(*grid_, 420);
}

void OfficeReportWindow::Search() {
    // The model receives the typed criteria before searching, and the panel and grid are refreshed
    // before any message is shown.
    criteria_->Take(model_.Criteria());
    const std::optional<PromptRequest> problem = model_.Search();
    Refresh();
    if (problem) {
        prompt_.Ask(*problem);
    }
}

void OfficeReportWindow::Print() {
    // The other routes need nothing from this window.
    if (model_.Print() == ReportPrintRoute::kNoPrinter) {
        prompt_.Ask({"Принтер чеков не настроен.", kOfficeReportTitle, PromptButtons::Ok,
                     PromptIcon::Warning});
    }
}

void OfficeReportWindow::Save() {
    const QString file =
        QFileDialog::getSaveFileName(this, "В файл", "tmpo", "текстовые файлы (*.txt)", nullptr,
                                     QFileDialog::DontConfirmOverwrite);
    if (!file.isEmpty()) {
        SaveAs(file);
    }
}

void OfficeReportWindow::SaveAs(const QString& file) {
    // The encoding is taken from the box at the moment of saving.
    model_.encoding = utf8_->isChecked() ? ExportEncoding::kUtf8 : ExportEncoding::kCp1251;
    const ExportOutcome outcome = model_.Export(file.toStdString(), prompt_);
    if (outcome.spreadsheet) {
        OpenSpreadsheet(*outcome.spreadsheet, prompt_);
    }
}

}  // namespace miradel
