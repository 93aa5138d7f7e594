#include "OfficeDay.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>
#include <fmt/ranges.h>

#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <queue>
#include <random>
#include <regex>
#include <set>
#include <stdexcept>

#include "AnsweredTalks.h"
#include "DayMemory.h"
#include "FiscalChecks.h"
#include "Invariants.h"
#include "KabSim.h"
#include "LcdSim.h"
#include "app/office/Headless.h"
#include "app/office/Office.h"
#include "app/wiring/BoothWiring.h"
#include "booths/fax/KabinaFax.h"
#include "common/AtomicFile.h"
#include "common/BoothCodes.h"
#include "common/Clock.h"
#include "common/Cp1251.h"
#include "common/OperatorPrompt.h"
#include "common/ProgramStatus.h"
#include "common/Scheduler.h"
#include "controller/MemoryLink.h"
#include "controller/PortStandIns.h"
#include "simulators/demo/DemoFolder.h"
#include "sound/SoundImage.h"
#include "state/AppConfig.h"
#include "state/AppConfigFields.h"
#include "state/KabinCfg.h"
#include "state/StateFiles.h"
#include "store/PendingJournal.h"
#include "store/StoreError.h"
#include "tariff/Trftor.h"

namespace miradel::sim {

namespace {

constexpr const char* kServicePassword = "qzr40316258";
constexpr int64_t kSecond = 1000;
constexpr const char* kAckJournal = "sim-acks";
constexpr int kAroundLinePanel = 15;  // the dial-around line, when the day has one
constexpr const char* kAroundListName = "around.txt";
constexpr int32_t kAroundFirstNumber = 3000001;  // the list's numbers have seven digits
constexpr std::size_t kAroundNumberDigits = 7;

using crash::ReceiptIn;

bool IsOk(const std::vector<std::string>& answer) {
    return !answer.empty() && answer.back().rfind("ok", 0) == 0;
}

std::string MoneyText(int32_t hundredths) {
    return fmt::format("{}.{:02}", hundredths / 100, hundredths % 100);
}

// "12.34" → 1234; "MM:SS" → seconds.
int64_t ParseHundredths(const std::string& text) {
    long units = 0;
    unsigned cents = 0;
    return std::sscanf(text.c_str(), "%ld.%u", &units, &cents) == 2 ? units * 100 + cents : -1;
}
int64_t ParseMinutesSeconds(const std::string& text) {
    long minutes = 0;
    long seconds = 0;
    return std::sscanf(text.c_str(), "%ld:%ld", &minutes, &seconds) == 2 ? minutes * 60 + seconds
                                                                         : -1;
}

// The operator log's entries are a separator line, the date (DD.MM.YYYY), the time and the
// event's lines; they must come in the order they happened.
std::optional<std::string> OperatorLogOutOfOrder(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return "hdop.log is missing";
    }
    std::string line;
    std::string previous;
    int number = 0;
    int afterSeparator = -1;
    std::string date;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.find_first_not_of('=') == std::string::npos && !line.empty()) {
            afterSeparator = 0;
            continue;
        }
        if (afterSeparator == 0) {
            date = line;
            afterSeparator = 1;
        } else if (afterSeparator == 1) {
            afterSeparator = -1;
            if (date.size() != 10 || line.size() != 8) {
                return fmt::format("hdop.log line {}: no date and time after the separator",
                                   number);
            }
            const std::string when =
                date.substr(6, 4) + date.substr(3, 2) + date.substr(0, 2) + line;
            if (when < previous) {
                return fmt::format("hdop.log line {}: an entry of {} {} comes after a later one",
                                   number, date, line);
            }
            previous = when;
        }
    }
    return std::nullopt;
}

enum class Client { kAway, kWaiting, kDialling, kRinging, kTalking, kLeaving, kIncoming };

struct Booth {
    Client client = Client::kAway;
    int32_t receipt = 0;
    int talks = 0;
    uint64_t visit = 0;    // actions of an earlier visit find a newer one and do nothing
    AnsweredTalk dialled;  // the number dialled last, priced as its last digit went
    int talk = -1;         // the answered talk going on (an index of the day's talks)
};

// A day's worth of frames is not kept: the listener checks them as they come.
lcdsim::LcdSimOptions TerminalOptions() {
    lcdsim::LcdSimOptions options;
    options.keepRecords = false;
    return options;
}

class Day {
  public:
    explicit Day(const DayOptions& options)
        : options_(options),
          clock_({2026, 3, 2, 8, 0, 0, 0, 1}),
          scheduler_(clock_),
          link_(clock_),
          controller_(link_.DeviceEnd(), scheduler_),
          random_(options.seed) {}

    DayReport Run() {
        const int64_t resumeAt = TakeUpDay();
        report_.resumedAtMs = resumeAt;
        scheduler_.RunFor(resumeAt);
        SetUp(resumeAt > 0);
        const int64_t closing = static_cast<int64_t>(options_.hours * 3600 * kSecond);
        for (int panel = 0; panel < options_.booths; ++panel) {
            const BoothSnapshot booth = office_->Snapshot(panel);
            if (booth.state == BoothState::kSwitchedOff || booth.state == BoothState::kAbsent) {
                ScheduleArrival(panel, scheduler_.NowMs());
            } else {
                ComeBackForMoney(panel, booth.receiptNumber);
            }
        }
        PlanFaults(closing);
        PlanIncoming(closing);
        if (journal_) {
            KeepProgress();
        }
        After(kSecond, [this] { MainTick(); });
        After(60 * kSecond, [this] { CheckMinute(); });
        PlanRefusals();
        // The day: the sim's own agenda between runs of the office's scheduler.
        const int64_t lastOrder = closing + 3600 * kSecond;
        while (!agenda_.empty()) {
            if (options_.stopOnSignal && StopSignalled()) {
                // The office closes in order, as on a signal: its talks stay for the next run.
                office_->Terminate();
                report_.stoppedBySignal = true;
                report_.simulatedMs = scheduler_.NowMs();
                return report_;
            }
            Action next = agenda_.top();
            agenda_.pop();
            if (next.atMs > lastOrder) {
                break;
            }
            scheduler_.RunFor(next.atMs - scheduler_.NowMs());
            next.work();
            if (scheduler_.NowMs() >= closing && AllAway()) {
                break;
            }
        }
        scheduler_.RunFor(5 * kSecond);
        Close();
        report_.simulatedMs = scheduler_.NowMs();
        Check();
        return report_;
    }

  private:
    struct Action {
        int64_t atMs;
        uint64_t sequence;
        std::function<void()> work;
        bool operator<(const Action& other) const {  // the earliest on top
            return atMs != other.atMs ? atMs > other.atMs : sequence > other.sequence;
        }
    };

    void At(int64_t ms, std::function<void()> work) {
        agenda_.push({std::max(ms, scheduler_.NowMs()), sequence_++, std::move(work)});
    }
    void After(int64_t ms, std::function<void()> work) {
        At(scheduler_.NowMs() + ms, std::move(work));
    }
    // For the booth's current visit only.
    void Then(int panel, int64_t ms, std::function<void(Booth&)> work) {
        const uint64_t visit = booths_[panel].visit;
        After(ms, [this, panel, visit, work = std::move(work)] {
            if (booths_[panel].visit == visit) {
                work(booths_[panel]);
            }
        });
    }
    int64_t Uniform(int64_t low, int64_t high) {
        return low + static_cast<int64_t>(random_() % static_cast<uint64_t>(high - low + 1));
    }
    bool Chance(double p) { return static_cast<double>(random_() % 1'000'000) < p * 1e6; }
    int64_t Exponential(double meanMs) {
        const double u = (static_cast<double>(random_() % 1'000'000) + 0.5) / 1e6;
        return static_cast<int64_t>(-std::log(u) * meanMs);
    }

