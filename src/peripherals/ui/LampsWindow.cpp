/*
 * Builds the lamps dialog: one two-character field per booth, filled from the model and laid out
 * in two column groups. Apply copies every field back into the model and has the model check and
 * store them. A returned problem is shown as a warning and the dialog stays open; otherwise it is
 * accepted.
 */
#include "peripherals/ui/LampsWindow.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace miradel {

namespace {

// Captions and model fields are taken as UTF-8.
QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Booths fill the first column group, then the second. With sixteen booths this gives 8 rows, and
// panel 9 lands in row 1 of the group starting at grid column 4.
constexpr int kRowsPerColumn = kBoothCount / 2;

}  // namespace

LampsWindow::LampsWindow(LampsModel& model, OperatorPrompt& prompt, QWidget* parent)
    : QDialog(parent), model_(model), prompt_(prompt), apply_(new QPushButton("Применить", this)) {
    setObjectName("lamps");
    setWindowTitle(Text(kLampsTitle));
    // Modal to the window it belongs to: a window outside the office keeps working.
    setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);

    // Two digits and the frame around them.
    const int fieldWidth = QFontMetrics(font()).horizontalAdvance("000") + 12;
    auto* rows = new QGridLayout;
    rows->setHorizontalSpacing(6);
    for (int panel = 0; panel < kBoothCount; ++panel) {
        auto* field = new QLineEdit(Text(model_.Field(panel)), this);
        field->setObjectName(QString("cell%1").arg(panel + 1));
        field->setMaxLength(2);
        field->setFixedWidth(fieldWidth);
        fields_[panel] = field;
        const int row = panel % kRowsPerColumn;
        const int column = (panel / kRowsPerColumn) * 4;  // caption, field, word, gap
        rows->addWidget(new QLabel(Text(LampRowCaption(panel)), this), row, column);
        rows->addWidget(field, row, column + 1);
        rows->addWidget(new QLabel(Text(kLampCellWord), this), row, column + 2);
    }
    // Column 3 is the empty gap between the first group's word and the second group's caption.
    rows->setColumnMinimumWidth(3, 24);

    auto* close = new QPushButton("Закрыть", this);
    apply_->setDefault(true);
    // Only "Применить" answers Enter; a focused "Закрыть" does not take it over.
    close->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(apply_);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(rows);
    layout->addLayout(buttons);
    // The dialog keeps its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(apply_, &QPushButton::clicked, this, &LampsWindow::Apply);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void LampsWindow::Apply() {
    for (int panel = 0; panel < kBoothCount; ++panel) {
        // Every field is handed over, changed or not; whether the cells are valid is for the
        // model's Apply to decide.
        model_.SetField(panel, fields_[panel]->text().toStdString());
    }
    // An empty optional means the cells were stored.
    if (const std::optional<std::string> problem = model_.Apply()) {
        prompt_.Ask({*problem, kLampsTitle, PromptButtons::Ok, PromptIcon::Warning});
        return;
    }
    accept();
}

}  // namespace miradel
