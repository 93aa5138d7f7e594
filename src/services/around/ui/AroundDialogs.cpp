/*
 * Builds the four dial-around Qt dialogs (settings, information, correction and report) and wires
 * their widgets to their models. On construction each dialog loads its model's text fields into
 * widgets, and it copies the widget text back into the model before calling the model's action
 * (Apply, Search, Delete, Print). The model does the checking and produces the messages. Any
 * message it returns goes to the OperatorPrompt, and each grid is rebuilt from the model's rows
 * after a change. The information window alone owns a copy of its model, deletes itself on close
 * and polls that model on a timer; the other three hold references and are modal to their owner.
 */
#include "services/around/ui/AroundDialogs.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace miradel {

namespace {

// Converts using the view's explicit length, so the text need not be null-terminated; the bytes
// are read as UTF-8.
QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Shows a message only when the model produced one; an empty optional shows nothing.
void Tell(OperatorPrompt& prompt, const std::optional<PromptRequest>& message) {
    if (message) {
        prompt.Ask(*message);
    }
}

// Blocks only the owning window when there is a parent, and the whole application when there is
// none.
void ModalToOwner(QDialog& dialog) {
    dialog.setWindowModality(dialog.parentWidget() != nullptr ? Qt::WindowModal
                                                              : Qt::ApplicationModal);
}

// Shared table setup for the correction and report grids: read-only cells, whole-row single
// selection and no row numbers. Columns are sized to their contents and the last one takes the
// remaining width. Rows start at zero and are set by each dialog's Fill.
QTableWidget* Grid(QWidget* parent, const QStringList& columns) {
    auto* grid = new QTableWidget(0, static_cast<int>(columns.size()), parent);
    grid->setHorizontalHeaderLabels(columns);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setMinimumSize(380, 240);
    return grid;
}

QString SoundFileFilter() {
    return "Файлы сообщений (*.wav);;Все файлы (*)";
}

}  // namespace

