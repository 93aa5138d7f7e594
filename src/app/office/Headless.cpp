/*
 * Runs the headless channel: Execute splits a line into words, dispatches on the first word and
 * answers with result lines, the built-in handlers ending in "ok ..." or "error ...". Login, wait,
 * show, quit and privileges work in any phase; every other command needs the office running.
 * Commands that stand for menu actions go through DeskCommands with ScriptedDialogs, whose answers
 * registered beforehand fill in the dialogs the desk opens and whose shown messages supply the
 * error text. A word no built-in command takes is looked up among the modules' headless commands.
 */
#include "app/office/Headless.h"
#include "app/office/Office.h"

#include "cashdesk/AdvanceDialogModel.h"
#include "cashdesk/TopUpDialogModel.h"
#include "common/Money.h"
#include "state/AppConfigFields.h"
#include "state/Kassa.h"

namespace miradel {

namespace {

std::vector<std::string> Error(std::string text) {
    return {"error " + std::move(text)};
}

// No text gives a bare "ok"; otherwise the text follows after a space.
std::vector<std::string> Ok(std::string text = {}) {
    return {text.empty() ? std::string("ok") : "ok " + text};
}

}  // namespace

// Turns a money movement's durability into its answer: committed is a plain "ok", a movement held
// in money.pending is "ok" with a note, and kNotSaved, or any value outside the three, is an
// error.
std::vector<std::string> Acknowledged(Durability durability, std::string text) {
    switch (durability) {
        case Durability::kCommitted:
            return Ok(std::move(text));
        case Durability::kPendingFile:
            return Ok(std::move(text) + " (kept in money.pending until the database takes it)");
        case Durability::kNotSaved:
            break;
    }
    return Error("not saved: " + text +
                 " is held in memory only; neither the database nor money.pending took it");
}

// desk_ is built from dialogs_, which is declared before it and so is constructed first.
HeadlessCommands::HeadlessCommands(Office& office, std::function<void(int64_t ms)> wait)
    : office_(office), windows_(office), wait_(std::move(wait)), desk_(office, dialogs_, {}) {}

std::vector<std::string> HeadlessCommands::Execute(std::string_view line) {
    const std::vector<std::string> words = CommandWords(line);
    // A line with no words runs nothing.
    if (words.empty()) {
        return Error("empty command");
    }
    const std::string& cmd = words[0];
    // The arguments are every word after the command word.
    const std::vector<std::string> args(words.begin() + 1, words.end());
    if (cmd == "login") {
        return Login(args);
    }
    if (cmd == "wait") {
        return Wait(args);
    }
    if (cmd == "show") {
        if (args.size() == 1 && args[0] == "booths") {
            return ShowBooths();
        }
        if (args.size() == 1 && args[0] == "kassa") {
            return ShowKassa();
        }
        if (args.size() == 1 && args[0] == "state") {
            return ShowState();
        }
        // Only "config" takes a further word, so it is matched on its first word alone and
        // ShowConfig checks the rest.
        if (!args.empty() && args[0] == "config") {
            return ShowConfig(args);
        }
        if (args.size() == 1 && args[0] == "failed-prints") {
            return ShowFailedPrints();
        }
        return Error("show booths|kassa|state|failed-prints|config OFFSET");
    }
    if (cmd == "quit") {
        return QuitCommand();
    }
    if (cmd == "privileges") {
        return Privileges(args);
    }
    // Everything below changes or reads the working office, so it waits for the running phase.
    if (office_.Phase() != kPhaseRunning) {
        return Error("the office is not running");
    }
    if (cmd == "advance" || cmd == "settle" || cmd == "topup") {
        return RunPanelCommand(cmd, args);
    }
    if (cmd == "booth") {
        return Booth(args);
    }
    if (cmd == "collect") {
        return Collect(args);
    }
    if (cmd == "shift") {
        return Shift();
    }
    if (cmd == "xreport" || cmd == "zreport" || cmd == "copy" || cmd == "drawer" ||
        cmd == "cancel") {
        return FiscalCommand(cmd);
    }
    if (cmd == "restore-link" || cmd == "drop-call") {
        dialogs_.Clear();
        const bool restore = cmd == "restore-link";
        // A refused desk command answers with the first message the desk showed, or with the
        // command word when it showed none.
        if (!desk_.Run(restore ? MenuCommand::kRestoreLink : MenuCommand::kDropCall)) {
            return Error(dialogs_.shown.empty() ? cmd : dialogs_.shown.front().text);
        }
        // Restoring reports the state text the office now shows; dropping the call reports what
        // was sent.
        return restore ? Ok("state \"" + office_.StateText() + "\"") : Ok("sent 9");
    }
    if (cmd == "set-booth") {
        return SetBooth(args);
    }
    // The shown messages are cleared before the module's command and again after it, so nothing of
    // it leaks into the next command.
    if (const HeadlessCommand* run = office_.ModuleDesk().HeadlessFor(cmd)) {
        dialogs_.Clear();
        std::vector<std::string> lines = (*run)(line, args, moduleDesk_);
        dialogs_.Clear();  // the answers may refer to the command's own words
        return lines;
    }
    // Checked after the modules' words, so a module that offers "answer-fax" takes it first.
    if (cmd == "answer-fax") {
        return Error("incoming fax billing is not yet available");
    }
    return Error("unknown command " + cmd);
}

std::vector<std::string> HeadlessCommands::Login(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        return Error("login PASSWORD");
    }
    const LoginResult result = office_.LoginWith(args[0]);
    if (!result.LoggedIn()) {
        // Any failed login gets the same password-not-found text.
        return Error(std::string(kPasswordNotFound));
    }
    return Ok("operator " + std::to_string(result.operatorNo) + " type " +
              std::to_string(result.type));
}

