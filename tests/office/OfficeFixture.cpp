/*
 * Builds the folder and the simulated hardware that the office tests run against. Free helpers
 * write the start-up files in the office's code page, write booth records through the office's own
 * save timer, and copy the durable files from one folder into another. OfficeRig writes those
 * files, opens the controller's cable and starts both simulators when it is constructed, so a test
 * only adjusts the rig's fields before calling Start. Start then builds an OfficeHost whose
 * callbacks feed the rig's ports, password list and flags to the office and collect its priority
 * requests, notes, login results and print-job states. The office is destroyed before the
 * controller simulator stops.
 */
#include "office/OfficeFixture.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/log/OperatorLog.h"
#include "common/AtomicFile.h"
#include "common/Cp1251.h"
#include "state/AppConfig.h"
#include "state/KassaDat.h"
#include "state/StateFiles.h"

namespace miradel::testing {

namespace {

// Source text is UTF-8 and is converted to CP1251 before an atomic write; an empty return from the
// write means success. A failed write is a fatal failure that ends only this helper, not the
// calling test.
void WriteText(const std::filesystem::path& path, const std::string& utf8) {
    const std::string bytes = Utf8ToCp1251(utf8);
    ASSERT_EQ(WriteFileAtomically(path, std::vector<uint8_t>(bytes.begin(), bytes.end())), "");
}

// Every line, the last one included, ends in CR LF: {"a", "b"} gives "a\r\nb\r\n".
std::string Lines(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines) {
        text += std::string(line) + "\r\n";
    }
    return text;
}

// Bytes are returned untranslated. An empty result, which is also what a file that cannot be
// opened yields, is a non-fatal failure naming the path, and the empty text is still returned.
std::string ReadUtf8(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(text.empty()) << path;
    return text;
}

}  // namespace

void WriteOfficeFiles(const std::filesystem::path& dir) {
    WriteText(dir / "prefix.dat", "8-1-11-4\n");
    WriteText(dir / "kz_1.dat", "495 1 Москва\n");
    // Two identical lines, each "T1" followed by 24 fields of 150.
    std::string zones = "T1";
    for (int h = 0; h < 24; ++h) {
        zones += " 150";
    }
    WriteText(dir / "zt_1.dat", zones + "\n" + zones + "\n");
    std::string year;
    // Twelve lines of 31 '0' characters each: 12 × 32 = 384 bytes.
    for (int m = 0; m < 12; ++m) {
        year += std::string(31, '0') + "\n";
    }
    WriteText(dir / "year.dat", year);
    WriteText(dir / "ticket.cfg",
              Lines({"МИРАДЕЛЬ АПП", "Квит.N", "----------", "Звонок", "N", "Время", "Сумма",
                     "Аванс", "Сдача", "Спасибо!", "==========", "Дата", "Время", "Кабина",
                     "Израсх.", "ООО Связь", "г. Город"}));
    WriteText(dir / "avans.cfg", Lines({"**********", "АВАНС", "Дата", "Время", "Оператор",
                                        "Квит.N", "Кабина", "Сумма", "Внесено"}));
    WriteText(dir / "entfax.cfg", Lines({"**********", "Факс N", "Оператор", "Страниц",
                                         "Время приема", "Сумма", "Дата", "Время"}));
    WriteText(dir / "repfax.cfg", Lines({"ОТЧЕТ ПО ФАКСАМ", "С %s по %s", "Рассчитанных - %d",
                                         "На сумму - %s", "=========="}));
    WriteText(dir / "printer.cfg", "backend = spool\ntarget = spool\n");
    // The collection printouts are the demo office's: their templates are real ones.
    std::filesystem::copy_file(MIRADEL_DEMO_EXAMPLES "/incass.cfg", dir / "incass.cfg",
                               std::filesystem::copy_options::overwrite_existing);
    // So are the reports' texts, in the office's code page.
    for (const char* name : {"rkabin.cfg", "report.cfg", "repstr.cfg", "hround.cfg"}) {
        // These templates are read as UTF-8 and re-encoded through WriteText, whereas incass.cfg
        // above is copied byte for byte.
        WriteText(dir / name, ReadUtf8(std::filesystem::path(MIRADEL_DEMO_EXAMPLES) / name));
    }
    // The remote station's server on ports the system picks: offices run side by side.
    WriteText(dir / "remote.cfg", "bind_address = 127.0.0.1\ncommand_port = 0\nstream_port = 0\n");
    // kassa.dat is raw binary, so it bypasses the code-page conversion: 32 zero bytes, the size
    // the exit test expects to find again.
    ASSERT_EQ(WriteFileAtomically(dir / "kassa.dat", std::vector<uint8_t>(32, 0)), "");
}

// kabin.cfg is written in whatever layout SaveTimer produces, not in one encoded here. Default
// config and an empty till image go along only because the timer needs them.
void WriteKabin(const std::filesystem::path& dir, const KabinData& data) {
    AppConfig config{AppConfigData::Defaults()};
    KassaImage kassa;
    KabinImage kabin;
    kabin.Modify([&](KabinData& d) { d = data; });
    SaveTimer(dir, config, kassa, kabin).Fire();
}

