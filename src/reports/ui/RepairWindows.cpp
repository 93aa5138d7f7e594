/*
 * Two maintenance dialogs that hand their model work to a BackgroundWork thread while the window
 * thread keeps drawing. A window copies what the work needs from its widgets, disables its buttons
 * and calls Start. Progress texts and other hand-overs come back through Post, and the done
 * callback restores the widgets and shows the model's prompts. Drain always runs on the window
 * thread through a queued call, and it runs every posted update before it joins the thread and
 * calls done. So Busy stays true until the work's last update has been shown, and the windows
 * refuse to close while Busy.
 */
#include "reports/ui/RepairWindows.h"

#include <QDesktopServices>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QMetaObject>
#include <QUrl>
#include <QVBoxLayout>

namespace miradel {

namespace {

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

// Blocks until a running work returns; done is not run from here.
BackgroundWork::~BackgroundWork() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

void BackgroundWork::Start(std::function<void()> work, std::function<void()> done) {
    // A thread stays joinable until Drain has joined it, so a Start made before the previous
    // work's done has run is ignored, together with its done.
    if (thread_.joinable()) {
        return;
    }
    done_ = std::move(done);
    // The work runs on the new thread; finished_ is set only after it returns, under the same lock
    // as pending_.
    thread_ = std::thread([this, work = std::move(work)] {
        work();
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        // Queued, so Drain runs on the thread that owns this object and not on the worker.
        QMetaObject::invokeMethod(this, "Drain", Qt::QueuedConnection);
    });
}

void BackgroundWork::Post(std::function<void()> update) {
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(update));
    }
    // Each Post queues its own Drain; a Drain that finds the queue already emptied by an earlier
    // one does nothing.
    QMetaObject::invokeMethod(this, "Drain", Qt::QueuedConnection);
}

void BackgroundWork::Drain() {
    std::vector<std::function<void()>> updates;
    bool finished = false;
    {
        std::lock_guard lock(mutex_);
        // Swapping under the lock lets the updates run without holding it, so an update may itself
        // call Post.
        updates.swap(pending_);
        finished = finished_;
        // The work pushes its updates before it sets finished_, so the Drain that sees finished_
        // has already taken every update; clearing the flag keeps later Drains from joining again.
        finished_ = false;
    }
    for (const std::function<void()>& update : updates) {
        update();
    }
    // After the join Busy returns false, so done may re-enable the buttons and a new Start is
    // accepted.
    if (finished && thread_.joinable()) {
        thread_.join();
        // Moved out so done runs once and its captures are released after it.
        if (std::function<void()> done = std::move(done_)) {
            done();
        }
    }
}

ReindexWindow::ReindexWindow(ReindexWindowModel& model, OperatorPrompt& prompt, QWidget* parent)
    : QDialog(parent),
      model_(model),
      prompt_(prompt),
      tables_(new QComboBox(this)),
      panel1_(new QLabel(this)),
      panel2_(new QLabel(this)),
      run_(new QPushButton("Регенерация индексов", this)),
      work_(new BackgroundWork(this)) {
    setObjectName("reindex");
    setWindowTitle(kReindexTitle);
    // Modal to its parent window when it has one, to the whole application otherwise.
    setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    for (const std::string& entry : model_.List()) {
        tables_->addItem(Text(entry));
    }
    for (QLabel* panel : {panel1_, panel2_}) {
        panel->setFrameShape(QFrame::StyledPanel);
        // Both panels keep the width of a sample progress text, so texts up to that length do not
        // resize the fixed-size dialog.
        panel->setMinimumWidth(
            panel->fontMetrics().horizontalAdvance("Регенерация индексов для AVANSINFO..."));
    }
    panel1_->setObjectName("panel1");
    panel2_->setObjectName("panel2");
    auto* close = new QPushButton("Закрыть", this);
    // Not auto-default, so Enter does not pick "Закрыть" as the default button.
    close->setAutoDefault(false);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow("Таблица", tables_);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(run_);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    auto* status = new QHBoxLayout;
    status->addWidget(panel1_, 1);
    status->addWidget(panel2_);
    layout->addLayout(status);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(run_, &QPushButton::clicked, this, &ReindexWindow::Regenerate);
    connect(close, &QPushButton::clicked, this, &ReindexWindow::reject);
    // The model reports progress from the worker thread; Post moves each text onto the window
    // thread, and the panel number picks panel1_ for 1 and panel2_ for any other value.
    model_.show = [this](int panel, const std::string& text) {
        work_->Post([this, panel, text] { Panel(panel)->setText(Text(text)); });
    };
}

void ReindexWindow::Regenerate() {
    if (work_->Busy()) {
        return;
    }
    // The button stays disabled until done runs.
    run_->setEnabled(false);
    setCursor(Qt::BusyCursor);
    // Read here on the window thread, since the worker must not touch the combo box.
    const std::string entry = tables_->currentText().toStdString();
    // Shared by both callbacks: the work fills it and done reads it after the join, so no lock is
    // needed.
    auto failures = std::make_shared<std::vector<ReindexWindowModel::Failure>>();
    work_->Start(
        [this, entry, failures] { *failures = model_.Regenerate(entry); },
        [this, failures] {
            unsetCursor();
            run_->setEnabled(true);
            for (const auto& failure : *failures) {
                // One error prompt per failure, in the order the model returned them.
                prompt_.Ask({failure.text, kReindexTitle, PromptButtons::Ok, PromptIcon::Error});
            }
        });
}

void ReindexWindow::reject() {
    // Escape or "Закрыть" during the work is ignored, so the dialog cannot close while the thread
    // runs.
    if (!work_->Busy()) {
        QDialog::reject();
    }
}

