/*
 * A dialog over FiscalProtocolViewerModel with two grids: the protocol rows from Rows() and the
 * set-aside documents from SetAsideRows(). Both are copied into QTableWidget items rather than
 * read live, so each grid has to be redrawn with ShowRows or ShowSetAside after the model changes.
 * Search pushes both date texts into the model and redraws the protocol only when the model
 * accepts them. Choosing a set-aside row shows its lines below. "Повторить" and "Удалить" act on
 * that row's id and then redraw the list.
 */
#include "reports/ui/FiscalProtocolWindow.h"

#include <QBrush>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "reports/ui/ReportTable.h"

namespace miradel {

namespace {

// The length is passed explicitly because a string_view need not be null-terminated.
QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The column count comes from the array size N, so the grid always has exactly as many columns as
// header labels.
template <std::size_t N>
QTableWidget* Grid(const std::array<std::string_view, N>& columns, QWidget* parent) {
    auto* grid = new QTableWidget(0, static_cast<int>(N), parent);
    QStringList headers;
    for (std::string_view column : columns) {
        headers << Text(column);
    }
    grid->setHorizontalHeaderLabels(headers);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Single selection means currentRow names one document for "Повторить" and "Удалить".
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    return grid;
}

}  // namespace

FiscalProtocolWindow::FiscalProtocolWindow(FiscalProtocolViewerModel& model, OperatorPrompt& prompt,
                                           QWidget* parent)
    : QDialog(parent),
      model_(model),
      prompt_(prompt),
      from_(new QLineEdit(this)),
      to_(new QLineEdit(this)),
      rows_(Grid(kProtocolColumns, this)),
      setAside_(Grid(kSetAsideColumns, this)),
      document_(new QPlainTextEdit(this)) {
    setObjectName("fiscal-protocol");
    setWindowTitle(kProtocolViewerCaption);
    setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    for (QLineEdit* date : {from_, to_}) {
        // The mask takes a two-digit year, as in "05.03.09".
        date->setInputMask("99.99.99");
        date->setFixedWidth(date->fontMetrics().horizontalAdvance("00.00.0000") + 16);
    }
    from_->setObjectName("from");
    to_->setObjectName("to");
    rows_->setMinimumHeight(220);
    document_->setReadOnly(true);
    document_->setMaximumHeight(120);

    auto* search = new QPushButton("Поиск", this);
    auto* retry = new QPushButton("Повторить", this);
    auto* drop = new QPushButton("Удалить", this);
    auto* close = new QPushButton("Закрыть", this);
    for (QPushButton* button : {retry, drop, close}) {
        button->setAutoDefault(false);
    }
    search->setDefault(true);
    auto* dates = new QHBoxLayout;
    dates->addWidget(new QLabel(kProtocolFromLabel, this));
    dates->addWidget(from_);
    dates->addSpacing(16);
    dates->addWidget(new QLabel(kProtocolToLabel, this));
    dates->addWidget(to_);
    dates->addStretch(1);
    dates->addWidget(search);
    auto* asideButtons = new QHBoxLayout;
    asideButtons->addWidget(retry);
    asideButtons->addWidget(drop);
    asideButtons->addStretch(1);
    asideButtons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(dates);
    layout->addWidget(rows_, 2);
    layout->addWidget(new QLabel("Документы, отложенные после ошибок ККМ", this));
    layout->addWidget(setAside_, 1);
    layout->addWidget(document_);
    layout->addLayout(asideButtons);

    connect(search, &QPushButton::clicked, this, &FiscalProtocolWindow::Search);
    connect(retry, &QPushButton::clicked, this, [this] { SetAsideAction(true); });
    connect(drop, &QPushButton::clicked, this, [this] { SetAsideAction(false); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // The first argument is the new current row, which is -1 when there is no current cell. The
    // range check then leaves the text empty. Each of the document's lines is followed by a
    // newline.
    connect(setAside_, &QTableWidget::currentCellChanged, this, [this](int row) {
        const auto& rows = model_.SetAsideRows();
        QString text;
        if (row >= 0 && row < static_cast<int>(rows.size())) {
            for (const std::string& line : rows[static_cast<std::size_t>(row)].lines) {
                text += Text(line) + "\n";
            }
        }
        document_->setPlainText(text);
    });
    // The date fields start from the model's own texts, so the window opens on the model's range.
    from_->setText(Text(model_.FromText()));
    to_->setText(Text(model_.ToText()));
    ShowRows();
    ShowSetAside();
}

void FiscalProtocolWindow::Search() {
    model_.SetFromText(from_->text().toStdString());
    model_.SetToText(to_->text().toStdString());
    // When the dates are rejected, the grid keeps the rows of the previous search.
    if (!model_.Search()) {
        prompt_.Ask(
            {"Неверная дата", kProtocolViewerCaption, PromptButtons::Ok, PromptIcon::Warning});
        return;
    }
    ShowRows();
}

void FiscalProtocolWindow::ShowRows() {
    const auto& rows = model_.Rows();
    // setRowCount trims or extends the grid to the new row count before every cell is set again.
    rows_->setRowCount(static_cast<int>(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].cells.size(); ++c) {
            auto* item = new QTableWidgetItem(Text(rows[r].cells[c]));
            // The red flag is applied to every cell of the row.
            if (rows[r].red) {
                item->setForeground(QBrush(Qt::red));
            }
            rows_->setItem(static_cast<int>(r), static_cast<int>(c), item);
        }
    }
    FitColumns(*rows_, 560);
}

void FiscalProtocolWindow::ShowSetAside() {
    const auto& rows = model_.SetAsideRows();
    setAside_->setRowCount(static_cast<int>(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].cells.size(); ++c) {
            setAside_->setItem(static_cast<int>(r), static_cast<int>(c),
                               new QTableWidgetItem(Text(rows[r].cells[c])));
        }
    }
    FitColumns(*setAside_, 560);
    // The document text is cleared on every redraw, so it never shows a row that moved or
    // disappeared.
    document_->clear();
}

void FiscalProtocolWindow::SetAsideAction(bool retry) {
    const int row = setAside_->currentRow();
    const auto& rows = model_.SetAsideRows();
    // With no current row (-1) or an index past the list, the buttons do nothing.
    if (row < 0 || row >= static_cast<int>(rows.size())) {
        return;
    }
    // The document is identified to the model by its id, not by its position in the grid.
    const int64_t id = rows[static_cast<std::size_t>(row)].id;
    if (retry) {
        model_.RetrySetAside(id);
    } else {
        model_.DropSetAside(id);
    }
    // The list is redrawn after either action, because the model may have changed SetAsideRows().
    ShowSetAside();
}

}  // namespace miradel

namespace miradel {

// Each time the route receives this model type, a new modal dialog opens with the parent returned
// by parent() at that moment. exec blocks until the dialog is closed, and the handler always
// returns true. prompt is captured by reference, so it must outlive the registration.
void RegisterFiscalProtocolWindow(WindowRoute& views, OperatorPrompt& prompt,
                                  std::function<QWidget*()> parent) {
    views.Register<FiscalProtocolViewerModel>([&prompt, parent](FiscalProtocolViewerModel& model) {
        FiscalProtocolWindow(model, prompt, parent()).exec();
        return true;
    });
}

}  // namespace miradel
