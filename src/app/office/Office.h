#pragma once
// The office without its windows: it owns the state-file images, the booths, the store, the
// tariff engine, the controller exchange, the receipt printer and the operator log, and runs
// the life of the process: construction (the start-up files), the first tick of the main
// timer (login, priority, controller link, restored booths, till reconciliation), the
// one-second booth tick, the 500 ms save timer, the program state and the orderly exit.
//
// Threads: the caller is the window thread. Everything that touches a booth or the exchange
// runs on the scheduler's thread (the engine thread); the office posts it there and waits.
// With a VirtualScheduler both are the test's thread.
#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/office/Login.h"
#include "app/office/MainMenu.h"
#include "app/wiring/BoothCommands.h"
#include "app/wiring/BoothWiring.h"
#include "app/wiring/StateIndicator.h"
#include "app/wiring/ledger/MoneyLedger.h"
#include "booths/BoothServices.h"
#include "booths/BoothSnapshot.h"
#include "cashdesk/AdvanceDialogResult.h"
#include "cashdesk/KassaWindowModel.h"
#include "common/Clock.h"
#include "common/OperatorLogEvent.h"
#include "common/OperatorPrompt.h"
#include "common/ProgramStatus.h"
#include "common/Scheduler.h"
#include "common/ServiceShelf.h"
#include "common/StopRequest.h"
#include "controller/SerialPort.h"
#include "module/DeskRegistry.h"
#include "module/Module.h"
#include "module/OfficeDuty.h"
#include "printing/raw/FailedPrints.h"
#include "state/AppConfig.h"
#include "state/FixedLineFile.h"
#include "state/KabinCfg.h"
#include "state/KassaDat.h"
#include "state/LoadError.h"