// Every field starts from the model's stored text, so the operator edits the current settings;
// nothing is written back until Apply.
AroundSettingsDialog::AroundSettingsDialog(AroundSettingsModel& model, OperatorPrompt& prompt,
                                           QWidget* parent)
    : QDialog(parent),
      model_(model),
      prompt_(prompt),
      answer_(new QLineEdit(Text(model.answerWait), this)),
      pause_(new QLineEdit(Text(model.seriesPause), this)),
      only_(new QCheckBox("Только допустимое к-во звонков", this)),
      allowed_(new QLineEdit(Text(model.allowedCalls), this)),
      test_(new QCheckBox("Включить", this)),
      testNumber_(new QLineEdit(Text(model.testNumber), this)),
      file_(new QLineEdit(Text(model.messageFile), this)) {
    setObjectName("aroundSettings");
    setWindowTitle(AroundSettingsModel::kTitle);
    ModalToOwner(*this);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(AroundSettingsModel::kHeading, this);
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);
    auto* numbers = new QGridLayout;
    numbers->addWidget(new QLabel("Время ожидания ответа абонента (сек.) - ", this), 0, 0);
    numbers->addWidget(answer_, 0, 1);
    numbers->addWidget(new QLabel("Межсерийное время (0.1 сек.) - ", this), 1, 0);
    numbers->addWidget(pause_, 1, 1);
    layout->addLayout(numbers);
    auto* hours = new QGroupBox("Часы работы", this);
    auto* hourGrid = new QGridLayout(hours);
    // Lays out the 24 hour boxes in two rows of twelve: hour h goes to row h / 12, column h % 12,
    // so hour 13 lands in row 1, column 1; box h mirrors model.hours[h].
    for (int h = 0; h < 24; ++h) {
        hours_[h] = new QCheckBox(QString::number(h), hours);
        hours_[h]->setChecked(model.hours[static_cast<std::size_t>(h)]);
        hourGrid->addWidget(hours_[h], h / 12, h % 12);
    }
    layout->addWidget(hours);
    only_->setChecked(model.onlyAllowedCalls);
    layout->addWidget(only_);
    auto* allowedRow = new QHBoxLayout;
    allowedRow->addWidget(new QLabel("Допустимое к-во звонков - ", this));
    allowedRow->addWidget(allowed_);
    layout->addLayout(allowedRow);
    auto* test = new QGroupBox(" Тест ", this);
    auto* testRow = new QHBoxLayout(test);
    test_->setChecked(model.TestMode());
    // Limits the test number to seven digit positions; the correction dialog's search field uses
    // the same mask.
    testNumber_->setInputMask("9999999");
    testRow->addWidget(test_);
    testRow->addWidget(new QLabel("Номер телефона", test));
    testRow->addWidget(testNumber_);
    layout->addWidget(test);
    auto* fileGroup = new QGroupBox(" Имя файла сообщения ", this);
    auto* fileRow = new QHBoxLayout(fileGroup);
    auto* browse = new QPushButton("Обзор", fileGroup);
    // Browse and Close lose auto-default, leaving Apply as the auto-default button, so Enter in a
    // field applies rather than opening the chooser or closing.
    browse->setAutoDefault(false);
    fileRow->addWidget(file_);
    fileRow->addWidget(browse);
    layout->addWidget(fileGroup);
    auto* apply = new QPushButton("Применить", this);
    auto* close = new QPushButton("Закрыть", this);
    close->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(apply);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // Fixes the dialog at its layout's size, so the operator cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The test-mode box writes to the model at once, not at Apply, so a toggle reaches the model
    // even if the dialog is then closed without applying.
    connect(test_, &QCheckBox::toggled, this, [this](bool on) { model_.SetTestMode(on); });
    connect(browse, &QPushButton::clicked, this, [this] {
        // The chooser starts from the current file text; a cancelled chooser returns an empty
        // string and leaves the field unchanged.
        const QString chosen =
            QFileDialog::getOpenFileName(this, "Обзор", file_->text(), SoundFileFilter());
        if (!chosen.isEmpty()) {
            file_->setText(chosen);
        }
    });
    connect(apply, &QPushButton::clicked, this, &AroundSettingsDialog::Apply);
    // Closing rejects, so edited fields are dropped and exec does not return Accepted.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// Copies every widget into the model first, then lets the model check and store the values. On a
// reported problem the message is shown and the dialog stays open with the operator's entries;
// only an Apply with no problem accepts the dialog, which ends exec with Accepted.
void AroundSettingsDialog::Apply() {
    model_.answerWait = answer_->text().toStdString();
    model_.seriesPause = pause_->text().toStdString();
    for (std::size_t h = 0; h < hours_.size(); ++h) {
        model_.hours[h] = hours_[h]->isChecked();
    }
    model_.onlyAllowedCalls = only_->isChecked();
    model_.allowedCalls = allowed_->text().toStdString();
    model_.testNumber = testNumber_->text().toStdString();
    model_.messageFile = file_->text().toStdString();
    if (const auto problem = model_.Apply()) {
        prompt_.Ask(*problem);
        return;
    }
    accept();
}

