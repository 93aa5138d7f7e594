/*
 * Applies journal records to the store. A print job goes to the print journal, an insert goes
 * through the data module's append path, and an update becomes one SQL UPDATE whose rows are
 * chosen by the record's key fields. Three helpers turn values into what each field keeps:
 * SetField for inserted rows, KeyValue for key comparisons and StoredValueOf for updated values.
 * All three put money into a text field as MoneyFieldText and into a number field as its integer
 * amount, and all three refuse bytes.
 */
#include "store/JournalRecordWriter.h"

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include "common/Cp1251.h"
#include "store/PrintJournal.h"
#include "store/Selection.h"
#include "store/StoreError.h"

namespace miradel {

namespace {

bool IsText(FieldType type) {
    return type == FieldType::Str || type == FieldType::Memo;
}

// A value into a field of a row being inserted, through the field's own setter.
void SetField(Field field, const RecordValue& value) {
    // Each case returns once the field is set, so only bytes reach the throw below the switch.
    switch (KindOf(value)) {
        case RecordValueKind::kInteger:
            field.SetInteger(std::get<int64_t>(value));
            return;
        case RecordValueKind::kMoney: {
            const Money amount = std::get<RecordMoney>(value).amount;
            if (IsText(field.Def().type)) {
                field.SetString(MoneyFieldText(amount));
            } else {
                field.SetInteger(amount);
            }
            return;
        }
        case RecordValueKind::kText:
            field.SetString(std::get<std::string>(value));
            return;
        case RecordValueKind::kDate: {
            const RecordDate& d = std::get<RecordDate>(value);
            field.SetDate({d.year, d.month, d.day});
            return;
        }
        case RecordValueKind::kTime: {
            const RecordTime& t = std::get<RecordTime>(value);
            field.SetTime({t.hour, t.minute, t.second});
            return;
        }
        case RecordValueKind::kBytes:
            break;
    }
    throw BadValueError("field " + std::string(field.Def().name) + " does not take bytes");
}

// A key value as a selection compares it: as the field keeps it.
FieldValue KeyValue(const FieldDef& field, const RecordValue& value) {
    switch (KindOf(value)) {
        case RecordValueKind::kInteger:
            return std::get<int64_t>(value);
        case RecordValueKind::kMoney: {
            const Money amount = std::get<RecordMoney>(value).amount;
            // The key compares the way the field stores it: a money key on a text field becomes
            // its text, and on a number field its integer amount.
            return IsText(field.type) ? FieldValue{MoneyFieldText(amount)}
                                      : FieldValue{int64_t{amount}};
        }
        case RecordValueKind::kText:
            return std::get<std::string>(value);
        case RecordValueKind::kDate: {
            const RecordDate& d = std::get<RecordDate>(value);
            return CalendarDate{d.year, d.month, d.day};
        }
        case RecordValueKind::kTime: {
            const RecordTime& t = std::get<RecordTime>(value);
            return TimeOfDay{t.hour, t.minute, t.second};
        }
        case RecordValueKind::kBytes:
            break;
    }
    throw BadValueError("field " + std::string(field.name) + " is not compared with bytes");
}

// A value as an update stores it: what the field's setter would store for it (the record is
// checked first, so the value is of the field's kind and in its range).
std::variant<int64_t, std::string> StoredValueOf(const FieldDef& field, const RecordValue& value) {
    // Only Str fields are cut here, keeping the head that fits the field's width; every other type
    // takes the same form a key comparison uses.
    if (field.type == FieldType::Str) {
        const std::string text = KindOf(value) == RecordValueKind::kMoney
                                     ? MoneyFieldText(std::get<RecordMoney>(value).amount)
                                     : std::get<std::string>(value);
        // A text longer than the field keeps its head, as an inserted row's does.
        return std::string(Utf8Prefix(text, static_cast<std::size_t>(field.width)));
    }
    return StoredForm(KeyValue(field, value));
}

}  // namespace

void JournalRecordWriter::Write(const JournalRecord& record) {
    // A record that fails the check is refused before any table is touched, print jobs included.
    if (const std::string problem = JournalRecordProblem(record); !problem.empty()) {
        throw BadValueError(problem);
    }
    if (record.table == kPrintJobTable) {
        InsertPrintJob(dm_.APPD_MAIN(), PrintJobRowOf(record));
        return;
    }
    const TableDef& table = *FindTableDef(record.table);
    // Any action other than insert is handled as an update.
    if (record.action == RecordAction::kInsert) {
        Insert(table, record);
    } else {
        Update(table, record);
    }
}

void JournalRecordWriter::Insert(const TableDef& table, const JournalRecord& record) {
    Connection& main = dm_.APPD_MAIN();
    auto fill = [&](Table& t) {
        for (const RecordField& f : record.fields) {
            SetField(t.FieldByName(f.name), f.value);
        }
    };
    bool written = false;
    Table* shared = nullptr;
    // If the program already has a table object for this definition (the same TableDef object) on
    // the main connection, the append goes through it. Otherwise a temporary table named "journal"
    // is made for this one record.
    for (Table* t : dm_.AllTables()) {
        if (&t->Def() == &table && &t->connection() == &main) {
            shared = t;
            break;
        }
    }
    if (shared) {
        written = dm_.AppendRecord(*shared, fill);
    } else {
        Table own(main, table, "journal");
        written = dm_.AppendRecord(own, fill);
    }
    // AppendRecord returning false means the table took no record, and that becomes a StoreError.
    if (!written) {
        throw StoreError(std::string(table.name) + ": the table is not ready for a new record");
    }
}

void JournalRecordWriter::Update(const TableDef& table, const JournalRecord& record) {
    Selection selection;
    for (const RecordField& k : record.key) {
        selection.Where(k.name, Compare::Equal, KeyValue(*table.Field(k.name), k.value));
    }
    const Selection::Sql where = selection.ToSql(table);
    // In the text the SET placeholders come before the WHERE ones, so the values are bound in that
    // order: the fields first, then the selection's parameters.
    std::string sql = "UPDATE " + QuoteName(table.name) + " SET ";
    for (std::size_t i = 0; i < record.fields.size(); ++i) {
        // The column name comes from the field definition, not from the record, so the SQL carries
        // the table's own spelling.
        sql += (i ? ", " : "") + QuoteName(table.Field(record.fields[i].name)->name) + " = ?";
    }
    sql += " WHERE " + where.where;
    Connection& main = dm_.APPD_MAIN();
    try {
        SQLite::Statement update(main.Db(), sql);
        int index = 1;
        for (const RecordField& f : record.fields) {
            const auto stored = StoredValueOf(*table.Field(f.name), f.value);
            if (const auto* number = std::get_if<int64_t>(&stored)) {
                update.bind(index++, *number);
            } else {
                update.bind(index++, std::get<std::string>(stored));
            }
        }
        // The key values also go through StoredForm, so they are bound in the same form the rows
        // keep.
        for (const FieldValue& param : where.params) {
            const auto stored = StoredForm(param);
            if (const auto* number = std::get_if<int64_t>(&stored)) {
                update.bind(index++, *number);
            } else {
                update.bind(index++, std::get<std::string>(stored));
            }
        }
        update.exec();
    } catch (const SQLite::Exception& error) {
        throw EngineError(main.Where(std::string(table.name)), error);
    }
}

}  // namespace miradel
