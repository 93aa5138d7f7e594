/*
 * Builds the LCD terminal settings dialog: twelve line fields in six group boxes, two boxes per
 * row. A field is enabled only when LcdFieldEditable allows it. ShowFields fills the fields from
 * the model at construction and after every Apply, so the operator sees the texts as the model
 * stored or cut them. The "©" button asks the model for its service frame and leaves the dialog
 * open.
 */
#include "peripherals/ui/LcdSettingsWindow.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace miradel {

namespace {

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

LcdSettingsWindow::LcdSettingsWindow(LcdSettingsModel& model, OperatorPrompt& prompt,
                                     QWidget* parent)
    : QDialog(parent),
      model_(model),
      prompt_(prompt),
      apply_(new QPushButton("Применить", this)),
      service_(new QPushButton("©", this)) {
    setObjectName("lcdSettings");
    setWindowTitle(Text(model_.Caption()));
    // Modal to the window it belongs to: a window outside the office keeps working.
    setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);

    // Room for a whole terminal line (twenty characters) and a little more.
    const int fieldWidth =
        QFontMetrics(font()).horizontalAdvance(QString(int(kLcdTextMaxBytes) + 4, QChar('0')));
    auto* groups = new QGridLayout;
    for (std::size_t group = 0; group < kLcdGroupCaptions.size(); ++group) {
        auto* box = new QGroupBox(Text(kLcdGroupCaptions[group]), this);
        auto* rows = new QGridLayout(box);
        for (std::size_t row = 0; row < 2; ++row) {
            const std::size_t line = group * 2 + row;
            auto* field = new QLineEdit(box);
            field->setObjectName(QString("line%1").arg(line + 1));
            field->setMinimumWidth(fieldWidth);
            // Disabled fields are still read back and handed to the model in Apply.
            field->setEnabled(LcdFieldEditable(line));
            fields_[line] = field;
            rows->addWidget(new QLabel(row == 0 ? kLcdFirstLine : kLcdSecondLine, box), int(row),
                            0);
            rows->addWidget(field, int(row), 1);
        }
        // Group 3 goes to grid row 1, column 1.
        groups->addWidget(box, int(group / 2), int(group % 2));
    }

    auto* close = new QPushButton("Закрыть", this);
    apply_->setDefault(true);
    close->setAutoDefault(false);
    // Only "Применить" answers Enter, even when another button has focus.
    service_->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(service_);
    buttons->addStretch(1);
    buttons->addWidget(apply_);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(buttons);

    connect(apply_, &QPushButton::clicked, this, &LcdSettingsWindow::Apply);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // The model's service frame is sent without closing the dialog or checking a result.
    connect(service_, &QPushButton::clicked, this, [this] { model_.ServiceFrame(); });
    // This must come after the loop: ShowFields uses every entry of `fields_`, which the groups
    // fill.
    ShowFields();
}

void LcdSettingsWindow::ShowFields() {
    for (std::size_t line = 0; line < kLcdTextCount; ++line) {
        fields_[line]->setText(Text(model_.Field(line)));
        // Long texts are shown from their start rather than from their end.
        fields_[line]->setCursorPosition(0);
    }
}

void LcdSettingsWindow::Apply() {
    for (std::size_t line = 0; line < kLcdTextCount; ++line) {
        model_.SetField(line, fields_[line]->text().toStdString());
    }
    const std::string problem = model_.Apply();
    // The fields are refreshed before the warning, even on failure, so they show what the model
    // now holds.
    ShowFields();
    if (!problem.empty()) {
        prompt_.Ask({problem, kLcdSettingsTitle, PromptButtons::Ok, PromptIcon::Warning});
        return;
    }
    accept();
}

}  // namespace miradel
