/*
 * Backs the password window over the store's password table. StorePasswordRows reads and writes
 * the table's rows and reports each store failure as message text instead of letting it escape.
 * PasswordsModel keeps a copy of the rows for the window and holds at most one pending change at a
 * time, either an edit of a stored row or one new row. It checks that change in Check and writes
 * it through StorePasswordRows whenever the user leaves the row, adds a row or saves.
 * OpenPasswordsWindow lists the rows, shows the error if the read failed, and otherwise opens the
 * window.
 */
#include "app/office/PasswordsModel.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <limits>

#include "app/office/Login.h"
#include "common/Cp1251.h"
#include "store/TDMInfo.h"

namespace miradel {

namespace {

// Input refusals are shown as warning prompts; store failures are shown as error prompts with the
// store's own text added below.
constexpr const char* kNumberRefused = "Номер оператора должен быть целым числом от 0 до 32767!";
constexpr const char* kTypeRefused = "Тип оператора должен быть целым числом!";
constexpr const char* kPasswordEmpty = "Пароль не может быть пустым!";
constexpr const char* kPasswordTooLong = "Пароль длиннее 20 символов!";
constexpr const char* kPasswordBadCharacters = "Пароль содержит недопустимые символы!";
constexpr const char* kPasswordTaken = "Такой пароль уже есть!\nВведите другой пароль.";
constexpr const char* kNameTooLong = "Имя оператора длиннее 40 символов!";
constexpr const char* kTableUnavailable = "Таблица паролей недоступна!";
constexpr const char* kWriteFailed = "Ошибка записи в таблицу паролей!";
constexpr const char* kRowGone = "Строка не найдена в таблице паролей.";

// The store's own words go under ours: they name the file and what the engine said.
std::string Failure(const char* ours, const std::exception& error) {
    return std::string(ours) + "\n" + error.what();
}

// The table ready for the next operation: open, and in browse state even if an earlier
// operation left a record pending.
void Ready(Table& table) {
    // Every store operation calls this first: Cancel throws away a record left unposted,
    // ClearSelection removes a filter, and the empty index puts the rows back in the order they
    // were written.
    table.Open();
    if (table.State() != TableState::Browse) {
        table.Cancel();
    }
    if (table.Filtered()) {
        table.ClearSelection();
    }
    table.SelectIndex("");  // the order of writing: a row keeps its place when edited
}

// Runs after a failed write to throw away the half-filled record. Any error from doing this is
// swallowed, so the caller reports the first failure.
void DropPending(Table& table) {
    try {
        if (table.Active() && table.State() != TableState::Browse) {
            table.Cancel();
        }
    } catch (const std::exception&) {
    }
}

// Scans from the first row and leaves the cursor on the match. If there is no match, the cursor
// ends past the last row and the result is false.
bool GoToRow(Table& table, int64_t id) {
    for (table.First(); !table.Eof(); table.Next()) {
        if (table.CurrentRowId() == id) {
            return true;
        }
    }
    return false;
}

// Fills all four columns of the current record. The caller must call Append or Edit before this
// and Post after it.
void Fill(Table& table, const PasswordRow& row) {
    table.FieldByName("PASSWORD").SetString(row.password);
    table.FieldByName("NUMBER_OPERATOR").SetInteger(row.number);
    table.FieldByName("TYPE_OPERATOR").SetInteger(row.type);
    table.FieldByName("NAME_OPERATOR").SetString(row.name);
}

// A whole integer, spaces around it allowed, within [low, high].
std::optional<int32_t> ParseInteger(std::string_view text, int64_t low, int64_t high) {
    // Only plain spaces are trimmed. For example, " 7 " parses to 7, while "7a", "+7" and a tab
    // inside the text all leave characters that from_chars does not consume, so they are refused.
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low ||
        value > high) {
        return std::nullopt;
    }
    return static_cast<int32_t>(value);
}

// Only bytes below 0x20 and 0x7f count as control characters. Bytes of 0x80 and above pass, so
// multibyte UTF-8 letters are allowed.
bool HasControlCharacter(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            return true;
        }
    }
    return false;
}