std::vector<std::string> HeadlessCommands::Privileges(const std::vector<std::string>& args) {
    if (args.size() == 2 && args[0] == "on") {
        if (!office_.TakeTemporaryPrivileges(args[1])) {
            return Error("no temporary privileges");
        }
        return Ok("administrator rights");
    }
    if (args.size() == 1 && args[0] == "off") {
        office_.DropTemporaryPrivileges();
        return Ok("operator rights");
    }
    return Error("privileges on PASSWORD|off");
}

std::vector<std::string> HeadlessCommands::ShowBooths() {
    std::vector<std::string> lines;
    const auto snapshots = office_.Snapshots();
    // One line per panel, numbered from 1; the hint appears only when the money label has one.
    for (int panel = 0; panel < kBoothCount; ++panel) {
        const BoothSnapshot& s = snapshots[panel];
        const BoothView view = office_.ViewOf(panel);
        lines.push_back(
            "booth " + std::to_string(panel + 1) + " kind " + std::to_string(KindCode(s.kind)) +
            " number " + std::to_string(s.boothNumber) + " state " +
            std::to_string(StateCode(s.state)) + " caption \"" + view.button.text + "\" money \"" +
            view.moneyLabel.text + "\"" +
            (view.moneyLabel.hint.empty() ? "" : " hint \"" + view.moneyLabel.hint + "\"") +
            " left " + MoneyReceiptText(s.advanceLeft) + " taken " +
            MoneyReceiptText(s.advanceTaken) + " calls " + std::to_string(s.calls) + " receipt " +
            std::to_string(s.receiptNumber));
    }
    lines.push_back("ok " + std::to_string(kBoothCount) + " booths");
    return lines;
}

std::vector<std::string> HeadlessCommands::ShowKassa() {
    std::vector<std::string> lines;
    const KassaData kassa = office_.KassaCopy();
    // The eight till counters, 0 to 7, each with its row label and amount.
    for (int counter = 0; counter < 8; ++counter) {
        lines.push_back("kassa " + std::to_string(counter) + " " +
                        std::string(kKassaRowLabels[counter]) + " " +
                        KassaAmountText(kassa.Get(counter)));
    }
    // The closing ok line also tells whether the till balances.
    lines.push_back(KassaBalanced(kassa) ? "ok balanced" : "ok not balanced");
    return lines;
}

std::vector<std::string> HeadlessCommands::ShowState() {
    return Ok("phase " + std::to_string(office_.Phase()) + " operator " +
              std::to_string(office_.OperatorOnDuty()) + " state \"" + office_.StateText() +
              "\" tariff \"" +
              (office_.PreferentialTariff() ? "Тариф - льготный" : "Тариф - обычный") + "\"");
}

std::vector<std::string> HeadlessCommands::Wait(const std::vector<std::string>& args) {
    // Exactly one argument that WaitSeconds accepts; anything else is the usage error.
    const std::optional<double> seconds =
        args.size() == 1 ? WaitSeconds(args[0]) : std::optional<double>();
    if (!seconds) {
        return Error("wait SECONDS");
    }
    // Seconds become whole milliseconds, truncated: "1.5" waits 1500 ms, "0.0004" waits 0.
    wait_(static_cast<int64_t>(*seconds * 1000));
    return Ok();
}

std::vector<std::string> HeadlessCommands::QuitCommand() {
    // Only an exit that is closing sets quit_; a refusal (a booth still active) or a cancel leaves
    // the office running.
    switch (office_.RequestExit()) {
        case ExitOutcome::kRefused:
            return Error(kBoothActive);
        case ExitOutcome::kCancelled:
            return Error("exit cancelled");
        case ExitOutcome::kClosing:
            quit_ = true;
            return Ok("exit");
    }
    // Reached only for a value outside the three outcomes.
    return Error("exit");
}

}  // namespace miradel
