#include "app/modules/LcdModule.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/channel/CommandWords.h"
#include "app/wiring/BoothLamps.h"
#include "app/wiring/StateIndicator.h"
#include "controller/PortStandIns.h"
#include "peripherals/LampsModel.h"
#include "peripherals/LcdSettingsModel.h"
#include "peripherals/LcdTexts.h"
#include "state/AppConfigFields.h"

namespace miradel {

using namespace appcfg;

namespace {

std::vector<std::string> Error(std::string text) {
    return {"error " + std::move(text)};
}

}  // namespace

std::optional<LoadError> LcdModule::Load(ModuleContext& context) {
    context_ = &context;
    ServiceShelf& shelf = context.shelf;
    shelf.Offer<BoothTerminal>(terminal_);
    shelf.Offer<LineTerminal>(terminal_);
    AppConfig& config = context.config;
    // The line exists from here on when one of its options is on, so the lamp commands of
    // booths restored at start-up wait in its queue; it opens on the first tick.
    if (!config.Get(kLcdTerminals) && !config.Get(kDtmf) && !config.Get(kLightingControl)) {
        return std::nullopt;
    }
    if (const LcdPortFactory* ports = shelf.Find<LcdPortFactory>(); ports && ports->make) {
        port_ = ports->make(config.Get(kComPortLcd));
    }
    if (!port_) {
        port_ = std::make_unique<AbsentPort>("no LCD port in this office");
    }
    StateIndicator& indicator = shelf.Need<StateIndicator>();
    ControllerExchange& exchange = shelf.Need<ControllerExchange>();
    line_ = std::make_unique<LcdTerminal>(LcdTerminal::Dependencies{
        context.engine, *port_, shelf.Need<BoothEventSink>(), indicator, context.prompt,
        [&exchange] { exchange.StopForPortFault(); }, [&exchange] { exchange.RequestTurn(); },
        [&config] { return config.Get(kDtmf) != 0; },
        [&indicator] { return !indicator.Abnormal(); },
        [this, &shelf, &config] {
            ShowBoothsOnTerminals(shelf.Need<BoothArray>(), config, terminal_);
        }});
    terminal_.Attach(line_.get());
    shelf.Offer<LcdTerminal>(*line_);
    return std::nullopt;
}

bool LcdModule::FirstTick(ModuleContext& context) {
    if (!line_) {
        return true;
    }
    bool opened = false;
    context.onEngine([this, &opened] { opened = line_->Open(); });
    if (!opened) {
        return false;
    }
    if (context.config.Get(kLcdTerminals)) {
        LcdTextsLoad texts = LoadLcdTexts(context.workDir);
        if (!texts.problem.empty()) {
            context.Note(texts.problem);
        }
        line_->SetTexts(std::move(texts.texts));
    }
    return true;
}

void LcdModule::Stop(ModuleContext& context, StopReason reason) {
    if (reason == StopReason::kShutdown) {
        return;  // the line goes with the booths, on the engine thread
    }
    FinishTerminalMessages(context);
    // Nothing more goes to the terminals.
    context.onEngine([this] {
        if (line_) {
            line_->Stop();
        }
    });
}

void LcdModule::FinishTerminalMessages(ModuleContext& context) {
    if (!line_) {
        return;
    }
    // Not cut short by a stop signal: it is part of the orderly end. At 2400 baud the line
    // carries about 240 bytes a second, and the last screens and lamps of sixteen booths take
    // several seconds; a line that cannot send (no unit) counts as done at once.
    constexpr int kSteps = 500;  // 20 ms each: ten seconds at most
    for (int step = 0; step < kSteps; ++step) {
        bool sent = false;
        context.readOnEngine([this, &sent] { sent = line_->AllSent(); });
        if (sent) {
            return;
        }
        context.ExitWaitStep(std::chrono::milliseconds(20), false);
    }
}

void LcdModule::Shutdown(ModuleContext& context) {
    terminal_.Attach(nullptr);
    context.shelf.Withdraw<LcdTerminal>();
    line_.reset();
    port_.reset();
}

bool LcdModule::LcdTerminals(WindowOpener& dialogs) {
    // The window writes lcd.cfg and hands the line its texts and "©" from this thread: the
    // line takes both from any thread and sends them on the engine's.
    LcdSettingsModel window(context_->workDir, line_.get());
    if (!window.LoadProblem().empty()) {
        dialogs.Show(
            {window.LoadProblem(), kLcdSettingsTitle, PromptButtons::Ok, PromptIcon::Warning});
    }
    return dialogs.Open(window);
}

bool LcdModule::Lighting(WindowOpener& dialogs) {
    // The cells go into app.cfg, which is marked for saving; the booths read them when they
    // post their lamp commands. A lit lamp follows its booth to the new cell.
    AppConfig& config = context_->config;
    const LampCells before = config.Get(kLampMap);
    LampsModel window(config);
    if (!dialogs.Open(window)) {
        return false;
    }
    ServiceShelf& shelf = context_->shelf;
    context_->onEngine([this, &shelf, &config, &before] {
        MoveLamps(shelf.Need<BoothArray>(), before, config, terminal_);
    });
    return true;
}

void LcdModule::RegisterDesk(DeskRegistry& desk) {
    desk.Command(MenuCommand::kResetLcdUnit, [this](WindowOpener&) {
        // "Сброс БУОТ": the unit's line inactive for 15 s; nothing without a line.
        context_->onEngine([this] {
            if (line_) {
                line_->Reset();
            }
        });
        return true;
    });
    desk.Command(MenuCommand::kLcdTerminals,
                 [this](WindowOpener& dialogs) { return LcdTerminals(dialogs); });
    desk.Command(MenuCommand::kLighting,
                 [this](WindowOpener& dialogs) { return Lighting(dialogs); });

    // "lcd texts", "lcd LINE TEXT", "lcd copyright": the LCD terminals' window; TEXT is the
    // rest of the line as typed, blanks kept.
    desk.Headless("lcd",
                  [this](std::string_view line, const std::vector<std::string>& args,
                         HeadlessDesk& headless) -> std::vector<std::string> {
                      const char* usage = "lcd texts|copyright|LINE TEXT (LINE 1..12)";
                      if (args.empty()) {
                          return Error(usage);
                      }
                      std::vector<std::string> lines;
                      std::optional<std::size_t> typed;
                      bool apply = true;
                      bool service = false;
                      std::string text;
                      if (args[0] == "texts" && args.size() == 1) {
                          apply = false;
                      } else if (args[0] == "copyright" && args.size() == 1) {
                          if (line_ == nullptr) {
                              return Error("the LCD line is not open");
                          }
                          apply = false;
                          service = true;
                      } else {
                          const std::optional<int> number = WordAsInt(args[0]);
                          if (!number || *number < 1 || *number > int(kLcdTextCount)) {
                              return Error(usage);
                          }
                          typed = *number - 1;
                          if (!LcdFieldEditable(*typed)) {
                              return Error("line " + args[0] + " is not editable");
                          }
                          text = TextAfterWords(line, 2);
                      }
                      headless.Answers().Register<LcdSettingsModel>([&](LcdSettingsModel& window) {
                          if (typed) {
                              window.SetField(*typed, text);
                          }
                          if (service) {
                              window.ServiceFrame();
                          }
                          const std::string problem = apply ? window.Apply() : std::string();
                          if (!problem.empty()) {
                              headless.Show({problem, kLcdSettingsTitle, PromptButtons::Ok,
                                             PromptIcon::Warning});
                          }
                          if (service) {
                              lines.push_back("ok service frame to every terminal");
                          } else if (typed) {
                              lines.push_back("ok line " + std::to_string(*typed + 1) + " \"" +
                                              window.Field(*typed) + "\"");
                          } else {
                              for (std::size_t i = 0; i < kLcdTextCount; ++i) {
                                  lines.push_back("line " + std::to_string(i + 1) + " \"" +
                                                  window.Field(i) + "\"" +
                                                  (LcdFieldEditable(i) ? "" : " disabled"));
                              }
                              lines.push_back("ok caption \"" + window.Caption() + "\"");
                          }
                          return apply && problem.empty();
                      });
                      const bool applied = headless.Run(MenuCommand::kLcdTerminals);
                      const std::vector<PromptRequest>& shown = headless.Shown();
                      if (typed && !applied) {
                          return Error(shown.empty() ? "lcd.cfg not written" : shown.back().text);
                      }
                      if (lines.empty()) {  // refused before the window opened
                          return Error(shown.empty() ? usage : shown.back().text);
                      }
                      // What the window said on opening (lcd.cfg unreadable) comes first.
                      std::vector<std::string> said;
                      for (const PromptRequest& message : shown) {
                          said.push_back("message: " + message.caption + ": " + message.text);
                      }
                      lines.insert(lines.begin(), said.begin(), said.end());
                      return lines;
                  });

    // "lamps CELL…": the lamps window, the cells of booths 1, 2 … typed, then "Применить".
    desk.Headless(
        "lamps",
        [this](std::string_view, const std::vector<std::string>& args,
               HeadlessDesk& headless) -> std::vector<std::string> {
            if (args.empty() || args.size() > std::size_t(kBoothCount)) {
                return Error("lamps CELL… (the cells of booths 1, 2 …, 0..99 each)");
            }
            headless.Answers().Register<LampsModel>([&](LampsModel& window) {
                for (std::size_t panel = 0; panel < args.size(); ++panel) {
                    window.SetField(int(panel), args[panel]);
                }
                if (const std::optional<std::string> problem = window.Apply()) {
                    headless.Show({*problem, kLampsTitle, PromptButtons::Ok, PromptIcon::Warning});
                    return false;
                }
                return true;
            });
            if (!headless.Run(MenuCommand::kLighting)) {
                const std::vector<PromptRequest>& shown = headless.Shown();
                return Error(shown.empty() ? "lamps" : shown.back().text);
            }
            std::string cells = "ok cells";
            for (const uint8_t cell : context_->config.Get(kLampMap)) {
                cells += " " + std::to_string(cell);
            }
            return {cells};
        });
}

}  // namespace miradel