namespace miradel {

inline constexpr const char* kDefaultConfigWarning = "ВНИМАНИЕ! АПП конфигурируется по умолчанию!!";
inline constexpr const char* kDefaultConfigCaption = "Error open file app.cfg";
inline constexpr const char* kPriorityRefused = "Error Set Priority!";
inline constexpr const char* kSaveTimerFailed = "Ошибка таймера сохранения!";
inline constexpr const char* kBoothActive = "Одна из кабин активна!";
inline constexpr const char* kBoothActiveCaption = "Error Close";
inline constexpr const char* kExitQuestion = "Завершить приложение?";
inline constexpr const char* kExitQuestion130F =
    "Завершить приложение\n и отключить ККМ от компьютера?";
inline constexpr const char* kExitQuestionCaption = "Подтвердите выход";
inline constexpr const char* kFiscalLinkLost = "Ошибка связи с ККМ! Режим - Автоном!";
inline constexpr const char* kPrivilegesText = "Временные привилегии администратора";
// At exit, when the receipt printer failed receipts that were not printed again.
inline constexpr const char* kExitLosesFailedReceipts =
    "Есть чеки, не напечатанные принтером (\"Повторить печать чеков\" в меню \"Сервис\").\n"
    "После выхода их нельзя будет напечатать. Выйти?\nЧеков: ";
// At exit, while the fiscal register prints what is queued, and when it cannot.
inline constexpr const char* kExitPrinting = "Печать документов ККМ, осталось: ";
inline constexpr const char* kExitPrintsLater =
    "ККМ не напечатала все документы.\nОни будут напечатаны при следующем запуске программы.\n"
    "Документов: ";

// An operator's movement that neither the database nor money.pending could take did not happen:
// the texts of what he is told, followed by the reason.
inline constexpr const char* kMoneyNotSavedCaption = "Критическая ошибка!";
inline constexpr const char* kAdvanceNotSaved =
    "Аванс не принят: его не удалось записать ни в базу данных, ни в файл money.pending.\n"
    "Деньги у клиента не брать! Кабина не включена.\n";
inline constexpr const char* kTopUpNotSaved =
    "Доплата не принята: ее не удалось записать ни в базу данных, ни в файл money.pending.\n"
    "Деньги у клиента не брать!\n";
inline constexpr const char* kSettlementNotSaved =
    "Расчет не проведен: его не удалось записать ни в базу данных, ни в файл money.pending.\n"
    "Деньги клиенту не выдавать! Кабина осталась включенной.\n";

// Start-up phases.
inline constexpr int kPhaseConstructed = 0;
inline constexpr int kPhaseFirstTick = 1;
inline constexpr int kPhaseRunning = 255;

// What the program around the office provides.
struct OfficeHost {
    Scheduler& scheduler;
    const Clock& clock;
    OperatorPrompt& prompt;
    ProgramStatusSink& status;  // the state indicator and the timer-context errors
    // The booth controller's port for the configured COM index (app.cfg offset 0).
    std::function<std::unique_ptr<SerialPort>(int comIndex)> makePort;
    PasswordDialog askPassword;  // the "Паспорт" dialog; empty: always "Отмена"
    // Sets the process priority (0 normal, 1 high, 2 real time); false when refused. Empty:
    // nothing is changed and nothing refused.
    std::function<bool(int level)> setPriority;
    // Warnings for the engineer that need no answer.
    std::function<void(const std::string&)> note;
    // Every login attempt's result (may be empty).
    std::function<void(const LoginResult&)> onLoginAttempt;
    // Called again and again while the window thread waits for a printer (the fiscal register
    // at exit, the receipt printer's collection printout): the window keeps painting and
    // answering the printers' questions. Never used while waiting for the engine, which asks
    // nothing it waits for. Empty: a plain wait.
    std::function<void()> whileWaiting;
    // The open advance dialog as the booths see it (digits, refresh, close), called on the
    // engine thread. Null: a dialog that hears nothing.
    AdvanceDialogLink* dialog = nullptr;
    // The save timer's own thread; null: it shares the engine's scheduler (tests).
    Scheduler* saveScheduler = nullptr;
    // A plain printer job failed, with the printer's message; called on the printing thread
    // and must not wait (the headless console's `printer:` line). May be empty.
    std::function<void(const std::string& error)> printFailed{};
    // A fiscal document's journal row changed state (the register's worker thread; may be
    // empty): queued 0, started 1, done 2, set aside 3, dropped 4.
    std::function<void(int64_t jobId, int state)> printJobChanged{};
    // Hands a completion to the window thread without waiting (the main window's event loop).
    // Empty: a posted engine call runs at once and its completion follows it (headless mode,
    // tests).
    std::function<void(std::function<void()>)> postToWindow{};
    // The fiscal register's worker steps on this scheduler instead of on a thread of its own
    // (a whole office day in virtual time). Null: a thread of its own.
    Scheduler* fiscalScheduler = nullptr;
    // The LCD and DTMF line's port for its COM index (app.cfg offset 492). Empty: the office
    // has no such line, and opening it fails as with a missing port.
    std::function<std::unique_ptr<SerialPort>(int comIndex)> makeLcdPort{};
    // Called at each step of making money durable (engine thread), for tests and crash probes
    // to stop the office there or make the database refuse. Empty in the office.
    std::function<void(JournalStep)> journalStep{};
    // Requested by the program when a stop signal comes (any thread): the exit's wait for the
    // fiscal register ends at once and asks nothing more. Null: nothing cuts it short.
    const StopRequest* stop = nullptr;
    // What the program itself offers the modules (what needs its windows' toolkit, such as a
    // report's PDF pages), put on the office's shelf before the modules load. The program owns
    // the services for the office's life. Null: nothing.
    const ServiceShelf* programServices = nullptr;
};

enum class ExitOutcome {
    kRefused,    // a booth is active: nothing changes, nothing waits
    kCancelled,  // the operator chose Cancel
    kClosing,    // the office has saved and closes now
};

class OfficeCore;
class FiscalCommands;
class PrintQueue;
class ControllerDebugModel;
class ExchangeDebugView;
class TRFTOR;
class TDMInfo;
class MainOptionsModel;
struct MainOptionsSave;

// The main window's width for the booths of kabin.cfg: the rightmost enabled panel decides.
int MainWindowWidth(const KabinData& kabin);

class Office {
  public:
    Office(std::filesystem::path workDir, OfficeHost host);
    ~Office();
    Office(const Office&) = delete;
    Office& operator=(const Office&) = delete;

