/*
 * Shows a PrinterSetupModel in a dialog: each operator action is forwarded to the model, and
 * ShowModel then redraws the fields from it. The column choice, the two text fields and the font
 * and printer sub-dialogs write into the model. OK asks the model whether the window may close; if
 * not, the model's report appears in red. The message label starts with the model's printer
 * problems and is later replaced by a printer-choice error or the OK report.
 */
#include "app/ui/PrinterSetupWindow.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <cmath>

#include "app/ui/Modality.h"
#include "app/ui/PrinterTargetDialog.h"
#include "printing/raw/CupsQueues.h"

namespace miradel {

namespace {

QString Q(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// The font the font dialog opens with: app.cfg keeps no family, so a fixed-pitch one of the
// system with the stored size and style.
QFont StoredFont(const PrinterFont& stored) {
    // The stored size is used only within 1..1000; zero, negative or larger values keep the system
    // font's point size.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (stored.size > 0 && stored.size <= 1000) {
        font.setPointSize(stored.size);
    }
    // Each style bit is tested separately, so any combination of bold, italic, underline and
    // strike-out carries over.
    font.setBold(stored.style & kFontBold);
    font.setItalic(stored.style & kFontItalic);
    font.setUnderline(stored.style & kFontUnderline);
    font.setStrikeOut(stored.style & kFontStrikeOut);
    return font;
}

}  // namespace

PrinterSetupWindow::PrinterSetupWindow(PrinterSetupModel& model, QWidget* parent)
    : QDialog(parent),
      model_(model),
      columns_(new QComboBox(this)),
      distance_(new QLineEdit(this)),
      feed_(new QLineEdit(this)),
      printerText_(new QLabel(this)),
      message_(new QLabel(this)),
      font_(new QPushButton(kFontButtonText, this)),
      printer_(new QPushButton(kPrinterButtonText, this)),
      ok_(new QPushButton(kOkButtonText, this)),
      cancel_(new QPushButton(kCancelButtonText, this)) {
    setWindowTitle(kPrinterSetupTitle);
    MakeModalToOwner(*this);
    // Combo rows follow kColumnChoices, so a row index is the value passed to SetColumns and read
    // back from Columns().
    for (const char* choice : kColumnChoices) {
        columns_->addItem(choice);
    }
    message_->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(new QLabel(kColumnsCaption, this), columns_);
    form->addRow(new QLabel(kDistanceCaption, this), distance_);
    form->addRow(new QLabel(kFeedCaption, this), feed_);
    auto* choices = new QHBoxLayout;
    choices->addWidget(font_);
    choices->addWidget(printer_);
    choices->addWidget(printerText_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // None of the buttons becomes the dialog's default, so Enter in a text field presses nothing.
    for (QPushButton* b : {font_, printer_, ok_, cancel_}) {
        b->setAutoDefault(false);
    }
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(choices);
    layout->addWidget(message_);
    layout->addLayout(buttons);

    // activated fires only on the operator's choice. ShowModel afterwards shows whatever value the
    // model kept.
    connect(columns_, &QComboBox::activated, this, [this](int choice) {
        model_.SetColumns(choice);
        ShowModel();
    });
    // textEdited fires for typing only, not for ShowModel's setText, so the fields do not feed
    // back into the model. Typing is not redrawn per key.
    connect(distance_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.SetDistanceText(text.toStdString()); });
    connect(feed_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.SetFeedText(text.toStdString()); });
    connect(font_, &QPushButton::clicked, this, &PrinterSetupWindow::ChooseFont);
    connect(printer_, &QPushButton::clicked, this, &PrinterSetupWindow::ChoosePrinter);
    connect(ok_, &QPushButton::clicked, this, &PrinterSetupWindow::Ok);
    connect(cancel_, &QPushButton::clicked, this, &PrinterSetupWindow::reject);

    // Joined one per line; an empty list leaves the label empty.
    std::string problems;
    for (const std::string& line : model_.PrinterProblems()) {
        problems += (problems.empty() ? "" : "\n") + line;
    }
    message_->setText(Q(problems));
    ShowModel();
}

void PrinterSetupWindow::ShowModel() {
    // Signals from the combo are held back while it is synced to the model.
    const QSignalBlocker quiet(columns_);
    columns_->setCurrentIndex(model_.Columns());
    // setText runs only when the text differs, since it would move the cursor of a field the
    // operator may be in.
    for (auto [edit, text] :
         {std::pair{distance_, &model_.DistanceText()}, std::pair{feed_, &model_.FeedText()}}) {
        if (edit->text() != Q(*text)) {
            edit->setText(Q(*text));
        }
    }
    printerText_->setText(Q(DescribePrinterTarget(model_.Printer())));
}

void PrinterSetupWindow::ChooseFont() {
    // Opens on a monospaced font with the stored size and style, offering only monospaced fonts.
    QFontDialog dialog(StoredFont(model_.Font()), this);
    dialog.setWindowTitle(kFontButtonText);
    dialog.setOptions(QFontDialog::MonospacedFonts);
    MakeModalToOwner(dialog);
    if (dialog.exec() == QDialog::Accepted) {
        ApplyChosenFont(dialog.selectedFont());
    }
}

void PrinterSetupWindow::ApplyChosenFont(const QFont& font) {
    FontChoice choice;
    // Qt gives -1 for whichever of points and pixels the font was not specified in, so both go to
    // the model. The DPI is the screen's logical value rounded (96.4 gives 96), or 96 when the
    // window has no screen.
    choice.points = font.pointSizeF();
    choice.pixels = font.pixelSize();
    const QScreen* where = screen();
    choice.pixelsPerInch = where ? static_cast<int>(std::lround(where->logicalDotsPerInchY())) : 96;
    choice.bold = font.bold();
    choice.italic = font.italic();
    choice.underline = font.underline();
    choice.strikeOut = font.strikeOut();
    // A false from the model rejects the whole setup window.
    if (!model_.ApplyFont(MakePrinterFont(choice))) {
        reject();
    }
}

void PrinterSetupWindow::ChoosePrinter() {
    // The list is asked for when wanted; a CUPS server that is down answers at once and one
    // that hangs is given up after two seconds, leaving the device file and spool folder.
    PrinterTargetDialog dialog(model_.Printer(), ListCupsQueues(model_.Printer().server, 2000),
                               this);
    // An accepted dialog without a chosen target leaves the model unchanged.
    if (dialog.exec() == QDialog::Accepted && dialog.Chosen()) {
        ApplyPrinterChoice(*dialog.Chosen());
    }
}

void PrinterSetupWindow::ApplyPrinterChoice(const PrinterConfig& config) {
    const std::string error = model_.ApplyPrinter(config);
    // An empty error clears both the red style and the text, which also removes the printer
    // problems shown at opening.
    message_->setStyleSheet(error.empty() ? "" : "color: red");
    message_->setText(Q(error));
    ShowModel();
}

void PrinterSetupWindow::Ok() {
    // ShowModel runs first, so the fields show what the model kept whether the window closes or
    // stays open.
    const PrinterSetupOk outcome = model_.Ok();
    ShowModel();
    if (outcome.CloseWindow()) {
        accept();
        return;
    }
    // The report replaces any earlier message, in red.
    message_->setStyleSheet("color: red");
    message_->setText(Q(outcome.Report()));
}

}  // namespace miradel