// model_ is declared before file_, so when file_ is built model_ already holds the moved-in model;
// file_ must read model_, not the moved-from parameter.
AroundInfoDialog::AroundInfoDialog(AroundInfoModel model, QWidget* parent)
    : QDialog(parent),
      model_(std::move(model)),
      file_(new QLineEdit(Text(model_.messageFile), this)),
      apply_(new QPushButton("Применить", this)) {
    setObjectName("aroundInfo");
    setWindowTitle(AroundInfoModel::kTitle);
    // The dialog deletes itself when closed; the registration in AroundWindows.cpp tracks it
    // through a QPointer, which then becomes null.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    // Five empty labels, filled by Refresh from the model's lines.
    for (QLabel*& line : lines_) {
        line = new QLabel(this);
        layout->addWidget(line);
    }
    auto* fileGroup = new QGroupBox("Имя файла сообщения", this);
    auto* fileRow = new QHBoxLayout(fileGroup);
    auto* browse = new QPushButton("Обзор", fileGroup);
    // The path is read-only and changes only in the browse handler, which updates the model's
    // choice and the field together.
    file_->setReadOnly(true);
    fileRow->addWidget(file_);
    fileRow->addWidget(browse);
    layout->addWidget(fileGroup);
    auto* ok = new QPushButton("OK", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(apply_);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Apply starts disabled and is re-enabled only when the model's ApplyEnabled says so, checked
    // after each choice and after each Apply.
    apply_->setEnabled(false);

    connect(browse, &QPushButton::clicked, this, [this] {
        const QString chosen =
            QFileDialog::getOpenFileName(this, "Обзор", file_->text(), "Файлы сообщений(*.wav)");
        if (!chosen.isEmpty()) {
            model_.Choose(chosen.toStdString());
            file_->setText(chosen);
            apply_->setEnabled(model_.ApplyEnabled());
        }
    });
    connect(apply_, &QPushButton::clicked, this, [this] {
        model_.Apply();
        apply_->setEnabled(model_.ApplyEnabled());
    });
    // OK calls the model's Apply before closing, whether or not the Apply button is enabled.
    connect(ok, &QPushButton::clicked, this, [this] {
        model_.Apply();
        close();
    });
    // Polls the model every 500 ms and redraws only when it reports a change; the timer is a
    // member, so it stops when the dialog is deleted.
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (model_.Changed()) {
            Refresh();
        }
    });
    timer_.start(500);
    // Fills the labels once now, so they are not blank for the first half second.
    Refresh();
}

void AroundInfoDialog::Refresh() {
    const std::vector<std::string> lines = model_.Lines();
    // Stops at the shorter of the five labels and the model's lines: extra lines are ignored and
    // surplus labels keep their previous text.
    for (std::size_t i = 0; i < lines_.size() && i < lines.size(); ++i) {
        lines_[i]->setText(Text(lines[i]));
    }
}

AroundCorrectionDialog::AroundCorrectionDialog(AroundCorrectionModel& model, OperatorPrompt& prompt,
                                               QWidget* parent)
    : QDialog(parent),
      model_(model),
      prompt_(prompt),
      grid_(Grid(this, {"Номер", "Неуспешно", "Успешно"})),
      number_(new QLineEdit(this)) {
    setObjectName("aroundCorrection");
    setWindowTitle(AroundCorrectionModel::kTitle);
    ModalToOwner(*this);
    number_->setInputMask("9999999");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("Введите номер телефона", this));
    row->addWidget(number_);
    auto* search = new QPushButton("Поиск", this);
    auto* remove = new QPushButton("Удалить", this);
    auto* close = new QPushButton("Закрыть", this);
    remove->setAutoDefault(false);
    close->setAutoDefault(false);
    row->addWidget(search);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(remove);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(search, &QPushButton::clicked, this, &AroundCorrectionDialog::Search);
    connect(number_, &QLineEdit::returnPressed, this, &AroundCorrectionDialog::Search);
    // The model receives the grid's current row just before deleting, which may differ from the
    // row Search selected; with no current row Qt gives -1. The grid is then rebuilt from the
    // model.
    connect(remove, &QPushButton::clicked, this, [this] {
        model_.SetCurrent(grid_->currentRow());
        model_.Delete();
        Fill();
    });
    // The model's Close is called before the dialog is accepted.
    connect(close, &QPushButton::clicked, this, [this] {
        model_.Close();
        accept();
    });
    Fill();
}

// Rebuilds the whole grid: setRowCount drops or adds rows, and setItem replaces each cell, with
// the table deleting the item it held. The model's current row is then selected again when it is
// non-negative.
void AroundCorrectionDialog::Fill() {
    const auto& rows = model_.Rows();
    grid_->setRowCount(static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int r = static_cast<int>(i);
        grid_->setItem(r, 0, new QTableWidgetItem(QString::number(rows[i].number)));
        grid_->setItem(r, 1, new QTableWidgetItem(QString::number(rows[i].badAttempts)));
        grid_->setItem(r, 2, new QTableWidgetItem(QString::number(rows[i].goodAttempts)));
    }
    if (model_.Current() >= 0) {
        grid_->selectRow(model_.Current());
    }
}

