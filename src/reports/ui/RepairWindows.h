#pragma once
// "Индексы" (reindexing) and "Верификация и восстановление таблиц Paradox" (verification and
// repair) over their models. The work runs on a thread of its own: the window keeps painting
// and the booths keep metering; the window's buttons wait until it is done.
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "common/OperatorPrompt.h"
#include "reports/RepairModels.h"

namespace miradel {

// A piece of maintenance work off the window thread; `done` runs on the window thread. What
// the work hands to the window goes through a queue under a lock of its own, so the hand-over
// never rests on the toolkit's internal locks alone.
class BackgroundWork : public QObject {
    Q_OBJECT

  public:
    explicit BackgroundWork(QObject* parent) : QObject(parent) {}
    ~BackgroundWork() override;
    // Window thread.
    bool Busy() const { return thread_.joinable(); }
    void Start(std::function<void()> work, std::function<void()> done);
    // Any thread: `update` runs on the window thread.
    void Post(std::function<void()> update);

  private:
    Q_INVOKABLE void Drain();

    std::thread thread_;
    std::function<void()> done_;  // window thread only
    std::mutex mutex_;
    std::vector<std::function<void()>> pending_;  // under mutex_
    bool finished_ = false;                       // under mutex_
};

class ReindexWindow : public QDialog {
    Q_OBJECT

  public:
    ReindexWindow(ReindexWindowModel& model, OperatorPrompt& prompt, QWidget* parent = nullptr);

    QComboBox* Tables() const { return tables_; }
    QLabel* Panel(int panel) const { return panel == 1 ? panel1_ : panel2_; }
    BackgroundWork& Work() { return *work_; }
    void Regenerate();

  protected:
    void reject() override;

  private:
    ReindexWindowModel& model_;
    OperatorPrompt& prompt_;
    QComboBox* tables_;
    QLabel* panel1_;
    QLabel* panel2_;
    QPushButton* run_;
    BackgroundWork* work_;
};

class RepairWindow : public QDialog {
    Q_OBJECT

  public:
    RepairWindow(RepairWindowModel& model, OperatorPrompt& prompt, QWidget* parent = nullptr);

    QComboBox* Tables() const { return tables_; }
    QLabel* Message() const { return message_; }
    QLabel* Property(int row) const { return properties_.at(static_cast<std::size_t>(row)); }
    BackgroundWork& Work() { return *work_; }
    void Verify();
    void Rebuild();
    void RepairAll();

  protected:
    void reject() override;

  private:
    void Run(std::function<std::string()> work);

    RepairWindowModel& model_;
    OperatorPrompt& prompt_;
    QComboBox* tables_;
    QLabel* path_;
    QLabel* message_;
    QProgressBar* busy_;
    std::vector<QPushButton*> buttons_;
    std::vector<QLabel*> properties_;
    BackgroundWork* work_;
};

}  // namespace miradel
