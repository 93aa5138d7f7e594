// The passwords window offscreen: its texts, typing through the grid's own editor, the buttons
// and row moves reaching the model, refusals shown through the prompt, and closing the table.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

#include "app/office/desk/ScriptedDialogs.h"
#include "app/ui/PasswordsWindow.h"
#include "support/OffscreenApp.h"

namespace miradel {
namespace {

using C = PasswordsModel::Column;

// Stands in for the password table in memory: the tests read `rows` and `closes` afterwards to see
// what the model actually stored or closed.
class MemoryRows final : public PasswordRows {
  public:
    // Always copies every row into `out`, then returns `listError`; setting that field makes the
    // listing report failure.
    std::optional<std::string> List(std::vector<PasswordRow>& out) override {
        out = rows;
        return listError;
    }
    // The new id is the current row count plus 100; with the two seeded rows, the added third row
    // gets id 102.
    std::optional<std::string> Insert(PasswordRow& row) override {
        row.id = static_cast<int64_t>(rows.size()) + 100;
        rows.push_back(row);
        return std::nullopt;
    }
    // Replaces every row whose id matches. An unknown id changes nothing and still reports
    // success.
    std::optional<std::string> Update(int64_t id, const PasswordRow& row) override {
        for (PasswordRow& r : rows) {
            if (r.id == id) {
                r = row;
            }
        }
        return std::nullopt;
    }
    // Removes all rows with that id and never reports an error.
    std::optional<std::string> Delete(int64_t id) override {
        std::erase_if(rows, [id](const PasswordRow& r) { return r.id == id; });
        return std::nullopt;
    }
    // Only counted. The tests expect exactly one close after `reject()` and one after a failed
    // listing.
    void Close() override { ++closes; }

    // Two seeded rows, read back by the tests with the password as the first field and the name as
    // the fourth.
    std::vector<PasswordRow> rows{{"alpha", 1, 0, "Петрова", 1}, {"beta", 2, 5, "Сидоров", 2}};
    std::optional<std::string> listError;
    int closes = 0;
};

// Creating the offscreen application first lets each test build widgets.
struct PasswordsWindowTest : ::testing::Test {
    PasswordsWindowTest() { testing::OffscreenApp(); }

    // Types into a cell as the operator does: the grid's editor opens, takes the text, and
    // is left open until something commits it.
    static void TypeInto(PasswordsWindow& window, int row, int column, const QString& text) {
        QTableWidget* grid = window.Grid();
        grid->setCurrentCell(row, column);
        grid->editItem(grid->item(row, column));
        // The editor is looked up as the index widget of the current cell, which `editItem` has
        // just opened; a failed ASSERT leaves only this helper, and the caller's test goes on.
        auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        editor->insert(text);  // as typed: the window hears every key
    }

    MemoryRows rows;
    ScriptedPrompt prompt;
};

// Walks through editing a name, adding a row and deleting one, then checks after each step both
// the grid and what `MemoryRows` received.
TEST_F(PasswordsWindowTest, ShowsTheTableAndSavesWhatIsTyped) {
    PasswordsModel model(rows);
    PasswordsWindow window(model, prompt);
    window.show();
    EXPECT_EQ(window.windowTitle(), "Setup Password");
    QTableWidget* grid = window.Grid();
    const QStringList captions{"Номер оператора", "Тип ", "Паспорт", "Имя Оператора"};
    for (int c = 0; c < captions.size(); ++c) {
        EXPECT_EQ(grid->horizontalHeaderItem(c)->text(), captions[c]);
    }
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->item(1, C::kNameColumn)->text(), "Сидоров");
    EXPECT_EQ(window.DeleteButton()->text(), "Удалить");
    EXPECT_EQ(window.AddButton()->text(), "Добавить");
    EXPECT_EQ(window.SaveButton()->text(), "Сохранить");
    EXPECT_EQ(window.CancelButton()->text(), "Отменить");
    // Nothing has been edited yet, so there is nothing to save.
    EXPECT_FALSE(window.SaveButton()->isEnabled());