    // Construction: kassa.dat, tariffs, ticket.cfg, avans.cfg, app.cfg, kabin.cfg and the
    // booths, the store, the one-second tick and the save timer. The error ends the process.
    std::optional<LoadError> Start();

    // The main window timer (every second): the first call runs the start-up work.
    void MainTimerTick();

    // A shift change ("Смена") or an explicit login with a typed password: one dialog
    // attempt, and on success operator log event 2.
    LoginResult LoginWith(std::string_view password);

    // "Временные привилегии" on: only an administrator's password, and only for an operator
    // without administrator rights; true when the rights were taken. Off always leaves
    // operator rights.
    bool TakeTemporaryPrivileges(std::string_view password);
    void DropTemporaryPrivileges();
    bool TemporaryPrivileges() const { return privileges_; }

    // Closing the window. With no operator on duty nothing is asked and nothing saved.
    ExitOutcome RequestExit();
    // After kClosing: stops the ticks and deletes the booths, on the engine thread. Every
    // way out comes here, and the state files are written on the way.
    void Shutdown();
    // A signal (SIGTERM, SIGINT) ends the office without questions: the link stops, what the
    // booths hold stays in the journal and kabin.cfg for the next start, the state files are
    // written and the end of work logged.
    void Terminate();

    int Phase() const { return phase_.load(); }
    int OperatorOnDuty() const { return operatorOnDuty_; }
    int NotAdministrator() const { return notAdministrator_; }
    bool CloseRequested() const { return closeRequested_; }
    std::string StateText() const;
    bool Autonomous() const;
    bool PreferentialTariff() const { return preferential_.load(); }
    int32_t RestoredTotal() const;
    std::array<bool, kBoothCount> RestoredMarks() const;
    std::string Caption() const;

    KassaData KassaCopy() const;
    AppConfig& Config();
    const std::filesystem::path& WorkDir() const { return workDir_; }

    // Engine operations, run on the engine thread while the caller waits.
    BoothSnapshot Snapshot(int panel);
    std::array<BoothSnapshot, kBoothCount> Snapshots();
    BoothView ViewOf(int panel);
    // What a booth's panel shows now (Kabina::PanelView); engine thread or waits for it.
    BoothView PanelViewOf(int panel);
    // Called on the engine thread at the end of every engine operation after which a panel
    // shows something else (a view changed, a state changed, a redraw waits); it must not
    // wait. Set on the engine thread; empty: nobody is told.
    void SetPanelsChanged(std::function<void()> changed);
    // Both acknowledge only a durable movement: kCommitted or kPendingFile.
    Durability ApplyAdvanceResult(int panel, AdvanceDialogResult result);
    Durability AddAdvance(int panel, int32_t amount);
    // The same, posted: the caller goes on, and `done` comes back on the window thread once
    // the engine has done it (may be empty).
    void PostAdvanceResult(int panel, AdvanceDialogResult result, std::function<void()> done);
    void PostAddAdvance(int panel, int32_t amount, std::function<void()> done);
    void PostBoothEvent(int panel, BoothEvent event, int32_t argument, std::function<void()> done);
    // The booth's dialog-open flag while its advance dialog is shown (posted).
    void PostDialogOpen(int panel, bool open);
    // The booth as its last settlement found it (after billing a talk under way).
    BoothSnapshot LastSettled(int panel);
    // A settlement is about to be made: the talk under way is billed (and the charge made
    // durable) now, and the booth returned as the settlement will find it.
    BoothSnapshot BillTalkForSettlement(int panel);
    // How the money of the last engine operation was kept.
    Durability LastDurability() const { return lastDurability_.load(); }
    // Movements the database has not taken yet (kept in the pending file).
    std::size_t PendingMovements();
    // The till's counter 7 against the sum of 0..6 and the journal's state against the state
    // files, for the engineer's checks.
    MoneyState MoneyStateNow();
    // --- The main window's commands (window thread) ---
    // What the menu guards look at, and the menus as the first tick set them up.
    GuardFacts Facts();
    MenuSetup Menus() const;
    // The login of start-up again (three attempts through the "Паспорт" dialog): "Смена"
    // after its cash window, and the Z report. Writes event 2. After three failures the
    // office closes (CloseRequested), as at start-up.
    LoginResult RunLogin();
    // "Z - отчет" with its question; true when the report was queued (the login follows).
    bool ZReportCommand();
    LocalDateTime Now() const { return host_.clock.Now(); }
    // "Кабина N" → "Применить": the dial-around record, the booth replaced by a new one of the
    // resulting kind and number, kabin.cfg rebuilt. Returns the new window width.
    int ApplyBoothSettings(int panel, const BoothSettingsOutcome& outcome);
    int WindowWidth() const;
    // The dial-around record (app.cfg), -1 none.
    int32_t AroundPanel();
    const Clock& OfficeClock() const { return host_.clock; }