    // A resumable day on a folder where it ran before goes on two minutes after the last
    // progress it recorded (the office was down meanwhile), with the movements the office
    // acknowledged then. Returns where the day goes on, 0 for a day begun afresh.
    int64_t TakeUpDay() {
        if (!options_.resumable) {
            return 0;
        }
        const std::optional<int64_t> reached = ReadDayProgress(options_.folder);
        if (!reached && std::filesystem::exists(options_.folder / kAckJournal)) {
            // Our own day killed while its folder was being prepared: nothing was acknowledged
            // yet, so it begins afresh.
            std::error_code ec;
            std::filesystem::remove_all(options_.folder, ec);
        }
        const bool resuming = reached.has_value();
        std::filesystem::create_directories(options_.folder);
        journal_ = std::make_unique<AckJournal>(options_.folder / kAckJournal);
        if (!resuming) {
            return 0;
        }
        journal_->LoadInto(acks_);
        return *reached + 2 * 60 * kSecond;
    }

    void SetUp(bool resuming) {
        if (!resuming) {
            PrepareFolder();
        }
        if (!link_.DeviceEnd().Open(kControllerLineSettings)) {
            throw std::runtime_error("the simulated controller's end of the cable does not open");
        }
        controller_.Start();
        if (options_.lcdLine) {
            ListenToTerminals();
            if (!terminals_.Start()) {
                throw std::runtime_error("the simulated terminal line does not open");
            }
        }
        OfficeHost host{scheduler_,
                        clock_,
                        prompt_,
                        status_,
                        [this](int) { return std::make_unique<LentPort>(link_.PcEnd()); },
                        [this]() -> std::optional<std::string> {
                            if (typed_) {
                                return std::nullopt;
                            }
                            typed_ = true;
                            return std::string(kServicePassword);
                        },
                        {},
                        [](const std::string&) {},
                        {},
                        {},
                        nullptr,
                        nullptr,
                        {},
                        {},
                        {},
                        &scheduler_,
                        [this](int) -> std::unique_ptr<SerialPort> {
                            return std::make_unique<LentPort>(lcdLink_.PcEnd());
                        },
                        [this](JournalStep step) { JournalStepTaken(step); }};
        office_ = std::make_unique<Office>(options_.folder, host);
        if (auto error = office_->Start()) {
            throw std::runtime_error("the office does not start: " + error->text);
        }
        scheduler_.RunFor(kSecond);
        office_->MainTimerTick();
        desk_ = std::make_unique<HeadlessCommands>(*office_,
                                                   [this](int64_t ms) { scheduler_.RunFor(ms); });
        if (options_.aroundNumbers > 0) {
            StartDialAround(resuming);
        }
        // The day's own copy of the tariffs, to know what each number costs.
        TariffLoad load = TRFTOR::Load(options_.folder, clock_);
        if (!load.engine) {
            throw std::runtime_error("the day cannot read the office's tariffs");
        }
        tariffEngine_ = std::move(load.engine);
        tariffs_ = std::make_unique<TrftorTariffs>(*tariffEngine_);
    }

    static bool StopSignalled() {
        sigset_t pending;
        sigemptyset(&pending);
        return sigpending(&pending) == 0 && sigismember(&pending, SIGTERM) == 1;
    }

    // The stretch in which the database refuses, a few minutes from a moment of this run.
    void PlanRefusals() {
        if (options_.handOverKill == DayOptions::HandOverKill::kNone) {
            return;
        }
        refuseFromMs_ = scheduler_.NowMs() + Uniform(1, 10) * 60 * kSecond;
        refuseUntilMs_ = refuseFromMs_ + Uniform(2, 5) * 60 * kSecond;
    }

    // The database refusing, and the office killed as it hands money.pending over.
    void JournalStepTaken(JournalStep step) {
        const int64_t now = scheduler_.NowMs();
        if (step == JournalStep::kCommitDatabase && now >= refuseFromMs_ && now < refuseUntilMs_) {
            throw StoreError("APPD.sqlite: database is locked (the day's fault)");
        }
        std::error_code ec;
        if (options_.handOverKill == DayOptions::HandOverKill::kAfterCommit &&
            step == JournalStep::kDatabaseCommitted &&
            std::filesystem::exists(options_.folder / kPendingJournalName, ec)) {
            ::raise(SIGKILL);
        }
        if (options_.handOverKill == DayOptions::HandOverKill::kAfterUnlink &&
            step == JournalStep::kPendingUnlinked) {
            ::raise(SIGKILL);
        }
    }