    TypeInto(window, 1, C::kNameColumn, "Сидоров А.");
    EXPECT_TRUE(window.SaveButton()->isEnabled());  // from the first key
    window.SaveButton()->click();
    EXPECT_EQ(rows.rows[1].name, "Сидоров А.");
    EXPECT_FALSE(window.SaveButton()->isEnabled());

    // "Добавить" appends an empty third row and makes it current, enabling both Save and Cancel
    // before anything is typed.
    window.AddButton()->click();
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->currentRow(), 2);
    EXPECT_TRUE(window.SaveButton()->isEnabled() && window.CancelButton()->isEnabled());
    TypeInto(window, 2, C::kNumberColumn, "7");
    TypeInto(window, 2, C::kTypeColumn, "1");
    TypeInto(window, 2, C::kPasswordColumn, "Гамма");
    grid->setCurrentCell(0, 0);  // leaving the row posts it
    ASSERT_EQ(rows.rows.size(), 3u);
    EXPECT_EQ(rows.rows[2].password, "Гамма");
    EXPECT_EQ(rows.rows[2].number, 7);
    EXPECT_EQ(grid->currentRow(), 0);

    // The current row is row 0 ("alpha"), so after the delete the first stored row is the "beta"
    // one, and no question is asked.
    window.DeleteButton()->click();
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(rows.rows[0].password, "beta");
    EXPECT_TRUE(prompt.Asked().empty());

    window.reject();
    EXPECT_EQ(rows.closes, 1);
    EXPECT_FALSE(window.isVisible());
}

// Row 1 is given row 0's password "alpha". The move to row 0 is refused with a single prompt
// captioned with the window's title. The grid keeps the typed text, while storage still holds
// "beta".
TEST_F(PasswordsWindowTest, RefusedMoveTellsAndKeepsTheEditedRow) {
    PasswordsModel model(rows);
    PasswordsWindow window(model, prompt);
    window.show();
    QTableWidget* grid = window.Grid();
    TypeInto(window, 1, C::kPasswordColumn, "alpha");
    grid->setCurrentCell(0, C::kPasswordColumn);
    ASSERT_EQ(prompt.Asked().size(), 1u);
    EXPECT_EQ(prompt.Asked()[0].caption, "Setup Password");
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(grid->item(1, C::kPasswordColumn)->text(), "alpha");
    EXPECT_EQ(rows.rows[1].password, "beta");
    grid->editItem(grid->item(0, C::kNameColumn));  // the refused row takes no editor
    EXPECT_EQ(grid->indexWidget(grid->model()->index(0, C::kNameColumn)), nullptr);

    // Cancel restores both edited cells of row 1 from the model, closes the open editor and
    // disables Save again.
    TypeInto(window, 1, C::kNameColumn, "typed, then cancelled");
    window.CancelButton()->click();
    EXPECT_EQ(grid->item(1, C::kPasswordColumn)->text(), "beta");
    EXPECT_EQ(grid->item(1, C::kNameColumn)->text(), "Сидоров");
    EXPECT_EQ(grid->indexWidget(grid->currentIndex()), nullptr);
    EXPECT_FALSE(window.SaveButton()->isEnabled());
}

// With `listError` set, opening fails before any window: the error text is shown once as an error,
// and the table is still closed once.
TEST_F(PasswordsWindowTest, UnreadableTableIsToldAndNoWindowOpens) {
    rows.listError = "Таблица паролей недоступна!\nno such table: PASSWORD";
    bool windowOpened = false;
    ScriptedDialogs dialogs;
    // This answer would run only if the window were shown, so `windowOpened` staying false proves
    // it never was.
    dialogs.answers.Register<PasswordsModel>([&windowOpened](PasswordsModel&) {
        windowOpened = true;
        return true;
    });
    EXPECT_FALSE(OpenPasswordsWindow(rows, dialogs));
    EXPECT_FALSE(windowOpened);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, *rows.listError);
    EXPECT_EQ(dialogs.shown[0].icon, PromptIcon::Error);
    EXPECT_EQ(rows.closes, 1);
}

}  // namespace
}  // namespace miradel
