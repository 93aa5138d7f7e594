// The headless channel's desk commands: booths by physical number, the cash collection, the
// shift change, the fiscal register's menu commands and its set-aside documents, the booth
// settings, app.cfg fields and the plain printer's failed jobs.
#include <map>

#include "app/office/Headless.h"
#include "app/office/Office.h"
#include "common/DateText.h"
#include "common/Money.h"
#include "printing/FiscalCommands.h"
#include "printing/PrintQueue.h"
#include "state/AppConfigFields.h"
#include "state/Kassa.h"

namespace miradel {

namespace {

// Every error here goes out as one line prefixed with "error ".
std::vector<std::string> Error(std::string text) {
    return {"error " + std::move(text)};
}

// Unlike the channel's main Ok, this one always carries text.
std::vector<std::string> Ok(std::string text) {
    return {"ok " + std::move(text)};
}

}  // namespace

// The collection runs inside the answer to the till window that kCollection opens, with the amount
// to leave as typed; the answer accepts the window only when the collection was booked.
std::vector<std::string> HeadlessCommands::Collect(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        return Error("collect LEFT");
    }
    dialogs_.Clear();
    CashDeskServices& cashDesk = windows_.CashDesk();
    KassaWindowModel& window = cashDesk.Window();
    std::optional<CollectionOutcome> outcome;
    // Stays committed unless the answer ran and read another durability.
    Durability durability = Durability::kCommitted;
    dialogs_.answers.Register<KassaWindowModel>([&](KassaWindowModel& opened) {
        outcome = opened.Collect(args[0], cashDesk.Desk(), cashDesk.Now(), cashDesk.Output());
        // Read right after the booking, before any later movement can replace it.
        durability = office_.LastDurability();  // the booking's own
        return outcome->kind == CollectionOutcome::kBooked;
    });
    desk_.Run(MenuCommand::kCollection);
    // No outcome means the till window never opened, for example when the desk refused the command
    // with a message.
    if (!outcome) {
        return Error(dialogs_.shown.empty() ? "not collected" : dialogs_.shown.front().text);
    }
    // A collection not booked answers with its message, and any print error appended in brackets.
    if (outcome->kind != CollectionOutcome::kBooked) {
        std::string text = outcome->message ? outcome->message->text : std::string("not collected");
        if (!outcome->printError.empty()) {
            text += " (" + outcome->printError + ")";
        }
        return Error(text);
    }
    std::vector<std::string> lines;
    // A booked collection can still carry a notice, for example one booked but not printed; it
    // goes out as a message line before the answer.
    if (const auto notice = CollectionNotice(*outcome)) {
        lines.push_back("message: " + notice->caption + ": " + notice->text);  // booked unprinted
    }
    // Acknowledged yields a single line; back() takes it so the notice, if any, stays first.
    lines.push_back(Acknowledged(durability, "collected " + MoneyReceiptText(window.LastTaken()) +
                                                 " left " + MoneyReceiptText(window.LastLeft()))
                        .back());
    return lines;
}

std::vector<std::string> HeadlessCommands::Shift() {
    dialogs_.Clear();
    bool opened = false;
    // The shift change is carried out by closing the till window the command opens; the close
    // counts only when it does not report the till uncollected.
    dialogs_.answers.Register<KassaWindowModel>([&](KassaWindowModel& window) {
        opened = true;
        return window.Close() != kKassaNotCollected;
    });
    desk_.Run(MenuCommand::kShift);
    // The window never opened: the desk's first message, or a plain "no shift change".
    if (!opened) {
        return Error(dialogs_.shown.empty() ? "no shift change" : dialogs_.shown.front().text);
    }
    // After a shift change the next operator has to log in.
    return Ok("shift: login PASSWORD next");
}

