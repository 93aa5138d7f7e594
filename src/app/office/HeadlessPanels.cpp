// The headless channel's booth commands: a click on a panel (or on a booth found by its
// physical number) and what is typed into the advance and top-up dialogs, carried out by the
// desk's commands as the main window's click is.

#include "app/office/Headless.h"
#include "app/office/Office.h"
#include "cashdesk/AdvanceDialogModel.h"
#include "cashdesk/TopUpDialogModel.h"
#include "common/Money.h"

namespace miradel {

namespace {

// Newlines become spaces so a multi-line message stays one result line.
std::vector<std::string> Error(std::string text) {
    for (char& c : text) {
        if (c == '\n') {
            c = ' ';
        }
    }
    return {"error " + std::move(text)};
}

// Types the amount into the dialog's field, key by key, as the operator would.
std::optional<std::string> TypeAmount(AdvanceDialogModel& dialog, const std::string& text) {
    // One key per character; the dialog's first message or first refused key stops the typing, so
    // for "12x" refused at 'x' the answer names 'x'.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const KeyDecision key = dialog.TypeKey(std::string_view(&text[i], 1));
        if (key.message) {
            return key.message->text;
        }
        if (!key.accepted) {
            return "amount " + text + " not accepted at '" + text.substr(i, 1) + "'";
        }
    }
    return std::nullopt;
}

}  // namespace

// The answers for the top-up and advance dialogs are registered before the desk action runs, then
// fire while it runs and leave what they did in the captured locals; the results are read once the
// action returns.
std::vector<std::string> HeadlessCommands::PanelCommand(const std::string& cmd,
                                                        const PanelTarget& target,
                                                        const std::string& argument) {
    dialogs_.Clear();
    // What the advance dialog, as the command line fills it, did.
    std::optional<std::string> failure;
    // Stays -1 unless the advance dialog opened; then its panel, 0-based.
    int reached = -1;
    // The settlement view's to-pay line, taken before settling, for the answer line.
    std::string toPay;
    // The top-up dialog that follows "Доплата" takes the amount as typed.
    dialogs_.answers.Register<TopUpDialogModel>([&](TopUpDialogModel& topUp) {
        const TopUpOutcome outcome = topUp.Apply(argument);
        if (outcome.message) {
            failure = outcome.message->text;
        } else if (!outcome.amount) {
            failure = "no top-up";
        }
        // The top-up dialog is accepted only with an amount.
        return outcome.amount.has_value();
    });
    dialogs_.answers.Register<AdvanceDialogModel>([&](AdvanceDialogModel& dialog) {
        reached = dialog.Panel();
        const std::string name = "panel " + std::to_string(reached + 1);
        const AdvanceDialogView& view = dialog.View();
        if (cmd == "advance") {
            // An advance needs the dialog open in its advance view with deposit enabled.
            if (!dialog.IsOpen() || view.view != AdvanceView::kAdvance || !view.depositEnabled) {
                failure = name + " takes no advance now";
                return false;
            }
            // TypeAmount's failure is stored and ends the answer with the dialog refused.
            if ((failure = TypeAmount(dialog, argument))) {
                return false;
            }
            dialog.Deposit();
            // A result that is not a deposit records the failure; the return still tells whether
            // the dialog produced any result.
            if (dialog.Result().Action() != AdvanceAction::kDeposit) {
                failure = "no advance";
            }
            return !dialog.Result().IsNone();
        }
        if (cmd == "settle") {
            if (!dialog.IsOpen() || view.view != AdvanceView::kSettlement) {
                failure = name + " holds no advance";
                return false;
            }
            toPay = view.toPayLine;
            // Each settle word runs only while its own button is enabled; any other word, or a
            // disabled one, is a failure.
            if (argument == "calc" && view.settleEnabled) {
                dialog.Settle();
            } else if (argument == "print" && view.printEnabled) {
                dialog.SettleAndPrint();
            } else if (argument == "unclaimed" && view.unclaimedEnabled) {
                dialog.Unclaimed();
            } else {
                failure = "settle " + argument + " is not possible now";
                return false;
            }
            return true;
        }
        // "Доплата", then the top-up dialog with the amount.
        if (!dialog.IsOpen() || !view.topUpEnabled || !dialog.TopUp()) {
            failure = name + " takes no top-up now";
            return false;
        }
        return true;
    });

    // By booth number: the number window gets the typed number and the desk finds the panel
    // itself.
    if (target.boothNumber) {
        dialogs_.answers.Register<BoothNumberModel>(
            [typed = *target.boothNumber](BoothNumberModel& window) {
                window.Apply(typed);
                return true;
            });
        desk_.Run(MenuCommand::kBoothByNumber);
    } else {
        desk_.ClickPanel(target.panel);
    }
    // The durability of the command's own movement, before anything else reads the engine.
    const Durability durability = office_.LastDurability();

    // The advance dialog never opened: the desk's first message, or a text naming the booth or
    // panel as typed.
    if (reached < 0) {
        if (!dialogs_.shown.empty()) {
            return Error(dialogs_.shown.front().text);  // e.g. a kind not served yet
        }
        return Error(target.boothNumber ? "no booth " + *target.boothNumber
                                        : "panel " + target.label + " has no advance dialog");
    }
    // A failure inside the dialogs comes before durability.
    if (failure) {
        return Error(*failure);
    }
    const std::string name = "panel " + std::to_string(reached + 1);
    // Not saved gets its own text here, telling the operator what not to hand over, rather than
    // Acknowledged's generic one.
    if (durability == Durability::kNotSaved) {
        // Undone: the booth is as it was before the command.
        return Error("not saved: the " + cmd + " on " + name + " was not made, " +
                     (cmd == "settle" ? "pay out nothing" : "take no money") +
                     "; neither the database nor money.pending can be written");
    }
    const BoothSnapshot after = office_.Snapshot(reached);
    if (cmd == "advance") {
        return Acknowledged(durability, name + " state " + std::to_string(StateCode(after.state)) +
                                            " advance " + MoneyReceiptText(after.advanceLeft) +
                                            " receipt " + std::to_string(after.receiptNumber));
    }
    if (cmd == "settle") {
        // The settled figures come from LastSettled, while the state comes from the live snapshot.
        const BoothSnapshot settled = office_.LastSettled(reached);
        return Acknowledged(durability, name + " state " + std::to_string(StateCode(after.state)) +
                                            " calls " + std::to_string(settled.calls) + " taken " +
                                            MoneyReceiptText(settled.advanceTaken) + " rest " +
                                            MoneyReceiptText(settled.advanceLeft) + " (" + toPay +
                                            ") receipt " + std::to_string(settled.receiptNumber));
    }
    return Acknowledged(durability, name + " advance " + MoneyReceiptText(after.advanceLeft) +
                                        " taken " + MoneyReceiptText(after.advanceTaken) +
                                        " receipt " + std::to_string(after.receiptNumber));
}