    void PrepareFolder() {
        namespace fs = std::filesystem;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(options_.folder, ec)) {
            if (entry.path().filename() != kAckJournal) {
                throw std::runtime_error(options_.folder.string() + " is not empty");
            }
        }
        const std::string prepared =
            office::PrepareDemoFolder(options_.folder, MIRADEL_DEMO_EXAMPLES);
        if (!prepared.empty()) {
            throw std::runtime_error(prepared);
        }
        if (auto error = office::ListenOnFreeRemotePorts(options_.folder); !error.empty()) {
            throw std::runtime_error(error);
        }
        WriteTariffSet();
        if (options_.everyKind) {
            const std::string placed = office::PlaceEveryBoothKind(options_.folder);
            if (!placed.empty()) {
                throw std::runtime_error(placed);
            }
            // Outgoing faxes are metered from the answer, as the automatic booths' calls.
            EditAppConfig([](AppConfigData& config) { config.Set(appcfg::kFaxTariffStart, 1); });
        }
        if (!options_.fiscalEmulator.empty()) {
            UseFiscalEmulator();
        }
        if (options_.lcdLine) {
            UseLcdLine();
        }
        if (options_.aroundNumbers > 0) {
            UseDialAround();
        }
        if (journal_ && !WriteDayProgress(options_.folder, 0)) {
            throw std::runtime_error("the day's progress cannot be written");
        }
    }

    // Panel 16 a dial-around line with its message and list; the other panels automatic booths.
    void UseDialAround() {
        const auto wav = ToneWav(5000, 440);
        std::string list;
        for (int i = 0; i < options_.aroundNumbers; ++i) {
            list += std::to_string(kAroundFirstNumber + 2 * i + i % 2) + "\r\n";
        }
        KabinData kabin;
        for (int panel = 0; panel < kBoothCount; ++panel) {
            kabin.Record(panel) = {
                1, static_cast<int16_t>(panel + 1),
                KindCode(panel == kAroundLinePanel ? BoothKind::kAround : BoothKind::kAvtomat), 0};
        }
        const auto kabinBytes = kabin.ToBytes();
        for (const auto& [name, bytes] :
             {std::pair{std::string("around.waw"), wav},
              std::pair{std::string(kAroundListName),
                        std::vector<uint8_t>(list.begin(), list.end())},
              std::pair{std::string("kabin.cfg"),
                        std::vector<uint8_t>(kabinBytes.begin(), kabinBytes.end())}}) {
            if (const std::string error = WriteFileAtomically(options_.folder / name, bytes);
                !error.empty()) {
                throw std::runtime_error(error);
            }
        }
        EditAppConfig([](AppConfigData& d) {
            d.Set(appcfg::kAroundPanel, kAroundLinePanel);
            d.Set(appcfg::kAroundHours, std::string(24, '1'));
        });
    }

    // The run starts with the day (again after a restart: the run flag is not kept) and
    // stops before the office closes.
    void StartDialAround(bool resuming) {
        controller_.SetCalledParties(kAroundLinePanel, {[](const std::string& number) {
                                         return (number.back() - '0') % 2 == 1;
                                     }});
        // The list is formed once; a run killed before it was goes on to form it.
        if (!resuming || office_->Config().Get(appcfg::kAroundTableSize) == 0) {
            const auto loaded =
                desk_->Execute("around load " + (options_.folder / kAroundListName).string());
            if (!IsOk(loaded)) {
                report_.deskRefusals.push_back("around load: " + loaded.back());
            }
        }
        const auto started = desk_->Execute("around start");
        if (!IsOk(started)) {
            report_.deskRefusals.push_back("around start: " + started.back());
        }
    }

    // Every attempt recorded once: a result row for each successful attempt, the counters equal
    // to the rows (a number taken when a run stopped may be unrecorded).
    void CheckDialAround(SQLite::Database& db, std::vector<std::string>& problems) {
        const auto one = [&db](const char* sql) {
            SQLite::Statement q(db, sql);
            q.executeStep();
            return q.getColumn(0).getInt64();
        };
        const int64_t rows = one("SELECT COUNT(*) FROM TABLEROUND");
        const int64_t good = one("SELECT TOTAL(GOOD_ATTEMPT) FROM RINGROUND");
        const int64_t bad = one("SELECT TOTAL(BAD_ATTEMPT) FROM RINGROUND");
        AppConfig config{AppConfigData::Defaults()};
        LoadAppConfig(options_.folder, config);
        const int64_t attempts = config.Get(appcfg::kAroundAttempts);
        const int64_t successes = config.Get(appcfg::kAroundSuccesses);
        report_.aroundTaken = static_cast<int>(attempts);
        report_.aroundRecorded = static_cast<int>(good + bad);
        report_.aroundDelivered = static_cast<int>(rows);
        if (rows != good) {
            problems.push_back(fmt::format(
                "dial-around: {} result rows but {} successful attempts on the list", rows, good));
        }
        if (successes != good) {
            problems.push_back(
                fmt::format("dial-around: the counter says {} successful attempts, the list {}",
                            successes, good));
        }
        if (attempts < good + bad) {
            problems.push_back(fmt::format("dial-around: {} numbers taken but {} attempts recorded",
                                           attempts, good + bad));
        }
        // Every attempt needs a call dialled in full, and a call is recorded once; every
        // message played is a result row (but for a run stopped during it). Only a day of one
        // run saw every call at the far end.
        if (!options_.resumable) {
            int64_t dialled = 0;
            for (const std::string& number : aroundCalls_) {
                // (a frame the office repeated on a line fault may add a digit)
                dialled += number.size() >= kAroundNumberDigits ? 1 : 0;
            }
            if (good + bad > dialled) {
                problems.push_back(fmt::format(
                    "dial-around: {} attempts recorded but only {} calls dialled in full",
                    good + bad, dialled));
            }
            if (rows > aroundMessages_ || rows < aroundMessages_ - 1) {
                problems.push_back(
                    fmt::format("dial-around: {} messages played into the line but {} result rows",
                                aroundMessages_, rows));
            }
        }
    }

    // The demonstration office's long-distance zones, and before them (the first matching
    // prefix wins) free emergency numbers, flat-price information numbers, local numbers and
    // two international zones.
    void WriteTariffSet() {
        const auto write = [this](const char* name, const std::string& utf8) {
            const std::string bytes = Utf8ToCp1251(utf8);
            const std::string error = WriteFileAtomically(
                options_.folder / name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
            if (!error.empty()) {
                throw std::runtime_error(error);
            }
        };
        const auto hours = [](int price) {
            std::string line;
            for (int h = 0; h < 24; ++h) {
                line += " " + std::to_string(price);
            }
            return line;
        };
        const auto record = [&](int zone, int price) {
            const std::string line = "T" + std::to_string(zone) + hours(price) + "\r\n";
            return line + line;
        };
        const auto prefixes = ReadWholeFile(options_.folder / "prefix.dat");
        if (!prefixes) {
            throw std::runtime_error("prefix.dat of the demo folder cannot be read");
        }
        write("prefix.dat",
              "09-95-3-3\r\n0-90-2-2\r\n2-4-7-2\r\n3-4-7-2\r\n4-4-7-2\r\n5-4-7-2\r\n"
              "810-2-14-5\r\n" +
                  Cp1251ToUtf8(std::string(prefixes->begin(), prefixes->end())));
        write("kz_90.dat", "1 1 Пожарная\r\n2 1 Полиция\r\n3 1 Скорая\r\n");
        write("zt_90.dat", record(1, 0));
        std::string info;
        std::string city;
        for (int d = 0; d <= 9; ++d) {
            info += std::to_string(d) + " 1 Справочная\r\n";
            city += std::to_string(d) + " 1 Город\r\n";
        }
        write("kz_95.dat", info);
        write("zt_95.dat", record(1, 300));
        write("kz_4.dat", city);
        write("zt_4.dat", record(1, 50));
        write("kz_2.dat", "49 1 Германия\r\n44 1 Великобритания\r\n33 2 Франция\r\n");
        write("zt_2.dat", record(1, 900) + record(2, 1200));
    }

    // app.cfg names the 130Ф register as the receipt device, fiscal.cfg its plug-in.
    void EditAppConfig(const std::function<void(AppConfigData&)>& edit) {
        const auto bytes = ReadWholeFile(options_.folder / "app.cfg");
        if (!bytes || bytes->size() != AppConfigData::kSize) {
            throw std::runtime_error("app.cfg of the demo folder cannot be read");
        }
        AppConfigData::Bytes image{};
        std::copy(bytes->begin(), bytes->end(), image.begin());
        AppConfigData config = AppConfigData::FromBytes(image);
        edit(config);
        const std::string error =
            WriteFileAtomically(options_.folder / "app.cfg",
                                std::vector<uint8_t>(config.bytes().begin(), config.bytes().end()));
        if (!error.empty()) {
            throw std::runtime_error(error);
        }
    }

    void UseFiscalEmulator() {
        if (!std::filesystem::exists(options_.fiscalEmulator)) {
            throw std::runtime_error("no register emulator at " + options_.fiscalEmulator.string());
        }
        const bool m114 = Register114();
        EditAppConfig([m114](AppConfigData& config) {
            config.Set(appcfg::kReceiptDevice, m114 ? kReceiptMercury1141F : kReceiptMercury130F);
        });
        const std::string cfg =
            std::string(m114 ? "m114f" : "m130f") + " = " + options_.fiscalEmulator.string() + "\n";
        const std::string error = WriteFileAtomically(options_.folder / "fiscal.cfg",
                                                      std::vector<uint8_t>(cfg.begin(), cfg.end()));
        if (!error.empty()) {
            throw std::runtime_error(error);
        }
    }

    // Texts on the booths' terminals, their lamps (booth n on cell n) and dialling by tones.
    void UseLcdLine() {
        EditAppConfig([](AppConfigData& config) {
            config.Set(appcfg::kLcdTerminals, true);
            config.Set(appcfg::kDtmf, true);
            config.Set(appcfg::kLightingControl, true);
            std::array<uint8_t, 16> cells{};
            for (int panel = 0; panel < kBoothCount; ++panel) {
                cells[panel] = static_cast<uint8_t>(panel + 1);
            }
            config.Set(appcfg::kLampMap, cells);
        });
    }

    // Pacing faults and lamps, as the terminal-line simulator tells them.
    void ListenToTerminals() {
        lcdsim::LcdListener listener;
        listener.screen = [this](int, const lcdsim::Screen&) { ++report_.terminalScreens; };
        listener.lamp = [this](int cell, bool on) { lamps_[cell] = on; };
        listener.violation = [this](const std::string& text) {
            if (pacingFaults_++ == 0) {
                report_.violations.push_back("the terminal line: " + text);
            }
        };
        terminals_.SetListener(std::move(listener));
    }

    bool Register114() const {
        return !options_.fiscalEmulator.empty() &&
               options_.fiscalModel == crash::RegisterModel::kMercury1141F;
    }

    // The operator prints a report on the 114.1Ф register; a Z report is followed by the login
    // it asks for.
    void PrintReport(const char* command) {
        const bool z = std::string(command) == "zreport";
        if (z) {
            prompt_.Queue(PromptAnswer::Yes);  // "print the Z report?"
        }
        const auto answer = desk_->Execute(command);
        if (!IsOk(answer)) {
            report_.deskRefusals.push_back(std::string(command) + ": " + answer.back());
            return;
        }
        if (!z) {
            ++report_.xReports;
            return;
        }
        const auto login = desk_->Execute(std::string("login ") + kServicePassword);
        if (IsOk(login)) {
            ++report_.zReports;
        } else {
            report_.deskRefusals.push_back("login after the Z report: " + login.back());
        }
    }

    void RegisterControl(const std::string& text) {
        (void)WriteFileAtomically(
            options_.folder / crash::EmulatorFile(options_.fiscalModel, ".ctl"),
            std::vector<uint8_t>(text.begin(), text.end()));
    }

    // What must hold at every moment, checked once a simulated minute: the till adds up, no
    // booth holds a negative advance, and no booth has charged and still holds more than it
    // took. The first violation of each kind is kept, with its time.
    void CheckMinute() {
        const KassaData kassa = office_->KassaCopy();
        int64_t sum = 0;
        for (int i = 0; i < 7; ++i) {
            sum += kassa.Get(i);
        }
        const int64_t minute = scheduler_.NowMs() / 60'000;
        const auto note = [&](const std::string& kind, const std::string& text) {
            if (minuteViolations_.insert(kind).second) {
                report_.violations.push_back(
                    fmt::format("at {:02}:{:02}: {}", 8 + minute / 60, minute % 60, text));
            }
        };
        if (sum != kassa.Get(kKassaTotal)) {
            note("till", fmt::format("counter 7 is {} but counters 0..6 add up to {}",
                                     kassa.Get(kKassaTotal), sum));
        }
        const auto booths = office_->Snapshots();
        for (int panel = 0; panel < options_.booths; ++panel) {
            const BoothSnapshot& b = booths[panel];
            int64_t charged = 0;
            for (const InfoKabin& call : b.records) {
                charged += call.charge;
            }
            if (b.advanceLeft < 0) {
                note("negative",
                     fmt::format("panel {} holds a negative advance {}", panel + 1, b.advanceLeft));
            } else if (charged + b.advanceLeft > b.advanceTaken) {
                note("invented", fmt::format("panel {} charged {} and holds {} of the {} it took",
                                             panel + 1, charged, b.advanceLeft, b.advanceTaken));
            }
        }
        After(60 * kSecond, [this] { CheckMinute(); });
    }

    // Every 30 s of the office's time, however it passes (the clients' agenda, a desk command
    // that waits, the end of the day waiting for the register), so that a run taken up two
    // minutes after the last record never goes back before anything the office wrote.
    void KeepProgress() {
        if (!WriteDayProgress(options_.folder, scheduler_.NowMs()) && !progressFailed_) {
            progressFailed_ = true;
            report_.violations.push_back("the day's progress cannot be written");
        }
        scheduler_.ScheduleAt(scheduler_.NowMs() + 30 * kSecond, [this] { KeepProgress(); });
    }

    void MainTick() {
        office_->MainTimerTick();
        After(kSecond, [this] { MainTick(); });
    }

    bool AllAway() const {
        for (int panel = 0; panel < options_.booths; ++panel) {
            if (booths_[panel].client != Client::kAway) {
                return false;
            }
        }
        return true;
    }

    // Arrivals follow the hour: few in the morning and late, most around midday.
    void ScheduleArrival(int panel, int64_t fromMs) {
        const double hour = static_cast<double>(fromMs) / 3'600'000.0;
        const double shape = 0.4 + 1.2 * std::exp(-std::pow((hour - 6.0) / 4.0, 2));
        const double rate = std::max(0.1, options_.clientsPerBoothHour * shape);
        const int64_t at = fromMs + Exponential(3'600'000.0 / rate);
        if (at >= static_cast<int64_t>(options_.hours * 3600 * kSecond)) {
            return;
        }
        At(at, [this, panel] { Arrive(panel); });
    }

    void Arrive(int panel) {
        Booth& b = booths_[panel];
        if (b.client != Client::kAway) {
            return;
        }
        if (deskHolds_ > 0) {
            // The operator waits for the booths to empty before a shift change or a
            // collection: the client waits a minute.
            After(60 * kSecond, [this, panel] { Arrive(panel); });
            return;
        }
        static constexpr int32_t kAmounts[] = {100,  200,  300,  500,  500,
                                               1000, 1000, 1500, 2000, 5000};
        const int32_t amount = kAmounts[Uniform(0, std::size(kAmounts) - 1)];
        ++report_.clients;
        const auto answer =
            desk_->Execute(fmt::format("advance {} {}", panel + 1, MoneyText(amount)));
        const auto receipt = IsOk(answer) ? ReceiptIn(answer.back()) : std::nullopt;
        if (!receipt) {
            ++report_.advancesRefused;
            ScheduleArrival(panel, scheduler_.NowMs());
            return;
        }
        acks_.advances[*receipt] = amount;
        if (journal_) {
            journal_->Advance(*receipt, amount);
        }
        ++b.visit;
        b.client = Client::kWaiting;
        b.receipt = *receipt;
        b.talks = 0;
        Then(panel, Uniform(3, 10) * kSecond, [this, panel](Booth&) { Lift(panel); });
    }

    // Numbers of every class the office's tariffs price (free, flat, local, long-distance,
    // international), numbers they do not know, and wrong digits.
    std::string DrawNumber() {
        const int64_t kind = Uniform(0, 99);
        if (kind < 5) {
            return fmt::format("0{}", Uniform(1, 3));  // free
        }
        if (kind < 10) {
            return fmt::format("09{}", Uniform(0, 9));  // flat price a call
        }
        if (kind < 30) {
            return fmt::format("{}{:06}", Uniform(2, 5), Uniform(0, 999'999));  // local
        }
        if (kind < 80) {
            static const char* kCodes[] = {"495", "812", "343"};
            return fmt::format("8{}{:07}", kCodes[Uniform(0, 2)], Uniform(0, 9'999'999));
        }
        if (kind < 88) {
            static const char* kCountries[] = {"49", "44", "33"};
            return fmt::format("810{}{:09}", kCountries[Uniform(0, 2)], Uniform(0, 999'999'999));
        }
        if (kind < 94) {
            ++report_.unpricedNumbers;
            return fmt::format("8999{:07}", Uniform(0, 9'999'999));
        }
        ++report_.unpricedNumbers;
        return fmt::format("1{:02}", Uniform(0, 99));  // no prefix starts so
    }

    void Lift(int panel) {
        Booth& b = booths_[panel];
        b.client = Client::kDialling;
        controller_.Lift(panel);
        std::string number = DrawNumber();
        // The fax and remote-line booths look their prefix up at the fifth digit and know no
        // free or flat numbers: their clients dial whole numbers.
        while ((panel == kFaxPanel || panel == kVinosPanel) && options_.everyKind &&
               number.size() < 5) {
            number = DrawNumber();
        }
        b.dialled = {};
        b.dialled.number = number;
        const std::size_t stopAfter = Chance(0.05) ? Uniform(1, number.size() - 1) : number.size();
        int64_t at = Uniform(1, 3) * kSecond;
        // One client in three dials by tones where the booths have DTMF detectors.
        const bool tones = options_.lcdLine && Chance(1.0 / 3);
        report_.toneDialling += tones ? 1 : 0;
        for (std::size_t i = 0; i < stopAfter; ++i) {
            const int digit = number[i] == '0' ? 10 : number[i] - '0';
            Then(panel, at, [this, panel, digit, tones](Booth&) {
                if (tones) {
                    terminals_.SendDigit(panel, digit);
                } else {
                    controller_.Dial(panel, digit);
                }
            });
            at += Uniform(250, 1200);
        }
        if (stopAfter < number.size()) {
            ++report_.midDialHangUps;
            Then(panel, at + Uniform(1, 4) * kSecond, [this, panel](Booth&) { HangUp(panel); });
            return;
        }

        Then(panel, at + Uniform(2, 6) * kSecond, [this, panel](Booth& b) {
            if (Chance(0.15)) {
                ++report_.unanswered;
                b.client = Client::kRinging;
                Then(panel, Uniform(10, 30) * kSecond, [this, panel](Booth&) { HangUp(panel); });
                return;
            }
            Answer(panel);
        });
    }

    // What a number costs now, found as the booth finds it: the prefix at the third, fourth or
    // fifth digit, the tariff at the analysis length.
    AnsweredTalk::Priced Price(const std::string& digits) {
        AnsweredTalk::Priced priced;
        std::optional<PrefixMatch> prefix;
        for (std::size_t n = 3; n <= std::min<std::size_t>(5, digits.size()) && !prefix; ++n) {
            prefix = tariffs_->FindPrefix(digits.substr(0, n));
        }
        const bool analysed = prefix && prefix->analysisLength > 0 &&
                              digits.size() >= static_cast<std::size_t>(prefix->analysisLength);
        priced.tariff =
            analysed ? tariffs_->TariffNow(digits.substr(0, prefix->analysisLength)) : -1;
        priced.numberLength = prefix ? prefix->numberLength : 0;
        priced.flat = prefix && prefix->zoneFile >= 95;
        return priced;
    }

    void Answer(int panel) {
        Booth& b = booths_[panel];
        b.client = Client::kTalking;
        controller_.Answer(panel);
        ++report_.calls;
        AnsweredTalk answered = b.dialled;
        answered.panel = panel;
        answered.receipt = b.receipt;
        answered.answeredMs = scheduler_.NowMs();
        const BoothSnapshot booth = office_->Snapshot(panel);
        answered.advance = booth.advanceLeft;
        answered.stateAtAnswer = booth.state;
        answered.boothNumber = booth.digits;
        answered.dialled = Price(answered.number);
        answered.held =
            Price(answered.boothNumber.empty() ? answered.number : answered.boothNumber);
        if (panel == kFaxPanel && options_.everyKind) {
            // The fax booth's price of a minute: the tariff times the fax coefficient.
            const float coefficient = office_->Config().Get(appcfg::kFaxCoefficient);
            for (AnsweredTalk::Priced* priced : {&answered.dialled, &answered.held}) {
                if (priced->tariff > 0) {
                    priced->tariff = FaxPriceOfMinute(priced->tariff, coefficient);
                }
            }
        }
        b.talk = static_cast<int>(talks_.size());
        talks_.push_back(std::move(answered));
        const int64_t talk = std::min<int64_t>(Exponential(80'000) + kSecond, 900 * kSecond);
        if (Chance(0.1)) {
            Then(panel, Uniform(0, talk), [this, panel](Booth& b) {
                if (b.client == Client::kTalking) {
                    TopUp(panel, b);
                }
            });
        }
        if (Chance(0.03)) {  // the client turns the inductor to call the operator
            Then(panel, Uniform(0, talk), [this, panel](Booth& b) {
                if (b.client == Client::kTalking) {
                    ++report_.inductorTurns;
                    controller_.Inductor(panel);
                }
            });
        }
        Then(panel, talk, [this, panel](Booth&) { HangUp(panel); });
    }

    void TopUp(int panel, Booth& b) {
        const int32_t amount = static_cast<int32_t>(Uniform(1, 10) * 100);
        const auto key = std::make_pair(b.receipt, amount);
        ++acks_.topUpsSent[key];
        if (journal_) {
            journal_->TopUpSent(b.receipt, amount);
        }
        const auto answer =
            desk_->Execute(fmt::format("topup {} {}", panel + 1, MoneyText(amount)));
        if (IsOk(answer)) {
            if (auto r = ReceiptIn(answer.back()); r && *r == b.receipt) {
                ++acks_.topUps[key];
                if (journal_) {
                    journal_->TopUp(b.receipt, amount);
                }
                ++report_.topUps;
                if (b.client == Client::kTalking && b.talk >= 0) {
                    talks_[b.talk].toppedUp += amount;
                    ++talks_[b.talk].topUps;
                }
            }
        }
    }

    void HangUp(int panel) {
        Booth& b = booths_[panel];
        if (b.client == Client::kTalking) {
            if (b.talk >= 0) {
                talks_[b.talk].hungUpMs = scheduler_.NowMs();
                talks_[b.talk].stateAtHangUp = office_->Snapshot(panel).state;
                b.talk = -1;
            }
            controller_.Clear(panel);
            ++b.talks;
        }
        controller_.HangUp(panel);
        b.client = Client::kLeaving;
        if (b.talks < 3 && Chance(0.3)) {
            Then(panel, Uniform(3, 8) * kSecond, [this, panel](Booth&) { Lift(panel); });
            return;
        }
        Then(panel, Uniform(3, 8) * kSecond, [this, panel](Booth&) { Settle(panel); });
    }

    // A client whose booth the office restored after it was down comes back to the desk for
    // the rest of the advance.
    void ComeBackForMoney(int panel, int32_t receipt) {
        Booth& b = booths_[panel];
        ++b.visit;
        b.client = Client::kLeaving;
        b.receipt = receipt;
        b.talks = 0;
        Then(panel, Uniform(5, 60) * kSecond, [this, panel](Booth&) { Settle(panel); });
    }

    void Settle(int panel) {
        Booth& b = booths_[panel];
        const int64_t how = Uniform(0, 99);
        const char* way = how < 65 ? "print" : how < 90 ? "calc" : "unclaimed";
        const auto answer = desk_->Execute(fmt::format("settle {} {}", panel + 1, way));
        if (IsOk(answer)) {
            if (auto r = ReceiptIn(answer.back())) {
                acks_.settlements.push_back(*r);
                if (journal_) {
                    journal_->Settlement(*r);
                }
                ++report_.settlements;
            }
        } else if (office_->Snapshot(panel).state != BoothState::kSwitchedOff) {
            // Not settled and still on (a message box the desk cannot answer): try again.
            Then(panel, 5 * kSecond, [this, panel](Booth&) { Settle(panel); });
            return;
        }
        b.client = Client::kAway;
        ++b.visit;
        ScheduleArrival(panel, scheduler_.NowMs());
    }

    // The universal and fax booths' lines ring now and then; a ring finds the booth free (a
    // client at it has the line).
    static constexpr int kVinosPanel = kBoothCount - 3;
    static constexpr int kUniverPanel = kBoothCount - 2;
    static constexpr int kFaxPanel = kBoothCount - 1;
    void PlanIncoming(int64_t closing) {
        if (!options_.everyKind || options_.incomingPerHour <= 0) {
            return;
        }
        for (const int panel : {kUniverPanel, kFaxPanel}) {
            if (panel >= options_.booths) {
                continue;
            }
            for (int64_t at =
                     scheduler_.NowMs() + Exponential(3'600'000.0 / options_.incomingPerHour);
                 at < closing; at += Exponential(3'600'000.0 / options_.incomingPerHour)) {
                At(at, [this, panel] { Ring(panel); });
            }
        }
    }

    void Ring(int panel) {
        Booth& b = booths_[panel];
        if (b.client != Client::kAway || deskHolds_ > 0 ||
            office_->Snapshot(panel).state != BoothState::kSwitchedOff) {
            return;
        }
        ++b.visit;
        b.client = Client::kIncoming;
        ++report_.rings;
        controller_.Inductor(panel);
        if (panel == kFaxPanel) {
            const int64_t seconds = Uniform(20, 600);
            Then(panel, 500, [this, panel, seconds](Booth&) {
                controller_.Answer(panel);
                Then(panel, seconds * kSecond, [this, panel](Booth&) {
                    // A fax the booth took (the answer not lost on a faulty line) is handed
                    // over as the line clears.
                    const bool taken = office_->Snapshot(panel).state == BoothState::kIncomingTalk;
                    controller_.HangUp(panel);
                    report_.faxesIn += taken ? 1 : 0;
                    After(Uniform(10, 120) * kSecond, [this] { TypePages(0); });
                    IncomingEnded(panel);
                });
            });
            return;
        }
        Then(panel, Uniform(2, 6) * kSecond, [this, panel](Booth&) {
            controller_.Lift(panel);
            ++report_.incomingTalks;
            const int64_t talk = std::min<int64_t>(Exponential(60'000) + kSecond, 600 * kSecond);
            Then(panel, talk, [this, panel](Booth&) {
                controller_.HangUp(panel);
                IncomingEnded(panel);
            });
        });
    }

    // The booth shows "включен" for five seconds, then the client of the day may come.
    void IncomingEnded(int panel) {
        Then(panel, 7 * kSecond, [this, panel](Booth& b) {
            b.client = Client::kAway;
            ++b.visit;
            ScheduleArrival(panel, scheduler_.NowMs());
        });
    }

    // The operator types the oldest waiting fax's page count (now and then wrong first).
    void TypePages(int attempt) {
        static const char* kWrong[] = {"три", "-2", "99999999999", ""};
        if (attempt == 0 && Chance(0.1)) {
            const auto refused =
                desk_->Execute(fmt::format("answer-fax {}", kWrong[Uniform(0, 2)]));
            if (IsOk(refused)) {
                report_.violations.push_back("a wrong page count was taken: " + refused.back());
            } else {
                ++report_.pageRefusals;
            }
        }
        const auto answer = desk_->Execute(fmt::format("answer-fax {}", Uniform(0, 20)));
        if (!IsOk(answer)) {
            if (answer.back().find("no incoming fax waits") == std::string::npos && attempt < 20) {
                After(30 * kSecond, [this, attempt] { TypePages(attempt + 1); });
            }
            return;
        }
        ++report_.faxesRecorded;
        // "ok fax N pages P sum S": most clients pay for their fax when they take it.
        static const std::regex kRecorded("ok fax ([0-9]+) pages");
        std::smatch m;
        const std::string& line = answer.back();
        if (std::regex_search(line, m, kRecorded) && Chance(0.8)) {
            const std::string number = m[1];
            After(Uniform(1, 30) * 60 * kSecond, [this, number] { SettleFax(number, 0); });
        }
    }

    void SettleFax(const std::string& number, int attempt) {
        const auto answer = desk_->Execute("fax settle " + number);
        if (IsOk(answer)) {
            ++report_.faxesSettled;
            if (Chance(0.05)) {  // clicked twice: refused, pays nothing
                if (IsOk(desk_->Execute("fax settle " + number))) {
                    report_.violations.push_back("fax " + number + " was settled twice");
                }
            }
        } else if (answer.back().find("paid already") == std::string::npos && attempt < 10) {
            After(60 * kSecond, [this, number, attempt] { SettleFax(number, attempt + 1); });
        }
    }

    void PlanFaults(int64_t closing) {
        const auto plan = [&](double perHour, auto&& fault) {
            if (perHour <= 0) {
                return;
            }
            for (int64_t at = scheduler_.NowMs() + Exponential(3'600'000.0 / perHour); at < closing;
                 at += Exponential(3'600'000.0 / perHour)) {
                At(at, fault);
            }
        };
        plan(options_.lineFaultsPerHour, [this] {
            ++report_.lineFaults;
            controller_.SetNoAck(true);
            After(Uniform(500, 4000), [this] { controller_.SetNoAck(false); });
        });
        plan(options_.garbagePerHour, [this] {
            ++report_.garbageBursts;
            std::vector<uint8_t> bytes(Uniform(1, 24));
            for (uint8_t& byte : bytes) {
                do {
                    byte = static_cast<uint8_t>(random_());
                } while (byte ==
                         0x7E);  // never the start of a frame: a garbage frame could be valid
            }
            if (options_.lcdLine && Chance(0.5)) {
                terminals_.SendBytes(bytes);  // noise on the DTMF detectors' line
            } else {
                controller_.SendGarbage(bytes);
            }
        });
        if (!options_.fiscalEmulator.empty()) {
            plan(options_.fiscalFaultsPerHour, [this] {
                ++report_.fiscalFaults;
                RegisterControl("drop-after-print 1\n");
                After(Uniform(5, 60) * kSecond, [this] { RegisterControl(""); });
            });
        }
        const int64_t now = scheduler_.NowMs();
        if (now < closing / 2) {
            At(closing / 2, [this] { ChangeShift(); });
        }
        for (int i = 0; i < static_cast<int>(options_.collectionsPerDay) && now < closing; ++i) {
            At(Uniform(std::max(now, closing / 4), closing - 1), [this] { Collect(0); });
        }
    }

    // "Смена": the cash window in view mode, then the next operator's login. Like the
    // collection, refused while a booth is active: tried again a minute later.
    void ChangeShift(int attempt = 0) {
        if (attempt == 0 && Register114()) {
            PrintReport("xreport");
        }
        const auto shift = desk_->Execute("shift");
        if (!IsOk(shift)) {
            if (attempt < 120) {
                deskHolds_ += attempt == 0 ? 1 : 0;
                After(60 * kSecond, [this, attempt] { ChangeShift(attempt + 1); });
                return;
            }
            report_.deskRefusals.push_back("shift: " + shift.back());
        }
        deskHolds_ -= attempt > 0 ? 1 : 0;
        if (!IsOk(shift)) {
            return;
        }
        const auto login = desk_->Execute(std::string("login ") + kServicePassword);
        if (IsOk(login)) {
            ++report_.shiftChanges;
        } else {
            report_.deskRefusals.push_back("login after the shift change: " + login.back());
        }
    }

    // "Инкассация" is refused while a booth is active: the operator tries again a minute later.
    void Collect(int attempt) {
        const auto answer = desk_->Execute("collect 0.00");
        if (!IsOk(answer) && attempt < 120) {
            deskHolds_ += attempt == 0 ? 1 : 0;
            After(60 * kSecond, [this, attempt] { Collect(attempt + 1); });
            return;
        }
        deskHolds_ -= attempt > 0 ? 1 : 0;
        if (IsOk(answer)) {
            ++report_.collections;
        } else {
            report_.deskRefusals.push_back("collect 0.00: " + answer.back());
        }
    }

    void Close() {
        // The day's checks read the database: by the close it takes commits again, and the
        // close hands money.pending over (which may kill the run, for the next one to end).
        refuseUntilMs_ = -1;
        if (!options_.fiscalEmulator.empty()) {
            RegisterControl("");
            // The register's worker steps in the office's time: let it finish what was queued
            // (an hour at most).
            for (int i = 0; i < 3600 && !crash::WaitForPrintJobs(options_.folder, 0); ++i) {
                scheduler_.RunFor(kSecond);
                office_->MainTimerTick();
            }
        }
        if (Register114()) {
            PrintReport("zreport");
            for (int i = 0; i < 600 && !crash::WaitForPrintJobs(options_.folder, 0); ++i) {
                scheduler_.RunFor(kSecond);
                office_->MainTimerTick();
            }
        }
        // The faxes still waiting get their pages before the office closes.
        for (int i = 0; i < 1000 && IsOk(desk_->Execute("answer-fax 1")); ++i) {
            ++report_.faxesRecorded;
        }
        if (options_.aroundNumbers > 0) {
            desk_->Execute("around stop");
        }
        for (int attempt = 0; attempt < 60; ++attempt) {
            const auto answer = desk_->Execute("quit");
            if (IsOk(answer)) {
                break;
            }
            scheduler_.RunFor(10 * kSecond);
        }
        office_->Shutdown();
        desk_.reset();
        office_.reset();
        aroundCalls_ = controller_.ReleasedCalls(kAroundLinePanel);
        const std::vector<uint8_t>& states = controller_.Line(kAroundLinePanel).switchStates;
        // A frame repeated on a line fault comes twice: a message is a run of "talk" commands.
        aroundMessages_ = 0;
        for (std::size_t i = 0; i < states.size(); ++i) {
            const bool talk = states[i] == uint8_t(LineState::kTalk);
            aroundMessages_ += talk && (i == 0 || states[i - 1] != states[i]) ? 1 : 0;
        }
        controller_.Stop();
        if (options_.lcdLine) {
            terminals_.Stop();
            for (const auto& [cell, on] : lamps_) {
                if (on) {
                    report_.violations.push_back(
                        fmt::format("the lamp on cell {} is still lit after the day", cell));
                }
            }
        }
    }

    void Check() {
        crash::MoneyFigures figures;
        std::vector<std::string> problems = crash::CheckOffice(options_.folder, acks_, figures);
        report_.advancesTaken = figures.advances;
        report_.charged = figures.charges;
        report_.settled = figures.settled;
        report_.held = figures.held;
        report_.collected = figures.collected;
        if (const auto bytes = ReadWholeFile(options_.folder / "kassa.dat");
            bytes && bytes->size() == KassaData::kSize) {
            KassaData::Bytes raw{};
            std::copy(bytes->begin(), bytes->end(), raw.begin());
            const KassaData kassa = KassaData::FromBytes(raw);
            for (int i = 0; i < 8; ++i) {
                report_.till[i] = kassa.Get(i);
            }
        }
        report_.callsBilled = figures.calls;
        if (figures.held != 0) {
            problems.push_back(fmt::format("the booths still hold {} after the day", figures.held));
        }
        // No call costs more than its duration at its tariff and a started second. A top-up
        // during a talk lengthens it by whole seconds too, and a talk that uses the advance up
        // is charged what is left: a started second more for each top-up of the receipt.
        SQLite::Database db(options_.folder / "APPD.sqlite", SQLite::OPEN_READONLY);
        std::map<int, int64_t> topUps;
        SQLite::Statement topUpRows(
            db, "SELECT TICKET, count(*) FROM MONEYLOG WHERE KIND = 'topup' GROUP BY TICKET");
        while (topUpRows.executeStep()) {
            topUps[topUpRows.getColumn(0).getInt()] = topUpRows.getColumn(1).getInt64();
        }
        SQLite::Statement info(db, "SELECT TICKET, SUMMA, DURATION, TARIF FROM INFO");
        while (info.executeStep()) {
            const int64_t summa = ParseHundredths(info.getColumn(1).getString());
            const int64_t seconds = ParseMinutesSeconds(info.getColumn(2).getString());
            const int64_t tariff = ParseHundredths(info.getColumn(3).getString());
            report_.billedSeconds += std::max<int64_t>(seconds, 0);
            if (summa < 0 || seconds < 0 || tariff < 0) {
                problems.push_back(fmt::format("a call of receipt {} has an unreadable row",
                                               info.getColumn(0).getInt()));
            } else if (summa >
                       tariff * (seconds + 1 + topUps[info.getColumn(0).getInt()]) / 60 + 1) {
                problems.push_back(
                    fmt::format("a call of receipt {} was charged {} for {} s at {} a minute",
                                info.getColumn(0).getInt(), summa, seconds, tariff));
            }
        }
        JudgeTheTalks(db, problems);
        CheckFaxes(db, figures, problems);
        if (!options_.fiscalEmulator.empty()) {
            crash::FiscalFigures fiscal;
            for (std::string& p :
                 crash::CheckFiscal(options_.folder, fiscal, options_.fiscalModel)) {
                problems.push_back(std::move(p));
            }
            report_.fiscalChecks = fiscal.checks;
            report_.fiscalAnnulled = fiscal.annulled;
            report_.fiscalPrinted = fiscal.printedTotal;
        }
        std::error_code ec;
        for (const auto& entry :
             std::filesystem::directory_iterator(options_.folder / "receipts", ec)) {
            report_.receiptFiles += entry.is_regular_file() ? 1 : 0;
        }
        if (options_.aroundNumbers > 0) {
            CheckDialAround(db, problems);
        }
        if (auto disorder = OperatorLogOutOfOrder(options_.folder / "hdop.log")) {
            problems.push_back(*disorder);
        }
        // A resumable day counts the calls of its last run only.
        if (!options_.resumable && report_.callsBilled > report_.calls) {
            problems.push_back(fmt::format("{} calls billed but only {} were answered",
                                           report_.callsBilled, report_.calls));
        }
        for (std::string& problem : problems) {
            report_.violations.push_back(std::move(problem));
        }
    }

    // Each fax in ENTERFAX once; each paid one paid by one movement, each movement's fax marked
    // paid; every fax received is recorded (paid or unpaid) or still waits for its pages.
    void CheckFaxes(SQLite::Database& db, const crash::MoneyFigures& figures,
                    std::vector<std::string>& problems) {
        report_.faxIncome = figures.faxes;
        SQLite::Statement remote(
            db,
            "SELECT total(AMOUNT) FROM MONEYLOG WHERE KIND = 'charge' AND TICKET IN "
            "(SELECT TICKET FROM MONEYLOG WHERE KIND = 'advance' AND PANEL = ?)");
        remote.bind(1, kVinosPanel);
        if (options_.everyKind && remote.executeStep()) {
            report_.remoteLineCharged = remote.getColumn(0).getInt64();
        }
        std::map<int32_t, int> flags;
        int rows = 0;
        SQLite::Statement faxes(db, "SELECT NUMBER, FLAG FROM ENTERFAX");
        while (faxes.executeStep()) {
            ++rows;
            const int32_t number = faxes.getColumn(0).getInt();
            if (flags.count(number) != 0) {
                problems.push_back(fmt::format("fax {} is in ENTERFAX twice", number));
            }
            flags[number] = faxes.getColumn(1).getInt();
        }
        SQLite::Statement paid(db, "SELECT TICKET FROM MONEYLOG WHERE KIND = 'fax'");
        std::set<int32_t> settled;
        while (paid.executeStep()) {
            const int32_t number = paid.getColumn(0).getInt();
            settled.insert(number);
            if (flags.count(number) == 0 || flags[number] != 1) {
                problems.push_back(fmt::format("fax {} was paid but is not marked paid", number));
            }
        }
        for (const auto& [number, flag] : flags) {
            if (flag != 0 && settled.count(number) == 0) {
                problems.push_back(fmt::format("fax {} is marked paid with no payment", number));
            }
        }
        int waiting = 0;
        if (const auto list = ReadWholeFile(options_.folder / "handover.pending")) {
            const std::string text(list->begin(), list->end());
            for (std::size_t at = text.find("fax "); at != std::string::npos;
                 at = text.find("fax ", at + 1)) {
                waiting += (at == 0 || text[at - 1] == '\n') ? 1 : 0;
            }
        }
        if (!options_.resumable && rows + waiting != report_.faxesIn) {
            problems.push_back(fmt::format("{} faxes came in but {} are recorded and {} wait",
                                           report_.faxesIn, rows, waiting));
        }
    }

    // Why each answered talk was billed or not, checked from below as well as from above.
    void JudgeTheTalks(SQLite::Database& db, std::vector<std::string>& problems) {
        std::vector<BilledRow> rows;
        SQLite::Statement info(db,
                               "SELECT TICKET, DIAL_UP, DURATION, SUMMA, TARIF, REST FROM INFO "
                               "ORDER BY AUTO");
        while (info.executeStep()) {
            BilledRow row;
            row.ticket = info.getColumn(0).getInt();
            row.number = info.getColumn(1).getString();
            row.seconds = static_cast<int32_t>(ParseMinutesSeconds(info.getColumn(2).getString()));
            row.charge = static_cast<Money>(ParseHundredths(info.getColumn(3).getString()));
            row.tariff = static_cast<Money>(ParseHundredths(info.getColumn(4).getString()));
            row.rest = static_cast<Money>(ParseHundredths(info.getColumn(5).getString()));
            rows.push_back(std::move(row));
        }
        // The judge knows the automatic booth's billing (grace time, free and flat numbers, the
        // start by time); the talks of the other kinds answer to the money checks and to the
        // bound on each row's charge.
        std::set<int32_t> otherKinds;
        std::vector<AnsweredTalk> judged;
        for (const AnsweredTalk& talk : talks_) {
            if (options_.everyKind && talk.panel >= kVinosPanel) {
                otherKinds.insert(talk.receipt);
            }
        }
        for (const AnsweredTalk& talk : talks_) {
            if (otherKinds.count(talk.receipt) == 0) {
                judged.push_back(talk);
            }
        }
        std::erase_if(rows,
                      [&](const BilledRow& row) { return otherKinds.count(row.ticket) != 0; });
        report_.talksOfOtherKinds = static_cast<int>(talks_.size() - judged.size());
        AppConfig config{AppConfigData::Defaults()};
        LoadAppConfig(options_.folder, config);
        const BillingTerms terms{std::max<int32_t>(config.Get(appcfg::kGraceTime), 0),
                                 config.Get(appcfg::kLocalMinimumMinutes)};
        // A day begun afresh and never killed billed every row in this run.
        TalkVerdicts verdicts =
            JudgeTalks(judged, rows, terms, !options_.resumable && report_.resumedAtMs == 0);
        report_.talkReasons = std::move(verdicts.reasons);
        for (std::string& v : verdicts.violations) {
            problems.push_back(std::move(v));
        }
    }

    const DayOptions& options_;
    VirtualClock clock_;
    VirtualScheduler scheduler_;
    MemoryLink link_;
    kabsim::KabSim controller_;
    MemoryLink lcdLink_{clock_, 4};  // 2400 baud: about 4 ms a byte
    lcdsim::LcdSim terminals_{scheduler_, lcdLink_.DeviceEnd(), TerminalOptions()};
    std::map<int, bool> lamps_;
    int pacingFaults_ = 0;
    bool progressFailed_ = false;
    ScriptedPrompt prompt_{PromptAnswer::Ok};
    RecordingProgramStatus status_;
    std::mt19937_64 random_;
    bool typed_ = false;
    std::set<std::string> minuteViolations_;
    int deskHolds_ = 0;                    // desk work waiting for every booth to be free
    int64_t refuseFromMs_ = -1;            // the database refuses from here ...
    int64_t refuseUntilMs_ = -1;           // ... to here (HandOverKill)
    std::unique_ptr<AckJournal> journal_;  // a resumable day's acknowledged movements
    std::unique_ptr<Office> office_;
    std::unique_ptr<HeadlessCommands> desk_;
    // The dial-around line's calls as the far end saw them (the digits of each).
    std::vector<std::string> aroundCalls_;
    int64_t aroundMessages_ = 0;  // times the line was given the message
    std::priority_queue<Action> agenda_;
    uint64_t sequence_ = 0;
    Booth booths_[kBoothCount];
    std::vector<AnsweredTalk> talks_;  // every answered talk of this run
    std::unique_ptr<TRFTOR> tariffEngine_;
    std::unique_ptr<TrftorTariffs> tariffs_;
    crash::Acknowledged acks_;
    DayReport report_;
};

}  // namespace

DayReport RunOfficeDay(const DayOptions& options) {
    DayOptions checked = options;
    checked.booths = std::clamp(checked.booths, 1, kBoothCount);
    Day day(checked);
    return day.Run();
}

std::string ReportJson(const DayOptions& options, const DayReport& r, double wallSeconds) {
    std::string violations;
    for (const std::string& v : r.violations) {
        std::string escaped;
        for (char c : v) {
            if (c == '"' || c == '\\') {
                escaped += '\\';
            }
            escaped += c;
        }
        violations += (violations.empty() ? "\"" : ", \"") + escaped + "\"";
    }
    std::string talks;
    for (const auto& [reason, count] : r.talkReasons) {
        talks += fmt::format("{}\"{}\": {}", talks.empty() ? "" : ", ", reason, count);
    }
    return fmt::format(
        "{{\"booths\": {}, \"hours\": {}, \"seed\": {}, \"simulated_s\": {:.1f}, \"wall_s\": "
        "{:.3f}, "
        "\"clients\": {}, \"calls\": {}, \"calls_billed\": {}, \"billed_seconds\": {}, "
        "\"advances_refused\": {}, \"mid_dial_hang_ups\": {}, \"unanswered\": {}, "
        "\"unpriced_numbers\": {}, \"top_ups\": {}, \"settlements\": {}, \"collections\": {}, "
        "\"inductor_turns\": {}, \"shift_changes\": {}, \"tone_dialling\": {}, "
        "\"terminal_screens\": {}, "
        "\"line_faults\": {}, \"garbage_bursts\": {}, \"receipt_files\": {}, "
        "\"money\": {{\"taken\": {}, \"charged\": {}, \"settled\": {}, \"held\": {}, "
        "\"collected\": {}}}, \"till\": [{}], \"talks\": {{{}}}, \"violations\": [{}]}}",
        options.booths, options.hours, options.seed, r.simulatedMs / 1000.0, wallSeconds, r.clients,
        r.calls, r.callsBilled, r.billedSeconds, r.advancesRefused, r.midDialHangUps, r.unanswered,
        r.unpricedNumbers, r.topUps, r.settlements, r.collections, r.inductorTurns, r.shiftChanges,
        r.toneDialling, r.terminalScreens, r.lineFaults, r.garbageBursts, r.receiptFiles,
        r.advancesTaken, r.charged, r.settled, r.held, r.collected, fmt::join(r.till, ", "), talks,
        violations);
}

}  // namespace miradel::sim