// Reached by the button or by Enter in the number field. The model gets the typed text, any
// message it returns is shown, and a found row is selected without refilling the grid.
void AroundCorrectionDialog::Search() {
    model_.numberText = number_->text().toStdString();
    Tell(prompt_, model_.Search());
    if (model_.Current() >= 0) {
        grid_->selectRow(model_.Current());
    }
}

// The dates start from the model's texts; the number field stays disabled until search by number
// is switched on.
AroundReportDialog::AroundReportDialog(AroundReportModel& model, OperatorPrompt& prompt,
                                       QWidget* parent)
    : QDialog(parent),
      model_(model),
      prompt_(prompt),
      from_(new QLineEdit(Text(model.fromText), this)),
      to_(new QLineEdit(Text(model.toText), this)),
      byNumber_(new QCheckBox("Включить поиск по номеру", this)),
      number_(new QLineEdit(this)),
      grid_(Grid(this, {"Номер", "Продолж.", "Время", "Дата"})) {
    setObjectName("aroundReport");
    setWindowTitle(AroundReportModel::kTitle);
    ModalToOwner(*this);
    auto* layout = new QVBoxLayout(this);
    auto* dates = new QGridLayout;
    dates->addWidget(new QLabel("Начальная дата чч.мм.гг", this), 0, 0);
    dates->addWidget(from_, 0, 1);
    dates->addWidget(new QLabel("Конечная дата чч.мм.гг", this), 1, 0);
    dates->addWidget(to_, 1, 1);
    dates->addWidget(byNumber_, 2, 0);
    dates->addWidget(new QLabel("Ввести номер", this), 3, 0);
    dates->addWidget(number_, 3, 1);
    layout->addLayout(dates);
    layout->addWidget(grid_);
    auto* search = new QPushButton("Поиск", this);
    auto* print = new QPushButton("Печать", this);
    auto* close = new QPushButton("Закрыть", this);
    print->setAutoDefault(false);
    close->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(search);
    buttons->addWidget(print);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    number_->setEnabled(false);

    connect(search, &QPushButton::clicked, this, &AroundReportDialog::Search);
    connect(number_, &QLineEdit::returnPressed, this, &AroundReportDialog::Search);
    // Switching number search copies the date fields into the model and refills the grid at once;
    // the typed number is copied only by Search.
    connect(byNumber_, &QCheckBox::toggled, this, [this](bool on) {
        number_->setEnabled(on);
        if (on) {
            number_->setFocus();
        }
        model_.fromText = from_->text().toStdString();
        model_.toText = to_->text().toStdString();
        model_.SetByNumber(on);
        Fill();
    });
    // A false return from the model's Print brings a warning; a true one shows nothing.
    connect(print, &QPushButton::clicked, this, [this] {
        if (!model_.Print()) {
            prompt_.Ask({"Принтер не настроен", "Печать", PromptButtons::Ok, PromptIcon::Warning});
        }
    });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    Fill();
}

// Each row is turned into cells by AroundReportModel::Cells, and each cell goes to the column of
// the same index among the four set up in the constructor.
void AroundReportDialog::Fill() {
    const auto& rows = model_.Rows();
    grid_->setRowCount(static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto cells = AroundReportModel::Cells(rows[i]);
        for (std::size_t c = 0; c < cells.size(); ++c) {
            grid_->setItem(static_cast<int>(i), static_cast<int>(c),
                           new QTableWidgetItem(Text(cells[c])));
        }
    }
}

// Copies all four inputs, including the number-search switch, before searching, then shows any
// message and refills the grid even when a message was shown.
void AroundReportDialog::Search() {
    model_.fromText = from_->text().toStdString();
    model_.toText = to_->text().toStdString();
    model_.byNumber = byNumber_->isChecked();
    model_.numberText = number_->text().toStdString();
    Tell(prompt_, model_.Search());
    Fill();
}

}  // namespace miradel