RepairWindow::RepairWindow(RepairWindowModel& model, OperatorPrompt& prompt, QWidget* parent)
    : QDialog(parent),
      model_(model),
      prompt_(prompt),
      tables_(new QComboBox(this)),
      path_(new QLabel(this)),
      message_(new QLabel(this)),
      busy_(new QProgressBar(this)),
      work_(new BackgroundWork(this)) {
    setObjectName("repair");
    setWindowTitle(kRepairTitle);
    setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    for (const std::string& table : model_.List()) {
        tables_->addItem(Text(table));
    }
    message_->setObjectName("message");
    message_->setFrameShape(QFrame::StyledPanel);
    message_->setMinimumWidth(message_->fontMetrics().horizontalAdvance(
                                  "Верификация завершена. Необходимо восстановить таблицу!") +
                              16);
    // Range 0..1 at 0 shows an empty bar while idle; Run switches it to 0..0, which Qt draws as a
    // moving busy indicator.
    busy_->setRange(0, 1);
    busy_->setValue(0);
    busy_->setTextVisible(false);
    auto* verify = new QPushButton("Верификация таблицы", this);
    auto* rebuild = new QPushButton("Восстановление таблицы", this);
    auto* all = new QPushButton("Восстановление всех таблиц", this);
    auto* close = new QPushButton("Закрыть", this);
    // All four buttons, "Закрыть" among them, are disabled together during a run.
    buttons_ = {verify, rebuild, all, close};
    for (QPushButton* button : buttons_) {
        button->setAutoDefault(false);
    }
    auto* form = new QFormLayout;
    form->addRow("Таблица", tables_);
    form->addRow("Путь", path_);
    form->addRow("Сообщение:", message_);
    form->addRow("", busy_);
    auto* row = new QHBoxLayout;
    row->addWidget(verify);
    row->addWidget(rebuild);
    auto* row2 = new QHBoxLayout;
    row2->addWidget(all);
    row2->addStretch(1);
    row2->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(row);
    layout->addLayout(row2);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* properties = new QFormLayout;
    const std::vector<std::pair<std::string, std::string>> shown =
        model_.Properties(tables_->currentText().toStdString());
    for (const auto& [label, value] : shown) {
        auto* field = new QLabel(this);
        properties_.push_back(field);
        properties->addRow(Text(label), field);
    }
    // Index 1 puts the properties after the table form and above the button rows.
    layout->insertLayout(1, properties);
    auto showPath = [this] {
        const std::string table = tables_->currentText().toStdString();
        path_->setText(Text(model_.PathOf(table)));
        message_->clear();
        const auto values = model_.Properties(table);
        // Values are matched to labels by position: with 3 labels and 5 values only the first 3
        // are shown, and with 2 values the third label is not updated.
        for (std::size_t i = 0; i < values.size() && i < properties_.size(); ++i) {
            properties_[i]->setText(Text(values[i].second));
        }
    };
    showPath();
    // Each table change refreshes the path, clears the old message and reloads the properties.
    connect(tables_, &QComboBox::currentTextChanged, this, showPath);
    connect(verify, &QPushButton::clicked, this, &RepairWindow::Verify);
    connect(rebuild, &QPushButton::clicked, this, &RepairWindow::Rebuild);
    connect(all, &QPushButton::clicked, this, &RepairWindow::RepairAll);
    connect(close, &QPushButton::clicked, this, &RepairWindow::reject);
}

void RepairWindow::Run(std::function<std::string()> work) {
    if (work_->Busy()) {
        return;
    }
    for (QPushButton* button : buttons_) {
        button->setEnabled(false);
    }
    setCursor(Qt::BusyCursor);
    busy_->setRange(0, 0);  // moving while the work goes on
    message_->clear();
    // Filled by the work on the worker thread and read by done only after the join.
    auto result = std::make_shared<std::string>();
    work_->Start([work = std::move(work), result] { *result = work(); },
                 [this, result] {
                     // A full bar marks the run as finished.
                     busy_->setRange(0, 1);
                     busy_->setValue(1);
                     unsetCursor();
                     for (QPushButton* button : buttons_) {
                         button->setEnabled(true);
                     }
                     message_->setText(Text(*result));
                     // Prompts the model gathered during the work are asked only now, on the
                     // window thread.
                     for (const PromptRequest& told : model_.Told()) {
                         prompt_.Ask(told);
                     }
                 });
}

void RepairWindow::Verify() {
    const std::string table = tables_->currentText().toStdString();
    // The table name is copied before Run, so the worker never reads the combo box.
    Run([this, table] { return model_.Verify(table).Message(); });
}

void RepairWindow::Rebuild() {
    const std::string table = tables_->currentText().toStdString();
    Run([this, table] { return model_.Rebuild(table).Message(); });
}

void RepairWindow::RepairAll() {
    Run([this] {
        const RepairPassResult pass = model_.RepairAll();
        // Without a log the pass reports only that, whatever the tables' results.
        if (!pass.logCreated) {
            return std::string(kRepairLogOpenFailed);
        }
        // One failed table is enough for kRebuildFailed.
        int failed = 0;
        for (const auto& [table, result] : pass.tables) {
            failed += result.ok ? 0 : 1;
        }
        // The log opens in the desktop's text editor, as the pass's last step.
        work_->Post([log = model_.LogFile()] {
            // LogFile() is read on the worker when captured; the update is pushed before finished_
            // is set, so the log opens before done shows the message.
            QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(log.string())));
        });
        return failed == 0 ? std::string(kRebuildDone) : std::string(kRebuildFailed);
    });
}

void RepairWindow::reject() {
    // Same rule as the reindex window: no closing while the work runs.
    if (!work_->Busy()) {
        QDialog::reject();
    }
}

}  // namespace miradel