    // The menu commands and headless words the modules carry out.
    const DeskRegistry& ModuleDesk() const { return moduleDesk_; }
    // Where the windows the office opens on its own (outside any menu command) are shown: the
    // main window's dialogs, once they exist. Null (headless mode, tests): none opens, and
    // what waits for one waits for a headless word instead.
    void OpenOwnWindowsWith(WindowOpener* windows);

    // A service a module offers (the LCD line ...), for the office's tests and the gallery;
    // null when none is offered.
    template <class Service>
    Service* Offered() const {
        return shelf_.Find<Service>();
    }

    // Runs a booth click's event for an order booth (event 1).
    void RaiseBoothEvent(int panel, BoothEvent event, int32_t argument);

    // The data module, for the passwords window (through its own interface) and the office's
    // tests; the booths' tables are the engine's.
    TDMInfo& Store();
    // Runs `work` with the booths on the engine thread and waits for it: for the office's own
    // tests; windows read published snapshots instead.
    void WithBooths(const std::function<void(BoothArray&)>& work);

  private:
    // The windows reach these through their own small interfaces only.
    friend class OfficeWindowServices;
    // "Главные опции" → "Применить" once app.cfg was written: the window's fields go over the
    // image as it is now (counters the booths moved meanwhile stay theirs), the fiscal
    // protocol switch and the dial-around mode follow, and app.log gets its date and time
    // lines when its recording was switched on. Nothing changes when nothing was written.
    // `opened` is the image the window was filled from: a counter the operator left as it
    // was (the next receipt and fax numbers) keeps the value the booths have moved it to.
    void MainOptionsApplied(const AppConfigData& opened, const MainOptionsModel& window,
                            const MainOptionsSave& save);

    TRFTOR& TariffEngine();

    // Runs work on the engine thread, commits the money it moved, and hands `done` to the
    // window thread; without a way back to the window it runs at once, `done` after it.
    void Async(std::function<void()> work, std::function<void()> done);

    // Runs work on the engine thread and waits; runs it here when already on it, or when the
    // scheduler no longer takes work.
    // The money the work moved is committed to the journal before the caller hears of it.
    template <class Fn>
    auto OnEngine(Fn&& fn) -> std::invoke_result_t<Fn&> {
        using R = std::invoke_result_t<Fn&>;
        return RunOnEngine([this, &fn]() -> R {
            if constexpr (std::is_void_v<R>) {
                fn();
                AfterEngineWork();
            } else {
                R result = fn();
                AfterEngineWork();
                return result;
            }
        });
    }

