/*
 * Shows a CalendarWindowModel as a modal month grid, with previous and next buttons, a month title
 * and two note labels. The model holds all calendar state. The dialog passes each click to it
 * (PreviousMonth, NextMonth, Select, DoubleClick) and then redraws everything through ShowModel,
 * so the widgets match the model after every action. A double click may return a PromptRequest,
 * which goes to the OperatorPrompt only after the redraw. The constructor builds the layout,
 * connects the signals and calls ShowModel once, so the dialog opens already filled.
 */
#include "tariff/ui/CalendarWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace miradel {

namespace {

// Builds the QString from the view's pointer and explicit length, so the view need not be
// null-terminated and nothing past size() is read.
QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

CalendarWindow::CalendarWindow(CalendarWindowModel& model, OperatorPrompt& prompt, QWidget* parent)
    : QDialog(parent),
      model_(model),
      prompt_(prompt),
      title_(new QLabel(this)),
      grid_(new QTableWidget(CalendarWindowModel::kRows, CalendarWindowModel::kColumns, this)) {
    setWindowTitle(Text(model_.Caption()));
    // Modal to the window it belongs to: a window outside the office keeps working.
    setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);

    auto* previous = new QPushButton("<", this);
    auto* next = new QPushButton(">", this);
    // In a QDialog, autoDefault buttons can become the default button. Turning it off keeps Enter
    // from flipping the month.
    for (QPushButton* b : {previous, next}) {
        b->setAutoDefault(false);
    }
    title_->setAlignment(Qt::AlignCenter);
    auto* header = new QHBoxLayout;
    header->addWidget(previous);
    // Stretch factor 1 gives the spare width to the title, so the arrows keep their natural size.
    header->addWidget(title_, 1);
    header->addWidget(next);

    QStringList weekdays;
    // The header labels come from the model by column index, so their order matches the columns of
    // the model's cells.
    for (int column = 0; column < CalendarWindowModel::kColumns; ++column) {
        weekdays.append(Text(CalendarWindowModel::WeekdayName(column)));
    }
    grid_->setHorizontalHeaderLabels(weekdays);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The grid only displays: no editing, no Qt selection and no focus. The only highlight is the
    // one ShowModel paints from cell.selected.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::NoSelection);
    grid_->setFocusPolicy(Qt::NoFocus);
    grid_->setMinimumSize(320, 200);

    auto* boldNote = new QLabel(Text(model_.BoldNote()), this);
    auto* clickNote = new QLabel(Text(model_.ClickNote()), this);
    for (QLabel* note : {boldNote, clickNote}) {
        note->setWordWrap(true);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(grid_, 1);
    layout->addWidget(boldNote);
    layout->addWidget(clickNote);

    // Every handler changes the model first and redraws after, so ShowModel always reads the
    // updated state.
    connect(previous, &QPushButton::clicked, this, [this] {
        model_.PreviousMonth();
        ShowModel();
    });
    connect(next, &QPushButton::clicked, this, [this] {
        model_.NextMonth();
        ShowModel();
    });
    connect(grid_, &QTableWidget::cellClicked, this, [this](int row, int column) {
        model_.Select(row, column);
        ShowModel();
    });
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        const std::optional<PromptRequest> message = model_.DoubleClick(row, column);
        ShowModel();  // a failed write still shows the flipped day
        // The prompt is asked after the redraw, so the grid already shows the change while the
        // message is up.
        if (message) {
            prompt_.Ask(*message);
        }
    });
    // Fills the grid before the dialog is first shown.
    ShowModel();
}

// Redraws the title and every cell from one Cells() snapshot. Items are created on the first call
// and reused later, so repeated calls only change text, font and colours.
void CalendarWindow::ShowModel() {
    title_->setText(QString::fromStdString(model_.MonthTitle()));
    const CalendarWindowModel::Grid cells = model_.Cells();
    for (int row = 0; row < CalendarWindowModel::kRows; ++row) {
        for (int column = 0; column < CalendarWindowModel::kColumns; ++column) {
            const CalendarCell& cell = cells[row][column];
            QTableWidgetItem* item = grid_->item(row, column);
            // A new QTableWidget has empty slots, so only the first pass creates items.
            if (item == nullptr) {
                item = new QTableWidgetItem;
                item->setTextAlignment(Qt::AlignCenter);
                grid_->setItem(row, column, item);
            }
            // Day 0 marks a cell outside the month and is shown blank.
            item->setText(cell.day == 0 ? QString() : QString::number(cell.day));
            // Starts from the item's current font so that only the weight changes.
            QFont font = item->font();
            font.setBold(cell.bold);
            item->setFont(font);
            // Colours come from the widget palette, so both selected and plain cells follow the
            // platform theme.
            item->setBackground(cell.selected ? palette().highlight() : palette().base());
            item->setForeground(cell.selected ? palette().highlightedText() : palette().text());
        }
    }
}

}  // namespace miradel