// A refusal is about what the user typed, so it is shown as a warning. StoreFailure below is for
// errors the store reported.
PromptRequest Refusal(std::string text) {
    return {std::move(text), kPasswordsTitle, PromptButtons::Ok, PromptIcon::Warning};
}

PromptRequest StoreFailure(std::string text) {
    return {std::move(text), kPasswordsTitle, PromptButtons::Ok, PromptIcon::Error};
}

}  // namespace

// Rebuilds the list from scratch in table order. On any failure it returns an empty list with the
// message, never a partial list. A row without a current id gets 0.
std::optional<std::string> StorePasswordRows::List(std::vector<PasswordRow>& rows) {
    rows.clear();
    Table& table = dm_.tblPassword;
    try {
        Ready(table);
        for (table.First(); !table.Eof(); table.Next()) {
            PasswordRow row;
            row.password = table.FieldByName("PASSWORD").AsString();
            row.number = static_cast<int32_t>(table.FieldByName("NUMBER_OPERATOR").AsInteger());
            row.type = static_cast<int32_t>(table.FieldByName("TYPE_OPERATOR").AsInteger());
            row.name = table.FieldByName("NAME_OPERATOR").AsString();
            row.id = table.CurrentRowId().value_or(0);
            rows.push_back(std::move(row));
        }
    } catch (const std::exception& error) {
        rows.clear();
        return Failure(kTableUnavailable, error);
    }
    return std::nullopt;
}

// On success, row.id takes the id of the posted record, and the model later finds the row by that
// id. On failure, the unposted append is dropped so the table goes back to browse state.
std::optional<std::string> StorePasswordRows::Insert(PasswordRow& row) {
    Table& table = dm_.tblPassword;
    try {
        Ready(table);
        table.Append();
        Fill(table, row);
        table.Post();
        row.id = table.CurrentRowId().value_or(0);
    } catch (const std::exception& error) {
        DropPending(table);
        return Failure(kWriteFailed, error);
    }
    return std::nullopt;
}

// The row is found by its id, not by its position in the list. A row that can no longer be found
// is reported as a write failure with kRowGone added.
std::optional<std::string> StorePasswordRows::Update(int64_t id, const PasswordRow& row) {
    Table& table = dm_.tblPassword;
    try {
        Ready(table);
        if (!GoToRow(table, id)) {
            return std::string(kWriteFailed) + "\n" + kRowGone;
        }
        table.Edit();
        Fill(table, row);
        table.Post();
    } catch (const std::exception& error) {
        DropPending(table);
        return Failure(kWriteFailed, error);
    }
    return std::nullopt;
}

// A failure here leaves the table's state as it is; the next operation's Ready cancels anything
// left pending.
std::optional<std::string> StorePasswordRows::Delete(int64_t id) {
    Table& table = dm_.tblPassword;
    try {
        Ready(table);
        if (GoToRow(table, id)) {
            table.Delete();
        }  // a row already gone is deleted as asked
    } catch (const std::exception& error) {
        return Failure(kWriteFailed, error);
    }
    return std::nullopt;
}

// Errors while closing are ignored, so closing the window never fails.
void StorePasswordRows::Close() {
    try {
        dm_.tblPassword.Close();
    } catch (const std::exception&) {
    }
}

// Reads every row once. After that, stored_ is changed only after each store call succeeds, so the
// copy stays in step without reading the table again. If the read fails, open_ stays false and
// OpenError holds the prompt. Otherwise the first row is current, or current_ is -1 when there are
// no rows.
PasswordsModel::PasswordsModel(PasswordRows& rows) : rows_(rows) {
    if (auto error = rows_.List(stored_)) {
        stored_.clear();
        openError_ = StoreFailure(std::move(*error));
        return;
    }
    open_ = true;
    current_ = stored_.empty() ? -1 : 0;
}

// An unknown column gets an empty caption.
std::string_view PasswordsModel::ColumnCaption(int column) {
    switch (column) {
        case kNumberColumn:
            return "Номер оператора";
        case kTypeColumn:
            return "Тип ";
        case kPasswordColumn:
            return "Паспорт";
        case kNameColumn:
            return "Имя Оператора";
        default:
            return {};
    }
}