    // The same without the commit: for work that commits what it moved itself.
    template <class Fn>
    auto RunOnEngine(Fn&& work) -> std::invoke_result_t<Fn&> {
        using R = std::invoke_result_t<Fn&>;
        if (host_.scheduler.OnSchedulerThread()) {
            return work();
        }
        auto task = std::make_shared<std::packaged_task<R()>>(std::forward<Fn>(work));
        std::future<R> result = task->get_future();
        if (host_.scheduler.ScheduleAt(host_.scheduler.NowMs(), [task] { (*task)(); }) == 0) {
            (*task)();
        }
        // A plain wait: the engine never waits for the window thread (its questions are asked
        // without waiting), so the work it is given here always comes back, and soon.
        return result.get();
    }

    void FirstTick();
    // Engine thread, after each operation: commits what the operation moved.
    void AfterEngineWork();

    // An operator's movement at the desk, and what he is told when it cannot be kept.
    enum class DeskMove { kAdvance, kTopUp, kSettlement };
    static DeskMove DeskMoveOf(AdvanceDialogResult result) {
        return result.Action() == AdvanceAction::kDeposit ? DeskMove::kAdvance
                                                          : DeskMove::kSettlement;
    }
    // Engine thread: runs the movement on the booth of `panel` and commits it. When neither
    // the database nor money.pending takes it, it does not happen: the booth, the till and the
    // receipt counters are put back as they were, the line and the terminal hear nothing of
    // it, no receipt prints, and the operator is told to take (or pay out) no money.
    Durability DeskMovement(int panel, DeskMove move, const std::function<void()>& work);
    // The same posted: `done` comes back on the window thread (see Async).
    void PostDeskMovement(int panel, DeskMove move, std::function<void()> work,
                          std::function<void()> done);
    // Engine thread, after each operation: tells SetPanelsChanged's listener when a panel
    // shows something else now.
    void NotePanelChanges();
    // The orderly way out: each module ends what must end before the last save (Stop, in
    // reverse), then, but for the last step, sees out what is queued (Finish, in reverse).
    void StopModules(StopReason reason);
    // Three attempts through the dialog; after three failures the office closes as with
    // nobody on duty.
    LoginResult LoginProcedure();
    void Login(const LoginResult& result);
    void SetPriority();

    std::filesystem::path workDir_;
    OfficeHost host_;
    // What the modules share, and the modules themselves (OfficeModules), in their order.
    ServiceShelf shelf_;
    DeskRegistry moduleDesk_;
    std::unique_ptr<ModuleContext> context_;
    WindowOpener* ownWindows_ = nullptr;
    std::unique_ptr<OfficeDuty> duty_;  // offered to the modules
    std::vector<std::unique_ptr<Module>> modules_;
    std::unique_ptr<OfficeCore> core_;
    std::atomic<int> phase_{kPhaseConstructed};
    std::atomic<bool> preferential_{false};
    std::atomic<bool> ticking_{false};
    std::atomic<Durability> lastDurability_{Durability::kCommitted};
    bool endLogged_ = false;
    bool started_ = false;  // Start went through: the office may write its files
    int operatorOnDuty_ = -1;
    int notAdministrator_ = -1;
    bool closeRequested_ = false;
    bool defaultsCreated_ = false;
    bool privileges_ = false;
    std::string savedStateText_;
    StateColour savedStateColour_ = StateColour::Black;
    // What each panel showed when the listener was last told (engine thread).
    struct PanelMark {
        uint64_t viewVersion = 0;
        BoothState state = BoothState::kAbsent;
        bool redraw = false;
        friend bool operator==(const PanelMark&, const PanelMark&) = default;
    };
    std::array<PanelMark, kBoothCount> panelMarks_{};
    std::function<void()> panelsChanged_;
};

}  // namespace miradel