std::vector<std::string> HeadlessCommands::RunPanelCommand(const std::string& cmd,
                                                           const std::vector<std::string>& args) {
    // Both forms take exactly a panel and one argument; the usage text differs for settle.
    if (args.size() != 2) {
        return Error(cmd == "settle" ? "settle N calc|print|unclaimed" : cmd + " N AMOUNT");
    }
    const int panel = ParsePanel(args[0]);
    if (panel < 0) {
        return Error("no panel " + args[0]);
    }
    // The panel word as typed stays the label for error texts.
    return PanelCommand(cmd, {panel, std::nullopt, args[0]}, args[1]);
}

std::vector<std::string> HeadlessCommands::Booth(const std::vector<std::string>& args) {
    const std::string usage =
        "booth NUMBER advance|topup AMOUNT | booth NUMBER settle calc|print|unclaimed";
    if (args.size() != 3) {
        return Error(usage);
    }
    // The number must read as an integer but goes on as typed, since the booth number window takes
    // the text.
    if (!WordAsInt(args[0])) {
        return Error("no booth number " + args[0]);
    }
    const std::string& cmd = args[1];
    if (cmd != "advance" && cmd != "settle" && cmd != "topup") {
        return Error(usage);
    }
    // Panel -1 with a booth number sends PanelCommand down the booth-number path.
    return PanelCommand(cmd, {-1, args[0], args[0]}, args[2]);
}

}  // namespace miradel
