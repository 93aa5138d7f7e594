// The "Паспорт" dialog and the login procedure: the service password, the operator table,
// three attempts, and the shift bookkeeping in app.cfg.
#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "app/office/Login.h"
#include "state/AppConfigFields.h"
#include "store/TDMInfo.h"
#include "support/TempDir.h"

namespace miradel {
namespace {

using namespace appcfg;

// In-memory password table keyed by the exact password string. It counts every call to Find, hits
// and misses alike, so a test can prove the table was never consulted.
class MapTable final : public PasswordTable {
  public:
    std::optional<LoginResult> Find(std::string_view password) override {
        ++lookups;
        auto it = rows.find(std::string(password));
        if (it == rows.end()) {
            return std::nullopt;
        }
        return it->second;
    }
    std::map<std::string, LoginResult> rows;
    int lookups = 0;
};

// Each call pops the next queued entry; a queued nullopt stands for the operator cancelling, and
// an empty queue also answers nullopt. The lambda holds the deque by reference, so the deque must
// outlive the dialog, and a test can read what stayed unread.
PasswordDialog Typed(std::deque<std::optional<std::string>>& typed) {
    return [&typed]() -> std::optional<std::string> {
        if (typed.empty()) {
            return std::nullopt;
        }
        auto next = typed.front();
        typed.pop_front();
        return next;
    };
}

// The service password logs in as operator 99, type 0, even with a null table, and shows no
// message.
TEST(Login, ServicePasswordIsAnAdministratorWithoutTheTable) {
    ScriptedPrompt prompt;
    const LoginResult r = CheckPassword("qzr40316258", nullptr, prompt);
    EXPECT_EQ(r.operatorNo, 99);
    EXPECT_EQ(r.type, 0);
    EXPECT_TRUE(prompt.Asked().empty());
}

// The lookup is case sensitive, so "secret" misses with operator -1. Only that miss shows a
// message; the two hits ask nothing, hence exactly one.
TEST(Login, ExactLookupAndUnknownPasswordTellsTheOperator) {
    ScriptedPrompt prompt;
    MapTable table;
    table.rows["Secret"] = {7, 5};
    EXPECT_EQ(CheckPassword("Secret", &table, prompt).operatorNo, 7);
    EXPECT_EQ(CheckPassword("Secret", &table, prompt).type, 5);
    EXPECT_EQ(CheckPassword("secret", &table, prompt).operatorNo, -1);
    ASSERT_EQ(prompt.Asked().size(), 1u);
    EXPECT_EQ(prompt.Asked()[0].text, "Пароль не найден!?");
    EXPECT_EQ(prompt.Asked()[0].caption, "Error password");
}

// A row keyed by the empty string exists, yet lookups stays 0. The empty check therefore runs
// before the table is asked.
TEST(Login, EmptyPasswordNeverLogsAnyoneIn) {
    ScriptedPrompt prompt;
    MapTable table;
    table.rows[""] = {3, 0};
    EXPECT_EQ(CheckPassword("", &table, prompt).operatorNo, -1);
    EXPECT_EQ(table.lookups, 0);
}

// "x" is wrong and shows one message, the nullopt is a cancel, and "abc" logs in as operator 4.
// The callback fires on every attempt, the cancel included, which gives 3.
TEST(Login, TwoWrongThenRightLogsIn) {
    ScriptedPrompt prompt;
    MapTable table;
    table.rows["abc"] = {4, 1};
    std::deque<std::optional<std::string>> typed{std::string("x"), std::nullopt,
                                                 std::string("abc")};
    int attempts = 0;
    const LoginResult r =
        RunLoginProcedure(Typed(typed), &table, prompt, [&](const LoginResult&) { ++attempts; });
    EXPECT_EQ(r.operatorNo, 4);
    EXPECT_EQ(attempts, 3);
    ASSERT_EQ(prompt.Asked().size(), 1u);  // the wrong one only; Отмена asks nothing
}

// With no table, each of "a", "b" and "c" shows the not-found message, then a fourth message with
// the error icon ends the procedure. The service password is still queued, so a fourth attempt was
// never read.
TEST(Login, ThreeFailuresEndWithPasswordUnknown) {
    ScriptedPrompt prompt;
    std::deque<std::optional<std::string>> typed{std::string("a"), std::string("b"),
                                                 std::string("c"), std::string("qzr40316258")};
    const LoginResult r = RunLoginProcedure(Typed(typed), nullptr, prompt);
    EXPECT_FALSE(r.LoggedIn());
    EXPECT_EQ(typed.size(), 1u);  // no fourth attempt
    ASSERT_EQ(prompt.Asked().size(), 4u);
    EXPECT_EQ(prompt.Asked()[3].text, "Пароль неопознан!!?");
    EXPECT_EQ(prompt.Asked()[3].caption, "Error Password");
    EXPECT_EQ(prompt.Asked()[3].icon, PromptIcon::Error);
}

// The same operator (5) leaves the shift start at 10. Operator 99 copies the next receipt, 41,
// into the shift start, becomes the operator on duty, and marks the config dirty.
TEST(Login, ShiftStartMovesOnlyForAnotherOperator) {
    AppConfig config{AppConfigData::Defaults()};
    config.Set(kNextBoothReceipt, 41);
    config.Set(kShiftStartReceipt, 10);
    config.Set(kOperatorOnDuty, int16_t{5});
    RecordShiftStart(config, 5);
    EXPECT_EQ(config.Get(kShiftStartReceipt), 10);
    RecordShiftStart(config, 99);
    EXPECT_EQ(config.Get(kShiftStartReceipt), 41);
    EXPECT_EQ(config.Get(kOperatorOnDuty), 99);
    EXPECT_TRUE(config.Dirty());
}

// One row is written and the table is closed before the lookups. The final check shows the lookups
// do not leave the table open, and that case or a prefix does not match.
TEST(Login, StorePasswordTableFindsARowExactly) {
    testing::TempDir dir;
    VirtualClock clock{{2009, 3, 5, 10, 0, 0}};
    TDMInfo dm{dir.path(), clock, {[] { return 1; }, [] { return 1; }, [] { return 100; }}};
    dm.tblPassword.Open();
    dm.tblPassword.Append();
    dm.tblPassword.FieldByName("PASSWORD").SetString("Kiosk7");
    dm.tblPassword.FieldByName("NUMBER_OPERATOR").SetInteger(12);
    dm.tblPassword.FieldByName("TYPE_OPERATOR").SetInteger(5);
    dm.tblPassword.FieldByName("NAME_OPERATOR").SetString("Иванова");
    dm.tblPassword.Post();
    dm.tblPassword.Close();

    StorePasswordTable table(dm);
    ScriptedPrompt prompt;
    const LoginResult r = CheckPassword("Kiosk7", &table, prompt);
    EXPECT_EQ(r.operatorNo, 12);
    EXPECT_EQ(r.type, 5);
    EXPECT_FALSE(CheckPassword("kiosk7", &table, prompt).LoggedIn());
    EXPECT_FALSE(CheckPassword("Kiosk", &table, prompt).LoggedIn());
    EXPECT_FALSE(dm.tblPassword.Active());
}

}  // namespace
}  // namespace miradel
