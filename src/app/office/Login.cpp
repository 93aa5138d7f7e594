/*
 * Decides who is logging in from a typed password and records the shift change that follows.
 * CheckPassword is the one test shared by the start-up login and later logins: the built-in
 * service password first, then a lookup in the store's password table. RunLoginProcedure repeats
 * the dialog and that test up to kLoginAttempts times and reports each result to an optional
 * listener. RecordShiftStart must run after a login succeeds and before anything else writes the
 * on-duty operator, because it compares against the stored one.
 */
#include "app/office/Login.h"

#include <exception>

#include "store/TDMInfo.h"

namespace miradel {

using namespace appcfg;

// The table is opened for each lookup and closed on every path. The close sits in its own try, so
// an error while closing cannot turn a row that was found into a miss.
std::optional<LoginResult> StorePasswordTable::Find(std::string_view password) {
    Table& table = dm_.tblPassword;
    std::optional<LoginResult> found;
    try {
        table.Open();
        table.SelectIndex("PASS");
        if (table.FindKey({std::string(password)})) {
            found = LoginResult{int(table.FieldByName("NUMBER_OPERATOR").AsInteger()),
                                int(table.FieldByName("TYPE_OPERATOR").AsInteger())};
        }
    } catch (const std::exception&) {
        found.reset();  // a damaged table logs nobody in; the service password still works
    }
    try {
        table.Close();
    } catch (const std::exception&) {
    }
    return found;
}

LoginResult CheckPassword(std::string_view typed, PasswordTable* table, OperatorPrompt& prompt) {
    // Tested before the table, so the service operator gets in even with a null table or one that
    // cannot be read.
    if (typed == kServicePassword) {
        return {kServiceOperator, 0};
    }
    // An empty password skips the lookup and falls through to the not-found message, whatever rows
    // the table holds.
    if (!typed.empty() && table != nullptr) {
        if (auto row = table->Find(typed)) {
            // A row whose operator number is -1 is treated as not found, because -1 is the
            // not-logged-in mark of LoginResult.
            if (row->operatorNo != -1) {
                return *row;
            }
        }
    }
    prompt.Ask({std::string(kPasswordNotFound), std::string(kPasswordNotFoundCaption),
                PromptButtons::Ok, PromptIcon::Error});
    return {};
}

LoginResult RunLoginProcedure(const PasswordDialog& dialog, PasswordTable* table,
                              OperatorPrompt& prompt,
                              const std::function<void(const LoginResult&)>& onAttempt) {
    for (int attempt = 0; attempt < kLoginAttempts; ++attempt) {
        const std::optional<std::string> typed = dialog();
        // A cancelled dialog counts as a failed attempt but shows no not-found message, because
        // CheckPassword is not called.
        const LoginResult result = typed ? CheckPassword(*typed, table, prompt) : LoginResult{};
        if (onAttempt) {
            onAttempt(result);
        }
        if (result.LoggedIn()) {
            return result;
        }
    }
    prompt.Ask({std::string(kPasswordUnknown), std::string(kPasswordUnknownCaption),
                PromptButtons::Ok, PromptIcon::Error});
    return {};
}

void RecordShiftStart(AppConfig& config, int operatorNo) {
    config.Modify([operatorNo](AppConfigData& d) {
        // Only a change of operator moves the shift start. Example: operator 5 on duty, operator 7
        // logs in: the shift start becomes the next booth receipt number. Operator 5 logging in
        // again keeps the current shift.
        if (d.Get(kOperatorOnDuty) != operatorNo) {
            d.Set(kShiftStartReceipt, d.Get(kNextBoothReceipt));
        }
        d.Set(kOperatorOnDuty, static_cast<int16_t>(operatorNo));
    });
}

}  // namespace miradel