// An unsaved new row is counted as one extra row after the stored ones; an edit of a stored row
// adds nothing. For example, 3 stored rows and a new row give 4, with the new row at index 3.
int PasswordsModel::RowCount() const {
    return StoredCount() + (pending_ && pending_->isNew ? 1 : 0);
}

PasswordsModel::Cells PasswordsModel::StoredTexts(int row) const {
    if (row < 0 || row >= StoredCount()) {
        return {};
    }
    const PasswordRow& r = stored_[static_cast<std::size_t>(row)];
    return {std::to_string(r.number), std::to_string(r.type), r.password, r.name};
}

// Only the current row shows the pending cells; every other row shows its stored values.
PasswordsModel::Cells PasswordsModel::Texts(int row) const {
    return pending_ && row == current_ ? pending_->cells : StoredTexts(row);
}

std::string PasswordsModel::Cell(int row, int column) const {
    if (column < 0 || column >= kColumnCount) {
        return {};
    }
    return Texts(row)[static_cast<std::size_t>(column)];
}

// Leaving the current row first posts its pending change. If Check or the store refuses that
// change, the move is refused as well and the cursor stays where it is.
std::optional<PromptRequest> PasswordsModel::SetCurrentRow(int row) {
    if (row < 0 || row >= RowCount() || row == current_) {
        return std::nullopt;
    }
    if (auto refused = PostBeforeLeaving()) {
        return refused;
    }
    // Saving a new row does not move it, so the row asked for is still the same one.
    current_ = row;
    return std::nullopt;
}

// A different row is first made current through SetCurrentRow, and that may be refused. On a
// stored row, the first cell that really changes starts a pending copy of the row's texts. Typing
// the value already shown starts nothing.
std::optional<PromptRequest> PasswordsModel::EditCell(int row, int column, std::string text) {
    if (!open_ || row < 0 || row >= RowCount() || column < 0 || column >= kColumnCount) {
        return std::nullopt;
    }
    if (auto refused = SetCurrentRow(row)) {
        return refused;
    }
    const auto index = static_cast<std::size_t>(column);
    if (!pending_) {
        if (Texts(row)[index] == text) {
            return std::nullopt;  // nothing changed: no edit to post
        }
        pending_ = Pending{Texts(row), false};
    }
    pending_->cells[index] = std::move(text);
    return std::nullopt;
}

// Posts whatever change is pending first. The new row starts with four empty cells at index
// StoredCount(), just past the stored rows.
std::optional<PromptRequest> PasswordsModel::Add() {
    if (!open_) {
        return std::nullopt;
    }
    if (auto refused = PostBeforeLeaving()) {
        return refused;
    }
    pending_ = Pending{{}, true};
    current_ = StoredCount();
    return std::nullopt;
}

// Deleting an unsaved new row only discards it. A stored row is deleted in the table by its id,
// and only after that succeeds is it removed from stored_, along with any pending edit of it. For
// example, deleting row 2 of 3 rows leaves current_ at min(2, 1) = 1.
std::optional<PromptRequest> PasswordsModel::Delete() {
    if (!CanDelete()) {
        return std::nullopt;
    }
    if (pending_ && pending_->isNew) {
        Cancel();
        return std::nullopt;
    }
    const auto index = static_cast<std::size_t>(current_);
    if (auto error = rows_.Delete(stored_[index].id)) {
        return StoreFailure(std::move(*error));
    }
    pending_.reset();
    stored_.erase(stored_.begin() + current_);
    // The next row takes its place; at the end the previous one.
    current_ = std::min(current_, StoredCount() - 1);
    return std::nullopt;
}

