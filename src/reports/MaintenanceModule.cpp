/*
 * Puts the data store's maintenance commands on the desk. These are one menu command per purge
 * table in kPurgeCommands, the reindex and repair windows, and headless words that drive those
 * same windows. Each headless word registers an answer for the window model it expects, runs the
 * menu command, and returns the lines its answer collected. If the window never opened, the last
 * prompt shown becomes the error. OpenPurgeWindow finds the window and the Table object by name
 * and takes a PurgeWindowModel through Open, the dialog and Close. Load only stores the context,
 * so every command depends on Load having run first.
 */
#include "reports/MaintenanceModule.h"

#include <strings.h>

#include "booths/around/DialAroundRun.h"
#include "reports/PurgeWindowModel.h"
#include "reports/RepairModels.h"
#include "store/TDMInfo.h"

namespace miradel {

namespace {

std::vector<std::string> Error(std::string text) {
    // Every headless failure line starts with "error ", and every success line starts with "ok ".
    return {"error " + std::move(text)};
}

struct PurgeCommand {
    MenuCommand command;
    const char* table;
};
// PurgeCommandOf matches table names against these entries without regard to case, so a name may
// be typed in any case.
constexpr PurgeCommand kPurgeCommands[] = {
    {MenuCommand::kPurgeCalls, "INFO"},
    {MenuCommand::kPurgeIncomingFax, "ENTERFAX"},
    {MenuCommand::kAroundPurge, "TABLEROUND"},
    {MenuCommand::kOrderPurge, "ZAKAZ"},
    {MenuCommand::kPurgeFiscalProtocol, "FPRINT"},
    {MenuCommand::kPurgeUnclaimed, "RETSUMMA"},
    {MenuCommand::kPurgePayments, "REPORTPAY"},
    {MenuCommand::kPurgeAdvances, "AVANSINFO"},
};

const PurgeCommand* PurgeCommandOf(std::string_view table) {
    // The alias is compared without regard to case as well, so "Around" also selects TABLEROUND.
    if (::strcasecmp(std::string(table).c_str(), "around") == 0) {
        table = "TABLEROUND";  // the dial-around results
    }
    for (const PurgeCommand& command : kPurgeCommands) {
        if (::strcasecmp(command.table, std::string(table).c_str()) == 0) {
            return &command;
        }
    }
    return nullptr;
}

std::string LastShown(HeadlessDesk& desk, const std::string& otherwise) {
    const std::vector<PromptRequest>& shown = desk.Shown();
    // When the desk has shown no prompt, the caller's fallback text is used.
    return shown.empty() ? otherwise : shown.back().text;
}

}  // namespace

std::optional<LoadError> MaintenanceModule::Load(ModuleContext& context) {
    // Only the pointer is kept, so the context must outlive every command registered below.
    context_ = &context;
    return std::nullopt;
}

Table* MaintenanceModule::TableFor(std::string_view table) {
    TDMInfo& store = context_->store;
    // FPRINT has two objects; the main thread's is the purge window's.
    if (::strcasecmp(std::string(table).c_str(), "FPRINT") == 0) {
        return &store.tblFprint;
    }
    // The name is matched without regard to case against each table's definition name, and the
    // first match wins.
    for (Table* object : store.AllTables()) {
        if (::strcasecmp(std::string(object->Def().name).c_str(), std::string(table).c_str()) ==
            0) {
            return object;
        }
    }
    return nullptr;
}

bool MaintenanceModule::OpenPurgeWindow(std::string_view tableName, WindowOpener& dialogs) {
    const PurgeWindow* window = PurgeWindowOf(tableName);
    Table* table = TableFor(tableName);
    // Both a window and a table object must exist. Otherwise nothing is opened and false is
    // returned.
    if (window == nullptr || table == nullptr) {
        return false;
    }
    TDMInfo& store = context_->store;
    // The dial-around results' window opens the list and the results for its time only.
    const bool aroundTables = table == &store.tblRound;
    if (aroundTables) {
        // The pair are opened before the model's Open and closed after its Close, so they stay
        // open for the whole dialog.
        store.tblRingRound.Open();
        store.tblRound.Open();
    }
    PurgeWindowModel model(*window, *table, context_->clock, context_->operatorLog);
    model.Open();
    // The result is whatever the opener reports, and the model is closed either way.
    const bool applied = dialogs.Open(model);
    model.Close();
    if (aroundTables) {
        store.tblRingRound.Close();
        store.tblRound.Close();
    }
    return applied;
}

void MaintenanceModule::RegisterDesk(DeskRegistry& desk) {
    for (const PurgeCommand& purge : kPurgeCommands) {
        // The table name is captured as a pointer into the static kPurgeCommands array.
        desk.Command(purge.command, [this, table = purge.table](WindowOpener& dialogs) {
            // The dial-around results are not touched while a run records them.
            const DialAroundRun* run = context_->shelf.Find<DialAroundRun>();
            // The guard applies only to TABLEROUND. When no DialAroundRun is on the shelf, the
            // window opens.
            if (std::string_view(table) == "TABLEROUND" && run != nullptr && run->RunOn()) {
                dialogs.Show({"Кабина обзвона активна!", "Error Access Table", PromptButtons::Ok,
                              PromptIcon::Error});
                return false;
            }
            return OpenPurgeWindow(table, dialogs);
        });
    }
    desk.Command(MenuCommand::kReindex, [this](WindowOpener& dialogs) {
        ReindexWindowModel model(context_->workDir);
        dialogs.Open(model);
        // These commands report true whatever the dialog returns.
        return true;
    });
    desk.Command(MenuCommand::kRepairTables, [this](WindowOpener& dialogs) {
        RepairWindowModel model(context_->workDir, context_->clock);
        dialogs.Open(model);
        return true;
    });

    // "purge TABLE DATE [--settled]", "pack TABLE": the table's purge window, "Очистка" or
    // "Упаковка", then closed.
    auto purgeWord = [this](bool packing) {
        return [this, packing](std::string_view, const std::vector<std::string>& args,
                               HeadlessDesk& headless) -> std::vector<std::string> {
            const char* usage = packing ? "pack TABLE" : "purge TABLE DATE [--settled]";
            // --settled is recognised only as the third argument of purge.
            const bool settled = !packing && args.size() == 3 && args[2] == "--settled";
            // Example: {"INFO", D, "--settled"} sets settled and expects 2 + 1 = 3 arguments, so
            // it passes. {"INFO", D, "x"} expects 2 but has 3, so it gets the usage line.
            if (args.empty() || args.size() != (packing ? 1u : 2u) + (settled ? 1u : 0u)) {
                return Error(usage);
            }
            const PurgeCommand* command = PurgeCommandOf(args[0]);
            if (command == nullptr) {
                return Error("no purge window for " + args[0]);
            }
            std::vector<std::string> lines;
            // lines is captured by reference and filled only if the window actually opens and this
            // answer runs.
            headless.Answers().Register<PurgeWindowModel>([&](PurgeWindowModel& window) {
                if (packing) {
                    const bool packed = window.Pack();
                    lines.push_back(packed
                                        ? "ok " + window.Status()
                                        : "error " + window.Status() + " " + window.PackDetail());
                    return packed;
                }
                // The date is passed as typed; the window's Purge decides whether it is valid.
                window.dateText = args[1];
                if (settled) {
                    window.choice = PurgeChoice::Settled;
                }
                // A prompt from Purge ends the answer with its text as the error and nothing
                // deleted by this answer.
                if (const std::optional<PromptRequest> problem = window.Purge()) {
                    lines.push_back("error " + problem->text);
                    return false;
                }
                lines.push_back("ok " + window.Status() + " deleted " +
                                std::to_string(window.Deleted()) + " up to " + window.dateText);
                return true;
            });
            // Run goes through the menu command registered above, so the TABLEROUND guard applies
            // here too. If the guard refuses, lines stays empty and its prompt becomes the error.
            headless.Run(command->command);
            if (lines.empty()) {
                return Error(LastShown(headless, "the purge window did not open"));
            }
            return lines;
        };
    };
    desk.Headless("purge", purgeWord(false));
    desk.Headless("pack", purgeWord(true));

    // "verify [TABLE]", "repair [TABLE]": the repair window's verification or rebuild of the
    // table, or of every table (the pass with wrrepair.log); "reindex [TABLE]".
    desk.Headless(
        "verify",
        [](std::string_view, const std::vector<std::string>& args,
           HeadlessDesk& headless) -> std::vector<std::string> {
            if (args.size() > 1) {
                return Error("verify [TABLE]");
            }
            std::vector<std::string> lines;
            headless.Answers().Register<RepairWindowModel>([&](RepairWindowModel& window) {
                // Example: two tables completed at levels 0 and 2 plus one that did not complete
                // give a worst level of 4.
                int worst = 0;
                const std::vector<std::string> tables =
                    args.empty() ? window.List() : std::vector<std::string>{args[0]};
                for (const std::string& table : tables) {
                    const VerifyResult result = window.Verify(table);
                    worst = std::max(worst, result.completed ? result.level : 4);
                    lines.push_back("table " + table + " level " + std::to_string(result.level) +
                                    ": " + result.Message());
                }
                lines.push_back("ok verified " + std::to_string(tables.size()) + " worst level " +
                                std::to_string(worst));
                return true;
            });
            headless.Run(MenuCommand::kRepairTables);
            return lines.empty() ? Error(LastShown(headless, "the repair window did not open"))
                                 : lines;
        });
    desk.Headless(
        "repair",
        [](std::string_view, const std::vector<std::string>& args,
           HeadlessDesk& headless) -> std::vector<std::string> {
            if (args.size() > 1) {
                return Error("repair [TABLE]");
            }
            std::vector<std::string> lines;
            headless.Answers().Register<RepairWindowModel>([&](RepairWindowModel& window) {
                if (!args.empty()) {
                    const RebuildResult result = window.Rebuild(args[0]);
                    lines.push_back((result.ok ? "ok " : "error ") + result.Message() + " rows " +
                                    std::to_string(result.rowsCopied) + " lost " +
                                    std::to_string(result.rowsLost) +
                                    (result.detail.empty() ? "" : " (" + result.detail + ")"));
                    return result.ok;
                }
                const RepairPassResult pass = window.RepairAll();
                // The window's own messages are re-shown on the headless desk, so LastShown can
                // report them.
                for (const PromptRequest& told : window.Told()) {
                    headless.Show(told);
                }
                // Without the log file no table lines are written, only the error.
                if (!pass.logCreated) {
                    lines.push_back("error " + std::string(kRepairLogOpenFailed));
                    return false;
                }
                int failed = 0;
                for (const auto& [table, result] : pass.tables) {
                    failed += result.ok ? 0 : 1;
                    lines.push_back("table " + table + ": " + result.Message());
                }
                // Example: 2 failures out of 9 tables give "error not repaired 2 of 9 tables, log"
                // and the log path.
                lines.push_back((failed == 0
                                     ? "ok repaired "
                                     : "error not repaired " + std::to_string(failed) + " of ") +
                                std::to_string(pass.tables.size()) + " tables, log " +
                                window.LogFile().string());
                return failed == 0;
            });
            headless.Run(MenuCommand::kRepairTables);
            return lines.empty() ? Error(LastShown(headless, "the repair window did not open"))
                                 : lines;
        });
    desk.Headless(
        "reindex",
        [](std::string_view, const std::vector<std::string>& args,
           HeadlessDesk& headless) -> std::vector<std::string> {
            if (args.size() > 1) {
                return Error("reindex [TABLE]");
            }
            std::vector<std::string> lines;
            headless.Answers().Register<ReindexWindowModel>([&](ReindexWindowModel& window) {
                // Without an argument the window's all-tables entry is regenerated.
                const std::string entry = args.empty() ? std::string(kAllTablesEntry) : args[0];
                const std::vector<ReindexWindowModel::Failure> failures = window.Regenerate(entry);
                for (const auto& failure : failures) {
                    lines.push_back("failed " + failure.text);
                }
                lines.push_back(failures.empty() ? "ok reindexed " + entry
                                                 : "error " + std::to_string(failures.size()) +
                                                       " tables not reindexed");
                return failures.empty();
            });
            headless.Run(MenuCommand::kReindex);
            return lines.empty() ? Error(LastShown(headless, "the reindex window did not open"))
                                 : lines;
        });
}

}  // namespace miradel
