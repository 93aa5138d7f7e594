/*
 * Connects the dial-around run to the office. Load reads the heading file, takes the shelf's
 * SoundPlayer or makes its own timed on the office clock, builds the DialAroundService from the
 * context and offers it on the shelf under three interfaces, which Shutdown withdraws.
 * RegisterDesk binds the menu commands to window models and adds the headless words. Each headless
 * word runs the same menu command with answers registered in advance, so a scripted run passes
 * through the same windows and checks as an operator's. Load must run first, because it stores the
 * context pointer that every later command uses.
 */
#include "services/around/AroundModule.h"

#include "app/wiring/StateIndicator.h"
#include "controller/BoothEventSink.h"
#include "controller/ControllerExchange.h"
#include "printing/raw/PrintJobQueue.h"
#include "services/around/AroundCorrectionModel.h"
#include "services/around/AroundFileChoice.h"
#include "services/around/AroundInfoModel.h"
#include "services/around/AroundReportModel.h"
#include "services/around/AroundSettingsModel.h"
#include "services/around/DialAroundTexts.h"
#include "sound/FakeSoundPlayer.h"
#include "state/AppConfigFields.h"
#include "state/FixedLineFile.h"

namespace miradel {

namespace {

// Headless replies are lists of lines, and a failure is a single line that starts with "error ".
std::vector<std::string> Error(std::string text) {
    return {"error " + std::move(text)};
}

// When a menu command fails, the text of the last dialog the headless desk showed becomes the
// reason. `otherwise` is used only when no dialog was shown.
std::string LastShown(HeadlessDesk& desk, const std::string& otherwise) {
    const std::vector<PromptRequest>& shown = desk.Shown();
    return shown.empty() ? otherwise : shown.back().text;
}

// The prompt that Refused shows when a window is asked for while a run is going. It uses the same
// text and caption as the service's own refusal in FormList.
PromptRequest RunGoing() {
    return {std::string(around::kRunGoing), std::string(around::kRunGoingCaption),
            PromptButtons::Ok, PromptIcon::Error};
}

}  // namespace

AroundModule::AroundModule() = default;
AroundModule::~AroundModule() = default;

// The context pointer is stored first. The two lambdas given to the service capture the shelf by
// reference and call Find on each use, so a StateIndicator or ControllerExchange offered after
// this Load is still found.
std::optional<LoadError> AroundModule::Load(ModuleContext& context) {
    context_ = &context;
    // Reads at most kHroundLines lines. An error returns before anything is offered on the shelf,
    // so a failed load leaves no service behind.
    FixedLines heading =
        LoadFixedLinesUpTo(context.workDir / kHroundCfgName, kHroundLines, kHroundCfgError);
    if (heading.error) {
        return heading.error;
    }
    heading_ = std::move(heading.lines);
    // Only trailing empty lines are dropped. For example, lines "A", "", "B", "", "" become "A",
    // "", "B": the inner empty line stays as a line of the printout.
    while (!heading_.empty() && heading_.back().empty()) {
        heading_.pop_back();  // the printout heads with the lines the file has
    }
    // Warnings do not stop the load. Each one is passed to the context's notes.
    for (const std::string& warning : heading.warnings) {
        context.Note(warning);
    }
    // The program offers the real device; an office without one (tests, the day simulator)
    // times its sounds on the office's clock.
    SoundPlayer* sound = context.shelf.Find<SoundPlayer>();
    if (sound == nullptr) {
        // ownSound_ owns the fallback player for the module's lifetime. sound_ points to whichever
        // player is in use, so NoteDevice and SoundWord use the same player as the service.
        ownSound_ = std::make_unique<FakeSoundPlayer>(context.clock);
        sound = ownSound_.get();
    }
    sound_ = sound;
    ServiceShelf& shelf = context.shelf;
    // The fields are positional. The autonomous check is true only when a StateIndicator is on the
    // shelf and reports Abnormal. The run-started callback does nothing when no ControllerExchange
    // is offered.
    service_ = std::make_unique<DialAroundService>(DialAroundDeps{
        context.workDir,
        context.clock,
        context.config,
        context.store,
        context.ledger,
        context.operatorLog,
        context.prompt,
        *sound,
        shelf,
        [&shelf] {
            const StateIndicator* indicator = shelf.Find<StateIndicator>();
            return indicator != nullptr && indicator->Abnormal();
        },
        [&shelf] {
            if (ControllerExchange* exchange = shelf.Find<ControllerExchange>()) {
                exchange->AroundRunStarted();
            }
        },
        context.onEngine,
    });
    // One service object is offered under three interfaces. Shutdown withdraws them in the reverse
    // order.
    shelf.Offer<DialAroundService>(*service_);
    shelf.Offer<DialAroundRun>(*service_);
    shelf.Offer<DialAroundRemoteControl>(*service_);
    return std::nullopt;
}

// On a shutdown stop, or when Load never built the service, nothing happens here. Otherwise the
// run is stopped through onEngine, then the exchange is given time to send.
void AroundModule::Stop(ModuleContext& context, StopReason reason) {
    if (reason == StopReason::kShutdown || !service_) {
        return;
    }
    context.onEngine([this, &context] {
        // wasRunning is read before StopRun clears the running flag. This way the booth event is
        // raised only when a run was actually stopped.
        const bool wasRunning = service_->RunOn();
        service_->StopRun();
        // A line in the middle of a call is released now, while the exchange still sends (the
        // booths' tick has already ended).
        const int panel = context.config.Get(appcfg::kAroundPanel);
        BoothEventSink* booths = context.shelf.Find<BoothEventSink>();
        // The configured panel must be a booth index from 0 to kBoothCount - 1. A negative panel
        // means no booth, and StartOrStop already refuses to start in that case.
        if (wasRunning && booths != nullptr && panel >= 0 && panel < kBoothCount) {
            booths->RaiseBoothEvent(panel, BoothEvent::kTenthTick, 0);
        }
    });
    // The release goes out before the exchange stops: a second at most.
    ControllerExchange* exchange = context.shelf.Find<ControllerExchange>();
    // Polls at most 50 times, 20 ms apart, about one second in all, and leaves as soon as
    // everything is sent. With no exchange on the shelf the loop does not run.
    for (int step = 0; exchange != nullptr && step < 50; ++step) {
        bool sent = false;
        // AllSent is read through readOnEngine rather than from this thread directly.
        context.readOnEngine([exchange, &sent] { sent = exchange->AllSent(); });
        if (sent) {
            break;
        }
        context.ExitWaitStep(std::chrono::milliseconds(20), false);
    }
}

void AroundModule::Shutdown(ModuleContext& context) {
    context.shelf.Withdraw<DialAroundRemoteControl>();
    context.shelf.Withdraw<DialAroundRun>();
    context.shelf.Withdraw<DialAroundService>();
}

// True while a run is on, after showing the run-going prompt. The correction and summary commands
// use it so that their windows stay closed during a run.
bool AroundModule::Refused(WindowOpener& dialogs) {
    if (!service_->RunOn()) {
        return false;
    }
    dialogs.Show(RunGoing());
    return true;
}

void AroundModule::NoteDevice() {
    const std::string note = sound_->DeviceNote();
    // An empty note is never passed on, but it is still remembered. So the sequence "A", "", "A"
    // notes "A" twice.
    if (note != lastDeviceNote_ && !note.empty()) {
        context_->Note(note);
    }
    lastDeviceNote_ = note;
}

bool AroundModule::StartStop(WindowOpener& dialogs) {
    NoteDevice();
    StartStopOutcome outcome;
    // The toggle runs through onEngine, and any message is shown afterwards on the caller's side.
    // The command succeeds for both started and stopped, and fails only when refused.
    context_->onEngine([this, &outcome] { outcome = service_->StartOrStop(); });
    if (outcome.message) {
        dialogs.Show(*outcome.message);
    }
    return outcome.result != StartStopResult::kRefused;
}

bool AroundModule::FormList(WindowOpener& dialogs) {
    // The file choice opens in the working folder with nothing chosen. An opener that fills no
    // file, or cancels, forms nothing.
    AroundFileChoice choice{
        "Формирование таблицы", std::string(around::kListFileFilter), context_->workDir, {}};
    if (!dialogs.Open(choice) || choice.chosen.empty()) {
        return false;
    }
    // A count above zero means a list was formed. A refusal because a run is going also gives
    // count 0, so the command fails and its prompt is shown.
    const FormOutcome outcome = service_->FormList(choice.chosen);
    if (outcome.message) {
        dialogs.Show(*outcome.message);
    }
    return outcome.count > 0;
}

void AroundModule::RegisterDesk(DeskRegistry& desk) {
    desk.Command(MenuCommand::kAroundStartStop,
                 [this](WindowOpener& dialogs) { return StartStop(dialogs); });
    desk.Command(MenuCommand::kAroundTable,
                 [this](WindowOpener& dialogs) { return FormList(dialogs); });
    desk.Command(MenuCommand::kAroundSoundCheck, [this](WindowOpener& dialogs) {
        NoteDevice();
        // Checks the configured message file by playing it. A problem is shown and the command
        // fails.
        if (const auto problem = service_->SoundCheck(service_->MessageFile())) {
            dialogs.Show(*problem);
            return false;
        }
        return true;
    });
    desk.Command(MenuCommand::kAroundMode, [this](WindowOpener& dialogs) {
        // The model gets the service's current test mode and a setter that switches the service at
        // once. This is independent of whether the window's Apply is used.
        AroundSettingsModel model(context_->config, service_->TestMode(),
                                  [this](bool on) { service_->SetTestMode(on); });
        return dialogs.Open(model);
    });
    desk.Command(MenuCommand::kAroundInfo, [this](WindowOpener& dialogs) {
        AroundInfoModel model(*service_, context_->config);
        return dialogs.Open(model);
    });
    desk.Command(MenuCommand::kAroundCorrection, [this](WindowOpener& dialogs) {
        if (Refused(dialogs)) {
            return false;
        }
        AroundCorrectionModel model(context_->store);
        return dialogs.Open(model);
    });
    desk.Command(MenuCommand::kAroundSummary, [this](WindowOpener& dialogs) {
        if (Refused(dialogs)) {
            return false;
        }
        // The kLaserPrinter setting is passed as the form-feed flag for the printout. Search runs
        // before the window opens, so it shows today's results by default. Close clears the number
        // filter afterwards, whatever the window returned.
        AroundReportModel model(context_->store, context_->clock, heading_,
                                context_->ReceiptPrinter(),
                                context_->config.Get(appcfg::kLaserPrinter));
        model.Search();
        const bool applied = dialogs.Open(model);
        model.Close();
        return applied;
    });
    desk.Headless("around", [this](std::string_view, const std::vector<std::string>& args,
                                   HeadlessDesk& headless) { return Headless(args, headless); });
    desk.Headless("sound", [this](std::string_view, const std::vector<std::string>& args,
                                  HeadlessDesk& headless) { return SoundWord(args, headless); });
}

// Handles the "around" word: each form of arguments is matched in turn, and anything else gets the
// usage line as an error.
std::vector<std::string> AroundModule::Headless(const std::vector<std::string>& args,
                                                HeadlessDesk& desk) {
    const char* usage =
        "around start|stop|mode [FIELD=VALUE ...]|test on|off|load FILE|info|report FROM TO "
        "[NUMBER] [--print]";
    if (args.empty()) {
        return Error(usage);
    }
    const std::string& what = args[0];
    if ((what == "start" || what == "stop") && args.size() == 1) {
        // StartStop toggles the run, so asking for the state that is already in place answers with
        // that state and does not run the command.
        if (service_->RunOn() == (what == "start")) {
            return {"ok " + std::string(service_->RunOn() ? "running" : "stopped")};
        }
        // Otherwise the menu command is run. A refusal reports the text of the dialog it showed,
        // such as the missing booth or an unreadable sound file.
        if (!desk.Run(MenuCommand::kAroundStartStop)) {
            return Error(LastShown(desk, "refused"));
        }
        return {"ok " + std::string(service_->RunOn() ? "running" : "stopped")};
    }
    if (what == "test" && args.size() == 2 && (args[1] == "on" || args[1] == "off")) {
        service_->SetTestMode(args[1] == "on");
        return {"ok test " + args[1]};
    }
    if (what == "load" && args.size() == 2) {
        // The registered answer fills the file choice with the given argument instead of waiting
        // on a dialog. The menu command then forms the list from that file.
        desk.Answers().Register<AroundFileChoice>([&args](AroundFileChoice& choice) {
            choice.chosen = args[1];
            return true;
        });
        const bool formed = desk.Run(MenuCommand::kAroundTable);
        if (!formed) {
            return Error(LastShown(desk, "the list was not formed"));
        }
        return {"ok listed " + std::to_string(service_->Statistics().tableSize)};
    }
    if (what == "info" && args.size() == 1) {
        std::vector<std::string> lines;
        // The answer copies the info lines and the message file name, then returns false, so the
        // window is read and closed without applying anything.
        desk.Answers().Register<AroundInfoModel>([&lines](AroundInfoModel& info) {
            lines = info.Lines();
            lines.push_back("Имя файла сообщения - " + info.messageFile);
            return false;
        });
        desk.Run(MenuCommand::kAroundInfo);
        lines.push_back(std::string("ok ") + (service_->RunOn() ? "running" : "stopped") +
                        (service_->TestMode() ? " test" : ""));
        return lines;
    }
    if (what == "mode") {
        std::vector<std::string> lines;
        std::optional<std::string> problem;
        // Each FIELD=VALUE argument is split at its first '='. A field with no '=' gets an empty
        // value. "hours" is taken only as exactly 24 characters of '0' and '1'; any other hours
        // value falls through to the unknown-setting error. For "only", any value except "1" or
        // "on" means off.
        desk.Answers().Register<AroundSettingsModel>([&](AroundSettingsModel& model) {
            for (std::size_t i = 1; i < args.size(); ++i) {
                const auto eq = args[i].find('=');
                const std::string key = args[i].substr(0, eq);
                const std::string value = eq == std::string::npos ? "" : args[i].substr(eq + 1);
                if (key == "answer") {
                    model.answerWait = value;
                } else if (key == "pause") {
                    model.seriesPause = value;
                } else if (key == "hours" && value.size() == 24 &&
                           value.find_first_not_of("01") == std::string::npos) {
                    for (std::size_t h = 0; h < 24; ++h) {
                        model.hours[h] = value[h] == '1';
                    }
                } else if (key == "only") {
                    model.onlyAllowedCalls = value == "1" || value == "on";
                } else if (key == "allowed") {
                    model.allowedCalls = value;
                } else if (key == "testnumber") {
                    model.testNumber = value;
                } else if (key == "file") {
                    model.messageFile = value;
                } else {
                    problem = "unknown setting " + args[i];
                    return false;
                }
            }
            // Apply runs only when settings were given. With none, the current values are just
            // listed, and returning false leaves the configuration untouched.
            if (args.size() > 1) {
                if (const auto error = model.Apply()) {
                    problem = error->text;
                    return false;
                }
            }
            std::string hours;
            for (bool h : model.hours) {
                hours.push_back(h ? '1' : '0');
            }
            lines = {"answer=" + model.answerWait,
                     "pause=" + model.seriesPause,
                     "hours=" + hours,
                     std::string("only=") + (model.onlyAllowedCalls ? "1" : "0"),
                     "allowed=" + model.allowedCalls,
                     "testnumber=" + model.testNumber,
                     "file=" + model.messageFile};
            // Tells the desk the window was applied only when settings were given.
            return args.size() > 1;
        });
        desk.Run(MenuCommand::kAroundMode);
        if (problem) {
            return Error(*problem);
        }
        // If the answer never ran, the window did not open, and no lines were filled.
        if (lines.empty()) {
            return Error(LastShown(desk, "the settings window did not open"));
        }
        lines.push_back(args.size() > 1 ? "ok applied" : "ok");
        return lines;
    }
    // The form is "report FROM TO [NUMBER] [--print]". `plain` counts the arguments without the
    // flag. So "report A B 7 --print" has size 5 and plain 4, and 7 is searched as the number.
    // "report A B --print" has plain 3, so it searches by dates only.
    if (what == "report" && (args.size() >= 3 && args.size() <= 5)) {
        std::vector<std::string> lines;
        std::optional<std::string> problem;
        const bool print = args.back() == "--print";
        const std::size_t plain = args.size() - (print ? 1 : 0);
        desk.Answers().Register<AroundReportModel>([&](AroundReportModel& model) {
            model.fromText = args[1];
            model.toText = args[2];
            if (plain == 4) {
                model.byNumber = true;
                model.numberText = args[3];
            }
            // An unreadable date or number stops the answer with the model's own error text.
            if (const auto error = model.Search()) {
                problem = error->text;
                return false;
            }
            for (const RoundResultRow& row : model.Rows()) {
                const auto cells = AroundReportModel::Cells(row);
                lines.push_back(cells[0] + " " + cells[1] + " " + cells[2] + " " + cells[3]);
            }
            if (print && !model.Print()) {
                problem = "no plain printer";
                return false;
            }
            return true;
        });
        // The summary command fails without setting a problem when Refused blocked it during a
        // run. Its dialog text is then the reason.
        if (!desk.Run(MenuCommand::kAroundSummary) && !problem) {
            return Error(LastShown(desk, "the report did not open"));
        }
        if (problem) {
            return Error(*problem);
        }
        // The result count is taken before the ok line is appended, so it counts only the result
        // rows.
        lines.push_back("ok " + std::to_string(lines.size()) + " results" +
                        (print ? " printed" : ""));
        return lines;
    }
    return Error(usage);
}

// Plays the named file directly through the service's sound check, without the menu. The reply
// also carries the device's note when there is one.
std::vector<std::string> AroundModule::SoundWord(const std::vector<std::string>& args,
                                                 HeadlessDesk&) {
    if (args.size() != 2 || args[0] != "check") {
        return Error("sound check FILE");
    }
    if (const auto problem = service_->SoundCheck(args[1])) {
        return Error(problem->text);
    }
    const std::string note = sound_->DeviceNote();
    return {"ok playing" + (note.empty() ? "" : " (" + note + ")")};
}

}  // namespace miradel
