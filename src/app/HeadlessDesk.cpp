// The headless channel's desk commands: booths by physical number, the cash collection, the
// shift change, the fiscal register's menu commands and its set-aside documents, the booth
// settings, app.cfg fields and the plain printer's failed jobs.
#include <map>

#include "app/Headless.h"
#include "common/DateText.h"
#include "common/Money.h"
#include "printing/FiscalCommands.h"
#include "printing/PrintQueue.h"
#include "state/AppConfigFields.h"
#include "state/Kassa.h"

namespace miradel {

namespace {

// Builds a one-line failure reply: the headless replies are lists of lines, and a failure is a
// single line that begins with "error ".
std::vector<std::string> Error(std::string text) {
    return {"error " + std::move(text)};
}

// Builds the one-line success reply, the same text behind "ok ".
std::vector<std::string> Ok(std::string text) {
    return {"ok " + std::move(text)};
}

// The text after the first `count` words of a line and the one blank that follows them, the
// rest of its blanks kept.
std::string TextAfterWords(std::string_view line, int count) {
    std::size_t pos = 0;
    // Each pass skips the blanks before a word and stops on the blank after it. For "lcd 3  hi",
    // count 2: the first pass ends at 3, the second at 5, so substr(6) gives " hi", which keeps
    // the second blank. When a line ends inside the count-th word ("lcd 3"), the result is empty.
    for (int i = 0; i < count; ++i) {
        pos = line.find_first_not_of(" \t", pos);
        if (pos != std::string_view::npos) {
            pos = line.find_first_of(" \t", pos);
        }
        if (pos == std::string_view::npos) {
            return {};
        }
    }
    return std::string(line.substr(pos + 1));
}

}  // namespace

std::vector<std::string> HeadlessCommands::Collect(const std::vector<std::string>& args) {
    // The single word is the amount to leave in the till, typed as the operator would type it into
    // the cash window.
    if (args.size() != 1) {
        return Error("collect LEFT");
    }
    // Clears the scripted answers and shown messages so nothing from an earlier command is read as
    // this one's.
    dialogs_.Clear();
    CashDeskServices& cashDesk = windows_.CashDesk();
    KassaWindowModel& window = cashDesk.Window();
    std::optional<CollectionOutcome> outcome;
    Durability durability = Durability::kCommitted;
    // The desk calls this when its collection command opens the cash window. The callback plays
    // the operator: it opens the window in the requested mode, collects with the typed amount, and
    // records the outcome. A booking answers kKassaCollected. Otherwise the window is closed if it
    // is still open, or kKassaNotCollected is returned.
    dialogs_.kassa = [&](KassaMode mode) {
        window.Open(mode, cashDesk.UnclaimedTotal());
        outcome = window.Collect(args[0], cashDesk.Desk(), cashDesk.Now(), cashDesk.Output());
        durability = office_.LastDurability();  // the booking's own
        if (outcome->kind == CollectionOutcome::kBooked) {
            return int(kKassaCollected);
        }
        return window.IsOpen() ? window.Close() : int(kKassaNotCollected);
    };
    // When the desk refuses before opening the window, the callback never runs and outcome stays
    // empty. The first shown message is then the reason.
    desk_.Run(MenuCommand::kCollection);
    if (!outcome) {
        return Error(dialogs_.shown.empty() ? "not collected" : dialogs_.shown.front().text);
    }
    // A collection that was not booked answers with the window's message, followed by the printer
    // error in brackets when there is one.
    if (outcome->kind != CollectionOutcome::kBooked) {
        std::string text = outcome->message ? outcome->message->text : std::string("not collected");
        if (!outcome->printError.empty()) {
            text += " (" + outcome->printError + ")";
        }
        return Error(text);
    }
    std::vector<std::string> lines;
    if (const auto notice = CollectionNotice(*outcome)) {
        lines.push_back("message: " + notice->caption + ": " + notice->text);  // booked unprinted
    }
    // Acknowledged turns the durability into reply lines, and only its last line is kept. The
    // amounts come from the window's last booking.
    lines.push_back(Acknowledged(durability, "collected " + MoneyReceiptText(window.LastTaken()) +
                                                 " left " + MoneyReceiptText(window.LastLeft()))
                        .back());
    return lines;
}

std::vector<std::string> HeadlessCommands::Shift() {
    dialogs_.Clear();
    bool opened = false;
    // The shift change only needs the cash window to be opened in the mode the desk asks and then
    // closed. The flag shows whether the desk got that far.
    dialogs_.kassa = [&](KassaMode mode) {
        opened = true;
        KassaWindowModel& window = windows_.CashDesk().Window();
        window.Open(mode, windows_.CashDesk().UnclaimedTotal());
        return window.Close();
    };
    desk_.Run(MenuCommand::kShift);
    if (!opened) {
        return Error(dialogs_.shown.empty() ? "no shift change" : dialogs_.shown.front().text);
    }
    return Ok("shift: login PASSWORD next");
}

std::vector<std::string> HeadlessCommands::FiscalCommand(const std::string& cmd) {
    // Maps the word to its menu command. map::at throws std::out_of_range for any other word, so
    // callers pass one of these five.
    static const std::map<std::string, MenuCommand> kCommands = {
        {"xreport", MenuCommand::kXReport},
        {"zreport", MenuCommand::kZReport},
        {"copy", MenuCommand::kFiscalCopy},
        {"drawer", MenuCommand::kOpenDrawer},
        {"cancel", MenuCommand::kCancelTransaction}};
    dialogs_.Clear();
    const bool done = desk_.Run(kCommands.at(cmd));
    if (!dialogs_.shown.empty() && !done) {
        return Error(dialogs_.shown.front().text);
    }
    // Only the Z report depends on confirmation: a false result from Run means the scripted
    // dialogs did not confirm it.
    if (cmd == "zreport") {
        return done ? Ok("zreport queued: login PASSWORD next") : Error("Z report not confirmed");
    }
    return Ok(cmd + " queued");
}

std::vector<std::string> HeadlessCommands::SetAsideCommand(const std::vector<std::string>& args) {
    PrintQueue& queue = office_.FiscalQueue();
    // Lists each set-aside document as its id, receipt number, time and error, with its printed
    // lines indented below. The count closes the list.
    if (args.size() == 1 && args[0] == "aside") {
        std::vector<std::string> lines;
        const std::vector<SetAsideEntry> list = queue.SetAsideList();
        for (const SetAsideEntry& entry : list) {
            lines.push_back("aside " + std::to_string(entry.id) + " receipt " +
                            std::to_string(entry.receiptNumber) + " at " +
                            DateText(entry.note.when) + " " + TimeText(entry.note.when) + ": " +
                            entry.note.error);
            for (const std::string& line : entry.note.lines) {
                lines.push_back("  " + line);
            }
        }
        lines.push_back("ok " + std::to_string(list.size()) + " set aside");
        return lines;
    }
    // An id is read only from a two-word command. A word that is not a number leaves it empty, so
    // "retry abc" falls through to the usage line.
    const std::optional<int64_t> id =
        args.size() == 2 ? WordAsInt64(args[1]) : std::optional<int64_t>();
    if (id && args[0] == "retry") {
        return queue.Retry(*id) ? Ok(args[1] + " back in the queue")
                                : Error("no set-aside document " + args[1]);
    }
    if (id && args[0] == "drop") {
        return queue.Drop(*id) ? Ok(args[1] + " dropped")
                               : Error("no set-aside document " + args[1]);
    }
    return Error("fiscal aside|retry ID|drop ID");
}

std::vector<std::string> HeadlessCommands::SetBooth(const std::vector<std::string>& args) {
    if (args.size() != 3) {
        return Error("set-booth N KIND NUMBER");
    }
    // ParsePanel gives a negative value for a word that is not a panel. The kind is the list
    // position the settings window would show.
    const int panel = ParsePanel(args[0]);
    const auto kind = WordAsInt(args[1]);
    if (panel < 0 || !kind) {
        return Error("set-booth N KIND NUMBER");
    }
    dialogs_.Clear();
    // Scripts the booth settings window: the kind list position to choose and the number text to
    // type, which the window checks itself.
    dialogs_.boothSettings = ScriptedDialogs::BoothSettingsAnswer{*kind, args[2]};
    if (!desk_.Run(MenuCommand::kBoothSettings, panel)) {
        return Error(dialogs_.shown.empty() ? "no booth settings" : dialogs_.shown.front().text);
    }
    std::vector<std::string> lines;
    // Messages the settings window showed, such as a refused dial-around booth, come before the ok
    // line.
    for (const PromptRequest& message : dialogs_.shown) {
        lines.push_back("message: " + message.caption + ": " + message.text);
    }
    // The reply reads back what the booth now reports, rather than what was typed, together with
    // the office's window width.
    const BoothSnapshot booth = office_.Snapshot(panel);
    lines.push_back("ok panel " + args[0] + " kind " + std::to_string(KindCode(booth.kind)) +
                    " number " + std::to_string(booth.boothNumber) + " width " +
                    std::to_string(office_.WindowWidth()));
    return lines;
}

std::vector<std::string> HeadlessCommands::ShowConfig(const std::vector<std::string>& args) {
    // The offset must be one word in 0..kSize-1.
    const auto offset = args.size() == 2 ? WordAsInt(args[1]) : std::nullopt;
    if (!offset || *offset < 0 || *offset >= int(appcfg::kSize)) {
        return Error("show config OFFSET (0.." + std::to_string(appcfg::kSize - 1) + ")");
    }
    const AppConfigData data = office_.Config().Copy();
    const auto& b = data.bytes();
    // Bytes past the end of the image read as 0, so offsets near the end still show all three
    // widths.
    auto at = [&b](int i) { return i < int(b.size()) ? uint32_t(b[i]) : 0u; };
    const int o = *offset;
    // Little-endian assembly. For bytes 0x10 0x27 0 0 this gives i32 10000, i16 10000 and u8 16;
    // the reply shows every width because the command does not know the field's.
    const int32_t i32 = int32_t(at(o) | at(o + 1) << 8 | at(o + 2) << 16 | at(o + 3) << 24);
    const int16_t i16 = int16_t(at(o) | at(o + 1) << 8);
    return Ok("offset " + std::to_string(o) + " i32 " + std::to_string(i32) + " i16 " +
              std::to_string(i16) + " u8 " + std::to_string(at(o)));
}

std::vector<std::string> HeadlessCommands::ShowFailedPrints() {
    std::vector<std::string> lines;
    const std::vector<FailedPrint> failed = office_.FailedReceipts();
    // Failed prints are numbered from 1 in the order the office keeps them.
    for (std::size_t i = 0; i < failed.size(); ++i) {
        lines.push_back("failed-print " + std::to_string(i + 1) + " " +
                        DescribeFailedPrint(failed[i]));
    }
    lines.push_back("ok " + std::to_string(failed.size()) + " kept");
    return lines;
}

std::vector<std::string> HeadlessCommands::Reprint() {
    const ReprintOutcome outcome = office_.ReprintFailedReceipts();
    const std::string counts = "reprinted " + std::to_string(outcome.printed) + ", kept " +
                               std::to_string(outcome.stillKept);
    // Any document that failed again makes the whole reply an error, with the counts kept in front
    // of the printer's error.
    if (outcome.failedAgain > 0) {
        return Error(counts + " (" + outcome.error + ")");
    }
    return Ok(counts);
}

}  // namespace miradel