std::vector<std::string> HeadlessCommands::FiscalCommand(const std::string& cmd) {
    // Built once; at() would throw for any other word, and Execute passes only these five.
    static const std::map<std::string, MenuCommand> kCommands = {
        {"xreport", MenuCommand::kXReport},
        {"zreport", MenuCommand::kZReport},
        {"copy", MenuCommand::kFiscalCopy},
        {"drawer", MenuCommand::kOpenDrawer},
        {"cancel", MenuCommand::kCancelTransaction}};
    dialogs_.Clear();
    const bool done = desk_.Run(kCommands.at(cmd));
    // A refused command is an error only when it showed a message.
    if (!dialogs_.shown.empty() && !done) {
        return Error(dialogs_.shown.front().text);
    }
    if (cmd == "zreport") {
        // A Z report that went through also needs a new login, like the shift change.
        return done ? Ok("zreport queued: login PASSWORD next") : Error("Z report not confirmed");
    }
    return Ok(cmd + " queued");
}

std::vector<std::string> HeadlessCommands::SetBooth(const std::vector<std::string>& args) {
    if (args.size() != 3) {
        return Error("set-booth N KIND NUMBER");
    }
    // ParsePanel gives a negative panel for a word it cannot read; the kind must be an integer.
    const int panel = ParsePanel(args[0]);
    const auto kind = WordAsInt(args[1]);
    if (panel < 0 || !kind) {
        return Error("set-booth N KIND NUMBER");
    }
    dialogs_.Clear();
    // Copied, so the answer that runs inside the desk command holds its own values.
    const std::string typed = args[2];
    const int kindIndex = *kind;
    dialogs_.answers.Register<BoothSettingsModel>([typed, kindIndex](BoothSettingsModel& window) {
        window.ApplyTyped(typed, kindIndex);
        return true;
    });
    if (!desk_.Run(MenuCommand::kBoothSettings, panel)) {
        return Error(dialogs_.shown.empty() ? "no booth settings" : dialogs_.shown.front().text);
    }
    std::vector<std::string> lines;
    // Every message the settings window showed is echoed before the ok line.
    for (const PromptRequest& message : dialogs_.shown) {
        lines.push_back("message: " + message.caption + ": " + message.text);
    }
    const BoothSnapshot booth = office_.Snapshot(panel);
    // The booth's kind and number are read back after the change, together with the main window's
    // width.
    lines.push_back("ok panel " + args[0] + " kind " + std::to_string(KindCode(booth.kind)) +
                    " number " + std::to_string(booth.boothNumber) + " width " +
                    std::to_string(office_.WindowWidth()));
    return lines;
}

std::vector<std::string> HeadlessCommands::ShowConfig(const std::vector<std::string>& args) {
    // Needs exactly "config OFFSET"; the offset must lie within 0..kSize-1.
    const auto offset = args.size() == 2 ? WordAsInt(args[1]) : std::nullopt;
    if (!offset || *offset < 0 || *offset >= int(appcfg::kSize)) {
        return Error("show config OFFSET (0.." + std::to_string(appcfg::kSize - 1) + ")");
    }
    const AppConfigData data = office_.Config().Copy();
    const auto& b = data.bytes();
    // Bytes past the end of the copy read as 0, so an offset near the end still gives i32 and i16.
    auto at = [&b](int i) { return i < int(b.size()) ? uint32_t(b[i]) : 0u; };
    const int o = *offset;
    // Little-endian: bytes 0x10 0x27 0x00 0x00 give i32 10000, i16 10000 and u8 16.
    const int32_t i32 = int32_t(at(o) | at(o + 1) << 8 | at(o + 2) << 16 | at(o + 3) << 24);
    const int16_t i16 = int16_t(at(o) | at(o + 1) << 8);
    return Ok("offset " + std::to_string(o) + " i32 " + std::to_string(i32) + " i16 " +
              std::to_string(i16) + " u8 " + std::to_string(at(o)));
}

std::vector<std::string> HeadlessCommands::ShowFailedPrints() {
    std::vector<std::string> lines;
    // No FailedPrints on offer answers as an empty list.
    const FailedPrints* kept = office_.Offered<FailedPrints>();
    const std::vector<FailedPrint> failed =
        kept != nullptr ? kept->List() : std::vector<FailedPrint>{};
    // Kept jobs are numbered from 1 in the list's order.
    for (std::size_t i = 0; i < failed.size(); ++i) {
        lines.push_back("failed-print " + std::to_string(i + 1) + " " +
                        DescribeFailedPrint(failed[i]));
    }
    lines.push_back("ok " + std::to_string(failed.size()) + " kept");
    return lines;
}

}  // namespace miradel