// Names missing in `from` are skipped, so an older copy of that name already in `to` stays as it
// was.
void CopyAsKilled(const std::filesystem::path& from, const std::filesystem::path& to) {
    for (const char* name : {"APPD.sqlite", "APPD.sqlite-wal", "app.cfg", "kassa.dat", "kabin.cfg",
                             "money.pending", "handover.pending"}) {
        if (std::filesystem::exists(from / name)) {
            std::filesystem::copy_file(from / name, to / name,
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }
}

// The device end of the cable is opened before the simulator starts using it. Failures here are
// non-fatal, so the constructor always finishes.
OfficeRig::OfficeRig() {
    WriteOfficeFiles(dir.path());
    EXPECT_TRUE(link.DeviceEnd().Open(kControllerLineSettings));
    controller.Start();
    EXPECT_TRUE(terminals.Start());
}

// The office is dropped before the controller simulator stops, so the office is gone before the
// simulator on the far end of its link stops.
OfficeRig::~OfficeRig() {
    office.reset();
    controller.Stop();
}

// The lambdas capture `this`, so they read portMissing, passwords and the other fields each time
// they are called, and a test may change them after Start. promptInstead and whileWaiting are read
// only once, here, so they must be set before this call.
std::optional<LoadError> OfficeRig::Start() {
    OfficeHost host{scheduler,
                    clock,
                    promptInstead != nullptr ? *promptInstead : prompt,
                    status,
                    [this](int) -> std::unique_ptr<SerialPort> {
                        // Each open checks the flag at that moment: either a port that fails with
                        // a reason, or one lent the PC end of the in-memory cable.
                        if (portMissing) {
                            return std::make_unique<AbsentPort>("no such port");
                        }
                        return std::make_unique<LentPort>(link.PcEnd());
                    },
                    [this]() -> std::optional<std::string> {
                        // Passwords are taken front first; an empty list gives nullopt.
                        if (passwords.empty()) {
                            return std::nullopt;
                        }
                        auto next = passwords.front();
                        passwords.pop_front();
                        return next;
                    },
                    [this](int level) {
                        // Every requested level is recorded; levels 0 and 1 are granted and 2 or
                        // above refused, so a configured priority of 2 yields the office's refusal
                        // note.
                        priorities.push_back(level);
                        return level < 2;  // real time is refused
                    },
                    [this](const std::string& note) {
                        std::lock_guard lock(notesMutex);  // the register's worker notes too
                        notes.push_back(note);
                    },
                    [this](const LoginResult& r) { attempts.push_back(r); },
                    whileWaiting ? std::function<void()>([this] { whileWaiting(); }) : nullptr,
                    dialog,
                    nullptr,
                    [this](const std::string& error) {
                        // Print failures are dropped unless a test installed a handler.
                        if (onPrintFailure) {
                            onPrintFailure(error);
                        }
                    },
                    [this](int64_t job, int state) { printJobs.Changed(job, state); },
                    {},
                    nullptr,
                    [this](int) -> std::unique_ptr<SerialPort> {
                        // The same rule as the controller port, on the LCD cable.
                        if (lcdPortMissing) {
                            return std::make_unique<AbsentPort>("no such port");
                        }
                        return std::make_unique<LentPort>(lcdLink.PcEnd());
                    },
                    [this](JournalStep step) {
                        // Forwarded only when a test set a handler; whatever the handler throws
                        // reaches the office.
                        if (journalStep) {
                            journalStep(step);
                        }
                    },
                    &stop,
                    &programServices};
    // Assigning here replaces any office from an earlier Start. Start's nullopt means success;
    // otherwise the error carries the text and detail.
    office = std::make_unique<Office>(dir.path(), host);
    return office->Start();
}

// Virtual time runs 400 ms after the lift and 300 ms after each digit. A '0' is sent as 10 pulses,
// the others as their value: "105" gives 1, 10 and 5 pulses. The answer follows the last digit
// with no further wait.
void OfficeRig::DialAndAnswer(int line, const std::string& number) {
    controller.Lift(line);
    Run(400);
    for (char digit : number) {
        controller.Dial(line, digit == '0' ? 10 : digit - '0');
        Run(300);
    }
    controller.Answer(line);
}

// A failed start ends the test with the error's text. After 1000 ms one main tick runs, and 300 ms
// more let its effects reach the simulators.
void OfficeRig::StartAndRun() {
    const auto error = Start();
    ASSERT_FALSE(error) << error->text;
    Run(1000);
    office->MainTimerTick();
    Run(300);
}

// Frames under 4 bytes are skipped. A 4-byte frame carries only a code, 5 bytes add a line, 6 or
// more add an argument: 7E 06 c L A cs gives code c, line L, argument A.
std::vector<ControllerCommand> OfficeRig::LineCommands() const {
    std::vector<ControllerCommand> out;
    for (const auto& e : controller.EventsOf(kabsim::KabEventKind::kFrameIn)) {
        // 7E, length, code, [line, [argument]], checksum
        if (e.bytes.size() < 4) {
            continue;
        }
        ControllerCommand command;
        command.code = static_cast<CommandCode>(e.bytes[2]);
        if (e.bytes.size() > 4) {
            command.line = e.bytes[3];
        }
        if (e.bytes.size() > 5) {
            command.argument = e.bytes[4];
        }
        if (command.code != CommandCode::kKeepAlive && command.code != CommandCode::kStart &&
            command.code != CommandCode::kConfirmation) {
            out.push_back(command);
        }
    }
    return out;
}

// The log is stored in CP1251 and returned as UTF-8; a missing log gives an empty string.
std::string OfficeRig::LogText() const {
    std::ifstream in(dir / kOperatorLogName, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Cp1251ToUtf8(text);
}

}  // namespace miradel::testing