namespace miradel {

// `line` is the raw command line, so typed text keeps its blanks; `args` holds its words.
std::vector<std::string> HeadlessCommands::Lcd(std::string_view line,
                                               const std::vector<std::string>& args) {
    const char* usage = "lcd texts|copyright|LINE TEXT (LINE 1..12)";
    if (args.empty()) {
        return Error(usage);
    }
    dialogs_.Clear();
    ScriptedDialogs::LcdAnswer answer;
    std::vector<std::string> lines;
    std::optional<std::size_t> typed;
    if (args[0] == "texts" && args.size() == 1) {
        // "texts" only looks at the window without applying it. Every field is listed, and a line
        // that cannot be edited is marked disabled.
        answer.apply = false;
        answer.look = [&lines](const LcdSettingsModel& window) {
            for (std::size_t i = 0; i < kLcdTextCount; ++i) {
                lines.push_back("line " + std::to_string(i + 1) + " \"" + window.Field(i) + "\"" +
                                (LcdFieldEditable(i) ? "" : " disabled"));
            }
            lines.push_back("ok caption \"" + window.Caption() + "\"");
        };
    } else if (args[0] == "copyright" && args.size() == 1) {
        if (office_.LcdLine() == nullptr) {
            return Error("the LCD line is not open");
        }
        answer.apply = false;
        answer.service = true;
        answer.look = [&lines](const LcdSettingsModel&) {
            lines.push_back("ok service frame to every terminal");
        };
    } else {
        const std::optional<int> number = WordAsInt(args[0]);
        if (!number || *number < 1 || *number > int(kLcdTextCount)) {
            return Error(usage);
        }
        typed = std::size_t(*number - 1);
        if (!LcdFieldEditable(*typed)) {
            return Error("line " + args[0] + " is not editable");
        }
        answer.typed.emplace_back(*typed, TextAfterWords(line, 2));
        // typed is captured by value, so the lambda does not rely on the local that it copies.
        answer.look = [&lines, typed](const LcdSettingsModel& window) {
            lines.push_back("ok line " + std::to_string(*typed + 1) + " \"" + window.Field(*typed) +
                            "\"");
        };
    }
    dialogs_.lcd = std::move(answer);
    const bool applied = desk_.Run(MenuCommand::kLcdTerminals);
    // Only an edit counts an unapplied window as a failure. The last shown message is taken
    // because it is the latest thing the window said.
    if (typed && !applied) {
        return Error(dialogs_.shown.empty() ? "lcd.cfg not written" : dialogs_.shown.back().text);
    }
    // The look callback fills lines, so an empty list means the window never opened.
    if (lines.empty()) {  // refused before the window opened
        return Error(dialogs_.shown.empty() ? usage : dialogs_.shown.back().text);
    }
    // What the window said on opening (lcd.cfg unreadable) comes first.
    std::vector<std::string> said;
    for (const PromptRequest& message : dialogs_.shown) {
        said.push_back("message: " + message.caption + ": " + message.text);
    }
    lines.insert(lines.begin(), said.begin(), said.end());
    return lines;
}

std::vector<std::string> HeadlessCommands::Lamps(const std::vector<std::string>& args) {
    // One cell per booth, in booth order, up to kBoothCount of them.
    if (args.empty() || args.size() > std::size_t(kBoothCount)) {
        return Error("lamps CELL… (the cells of booths 1, 2 …, 0..99 each)");
    }
    dialogs_.Clear();
    dialogs_.lamps = args;
    if (!desk_.Run(MenuCommand::kLighting)) {
        return Error(dialogs_.shown.empty() ? "lamps" : dialogs_.shown.back().text);
    }
    std::string cells = "cells";
    // The reply reads the lamp map back from app.cfg after the window applied it.
    for (const uint8_t cell : office_.Config().Get(appcfg::kLampMap)) {
        cells += " " + std::to_string(cell);
    }
    return Ok(cells);
}

}  // namespace miradel