// Checks the columns in order and stops at the first refusal, so the user sees one message at a
// time. row is filled only when every check passes. The type may be any int32 value, and lengths
// are counted in UTF-8 characters, not bytes.
std::optional<PromptRequest> PasswordsModel::Check(const Pending& edit, PasswordRow& row) const {
    const Cells& cells = edit.cells;
    const auto number = ParseInteger(cells[kNumberColumn], 0, kMaxOperatorNumber);
    if (!number) {
        return Refusal(kNumberRefused);
    }
    const auto type = ParseInteger(cells[kTypeColumn], std::numeric_limits<int32_t>::min(),
                                   std::numeric_limits<int32_t>::max());
    if (!type) {
        return Refusal(kTypeRefused);
    }
    const std::string& password = cells[kPasswordColumn];
    if (password.empty()) {
        return Refusal(kPasswordEmpty);
    }
    if (Utf8Length(password) > kPasswordWidth) {
        return Refusal(kPasswordTooLong);
    }
    if (HasControlCharacter(password)) {
        return Refusal(kPasswordBadCharacters);
    }
    // The service password would never reach the table; telling it apart would give it away.
    bool taken = password == kServicePassword;
    // A new row is compared with every stored row. An edited row skips itself at current_, so
    // keeping its own password is not refused as taken.
    for (int r = 0; r < StoredCount() && !taken; ++r) {
        taken = (edit.isNew || r != current_) &&
                stored_[static_cast<std::size_t>(r)].password == password;
    }
    if (taken) {
        return Refusal(kPasswordTaken);
    }
    // An empty name is allowed; only its length is checked.
    if (Utf8Length(cells[kNameColumn]) > kOperatorNameWidth) {
        return Refusal(kNameTooLong);
    }
    row.password = password;
    row.number = *number;
    row.type = *type;
    row.name = cells[kNameColumn];
    return std::nullopt;
}

// stored_ changes only after the store has accepted the write. On a refusal or a store failure,
// the pending cells stay so the user can correct them.
std::optional<PromptRequest> PasswordsModel::Save() {
    if (!pending_ || !open_) {
        return std::nullopt;
    }
    // An edit typed back to what the row holds writes nothing, and a row the table already
    // held in a form the window would refuse can still be left.
    if (!pending_->isNew && pending_->cells == StoredTexts(current_)) {
        pending_.reset();
        return std::nullopt;
    }
    PasswordRow row;
    if (auto refused = Check(*pending_, row)) {
        return refused;
    }
    // Add placed the new row at index StoredCount(), so after push_back current_ still points at
    // it.
    if (pending_->isNew) {
        if (auto error = rows_.Insert(row)) {
            return StoreFailure(std::move(*error));
        }
        stored_.push_back(std::move(row));
    } else {
        PasswordRow& old = stored_[static_cast<std::size_t>(current_)];
        // Check does not set the id, so the stored row's id is carried over.
        row.id = old.id;
        if (auto error = rows_.Update(row.id, row)) {
            return StoreFailure(std::move(*error));
        }
        old = std::move(row);
    }
    pending_.reset();
    return std::nullopt;
}

std::optional<PromptRequest> PasswordsModel::PostBeforeLeaving() {
    if (pending_ && pending_->isNew && pending_->cells == Cells{}) {
        Cancel();  // an added row left blank holds nothing to keep
        return std::nullopt;
    }
    return Save();
}

// When a new row is discarded, the cursor moves to the last stored row, or to -1 if there are no
// stored rows.
void PasswordsModel::Cancel() {
    if (!pending_) {
        return;
    }
    const bool wasNew = pending_->isNew;
    pending_.reset();
    if (wasNew) {
        current_ = StoredCount() - 1;  // back to the row above it
    }
}

// Unsaved cells are dropped, not posted. current_ is clamped in case it pointed at a new row past
// the stored ones.
void PasswordsModel::Close() {
    pending_.reset();
    current_ = std::min(current_, StoredCount() - 1);
    open_ = false;
    rows_.Close();
}

// Returns false after closing the table and showing the error when the rows could not be read.
// Otherwise it returns what the opener returns. The model is local to this call, so it exists only
// while dialogs.Open runs.
bool OpenPasswordsWindow(PasswordRows& rows, WindowOpener& dialogs) {
    PasswordsModel window(rows);
    if (const std::optional<PromptRequest> error = window.OpenError()) {
        window.Close();
        dialogs.Show(*error);
        return false;
    }
    return dialogs.Open(window);
}

}  // namespace miradel
