/*
 * Turns the office's typed movement rows into open journal records and checks any record before
 * the writer gets it. Each RecordOf fills an insert record for its table field by field, and
 * PrintJobRowOf reads a PRINTJOB record back into its typed row. JournalRecordProblem checks in a
 * fixed order. PRINTJOB is checked by its own fixed shape. Any other table goes through the
 * catalogue, where it must exist and belong to APPD, and then every key and field goes through
 * FieldsProblem and ValueProblem. The first problem found is returned with the table's name in
 * front; an empty string means the record can be written.
 */
#include "store/JournalRows.h"

#include <algorithm>
#include <limits>

#include "store/DateValue.h"
#include "store/TableCatalogue.h"

namespace miradel {

namespace {

// Compares names ignoring ASCII letter case only. The four-iterator std::equal also demands equal
// lengths, so "Ticket" matches "TICKET" but "TICKET" does not match "TICKETS".
bool SameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        return lower(x) == lower(y);
    });
}

const char* KindName(RecordValueKind kind) {
    switch (kind) {
        case RecordValueKind::kInteger:
            return "an integer";
        case RecordValueKind::kMoney:
            return "money";
        case RecordValueKind::kText:
            return "a text";
        case RecordValueKind::kDate:
            return "a date";
        case RecordValueKind::kTime:
            return "a time";
        case RecordValueKind::kBytes:
            return "bytes";
    }
    return "a value";
}

// Only the two narrow integer types have a range to check; every other field type accepts any
// 64-bit number here. Example: 40000 fails Int16 (limit 32767) but passes Int32.
bool InRange(int64_t value, FieldType type) {
    if (type == FieldType::Int16) {
        return value >= std::numeric_limits<int16_t>::min() &&
               value <= std::numeric_limits<int16_t>::max();
    }
    if (type == FieldType::Int32) {
        return value >= std::numeric_limits<int32_t>::min() &&
               value <= std::numeric_limits<int32_t>::max();
    }
    return true;
}

// Why `value` cannot go into `field`; empty when it can. `inKey`: an update's key, where the
// number the database assigns may be named.
std::string ValueProblem(const FieldDef& field, const RecordValue& value, bool inKey) {
    const RecordValueKind kind = KindOf(value);
    bool fits = false;
    // A range or calendar failure returns its own text at once, while a kind mismatch only leaves
    // fits false for the common message below. A field type that no case names also leaves fits
    // false, and bytes suit no case, so they reach only PRINTJOB.
    switch (field.type) {
        // The database's own number may appear only in an update's key, to select rows, and there
        // it must be an integer.
        case FieldType::AutoInc:
            if (!inKey) {
                return "field " + std::string(field.name) +
                       " is assigned by the database and cannot be written";
            }
            fits = kind == RecordValueKind::kInteger;
            break;
        case FieldType::Int16:
        case FieldType::Int32:
            // Money goes in as its bare amount under the same range check, so an amount of 70000
            // is refused by an Int16 field.
            if (kind == RecordValueKind::kInteger || kind == RecordValueKind::kMoney) {
                const int64_t number = kind == RecordValueKind::kInteger
                                           ? std::get<int64_t>(value)
                                           : std::get<RecordMoney>(value).amount;
                if (!InRange(number, field.type)) {
                    return std::to_string(number) + " is out of the range of field " +
                           std::string(field.name);
                }
                fits = true;
            }
            break;
        case FieldType::Str:
            fits = kind == RecordValueKind::kText || kind == RecordValueKind::kMoney;
            break;
        case FieldType::Memo:
            fits = kind == RecordValueKind::kText;
            break;
        case FieldType::Date:
            if (kind == RecordValueKind::kDate) {
                const RecordDate& d = std::get<RecordDate>(value);
                if (!CalendarDate{d.year, d.month, d.day}.Valid()) {
                    return "field " + std::string(field.name) + " gets no valid date";
                }
                fits = true;
            }
            break;
        case FieldType::Time:
            if (kind == RecordValueKind::kTime) {
                const RecordTime& t = std::get<RecordTime>(value);
                if (!TimeOfDay{t.hour, t.minute, t.second}.Valid()) {
                    return "field " + std::string(field.name) + " gets no valid time";
                }
                fits = true;
            }
            break;
    }
    if (!fits) {
        return "field " + std::string(field.name) + " does not take " + KindName(kind);
    }
    return {};
}

std::string FieldsProblem(const TableDef& table, const std::vector<RecordField>& fields,
                          bool inKey) {
    // Stops at the first problem, so an unknown name is reported before a repeat of it, and a
    // repeat before its value. Each field is compared with all earlier ones through SameName, so
    // "Summa" after "SUMMA" counts as named twice.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FieldDef* def = table.Field(fields[i].name);
        if (!def) {
            return "there is no field " + fields[i].name;
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (SameName(fields[j].name, fields[i].name)) {
                return "field " + fields[i].name + " is named twice";
            }
        }
        if (std::string problem = ValueProblem(*def, fields[i].value, inKey); !problem.empty()) {
            return problem;
        }
    }
    return {};
}

// PRINTJOB is the journal's own table: a document is inserted whole with the movement; its
// state is the fiscal pipeline's to change afterwards.
std::string PrintJobProblem(const JournalRecord& record) {
    // PRINTJOB takes only inserts of exactly ID and TICKET as integers and DOC as bytes; its other
    // columns are not part of the record.
    if (record.action != RecordAction::kInsert) {
        return "only new rows are written with a movement";
    }
    const struct {
        const char* name;
        RecordValueKind kind;
    } kColumns[] = {{"ID", RecordValueKind::kInteger},
                    {"TICKET", RecordValueKind::kInteger},
                    {"DOC", RecordValueKind::kBytes}};
    if (record.fields.size() != std::size(kColumns)) {
        return "a document has ID, TICKET and DOC";
    }
    for (const auto& column : kColumns) {
        const RecordValue* value = record.Field(column.name);
        if (!value || KindOf(*value) != column.kind) {
            return std::string("field ") + column.name + " is missing or not " +
                   KindName(column.kind);
        }
    }
    // The loop above has already required both fields to be integers. ID must be positive, and
    // TICKET must fit 32 bits because PrintJobRow holds it in an int32_t.
    const int64_t ticket = std::get<int64_t>(*record.Field("TICKET"));
    if (!InRange(ticket, FieldType::Int32) || std::get<int64_t>(*record.Field("ID")) <= 0) {
        return "ID or TICKET is out of range";
    }
    return {};
}

// Yields 0 when the field is missing or holds another kind.
int64_t IntegerField(const JournalRecord& record, const char* name) {
    const RecordValue* value = record.Field(name);
    return value && KindOf(*value) == RecordValueKind::kInteger ? std::get<int64_t>(*value) : 0;
}

}  // namespace

// Amounts go in as RecordMoney, so they suit numeric or text columns. The duration becomes
// minutes-and-seconds text, and the call's start is split into _DATE and _TIME.
JournalRecord RecordOf(const CallRow& row) {
    const FinishedCall& c = row.call;
    JournalRecord record = JournalRecord::Insert("INFO");
    record.Set("NUMBER", int64_t{c.boothNumber})
        .Set("OPERATOR", int64_t{row.operatorNumber})
        .Set("DIAL_UP", c.dialled)
        .Set("TICKET", int64_t{row.ticket})
        .Set("DURATION", MinutesSecondsText(c.durationSeconds))
        .Set("TARIF", RecordMoney{row.tariff})
        .Set("SUMMA", RecordMoney{c.charge})
        .Set("AVANS", RecordMoney{row.advance})
        .Set("REST", RecordMoney{row.rest})
        .Set("_DATE", RecordDateOf(c.start))
        .Set("_TIME", RecordTimeOf(c.start));
    return record;
}

JournalRecord RecordOf(const AdvanceLogRow& row) {
    JournalRecord record = JournalRecord::Insert("AVANSINFO");
    record.Set("OPERATOR", int64_t{row.operatorNumber})
        .Set("TICKET", int64_t{row.ticket})
        .Set("SUMMA", RecordMoney{row.amount})
        .Set("FLAG", int64_t{row.flag})
        .Set("_DATE", RecordDateOf(row.when))
        .Set("_TIME", RecordTimeOf(row.when));
    return record;
}

// FLAG is always 0 for an unclaimed balance.
JournalRecord RecordOf(const UnclaimedRow& row) {
    JournalRecord record = JournalRecord::Insert("RETSUMMA");
    record.Set("_DATE", RecordDateOf(row.when))
        .Set("_TIME", RecordTimeOf(row.when))
        .Set("ATICKET", int64_t{row.ticket})
        .Set("RET_SUMMA", RecordMoney{row.balance})
        .Set("AVANS", RecordMoney{row.advance})
        .Set("NUMBER", int64_t{row.boothNumber})
        .Set("OPERATOR", int64_t{row.operatorNumber})
        .Set("FLAG", int64_t{0});
    return record;
}

JournalRecord RecordOf(const PrintJobRow& row) {
    JournalRecord record = JournalRecord::Insert(kPrintJobTable);
    record.Set("ID", row.id).Set("TICKET", int64_t{row.ticket}).Set("DOC", row.document);
    return record;
}

// A missing or mistyped ID or TICKET reads as 0, and a missing DOC leaves the document empty.
// TICKET is narrowed to 32 bits, a range PrintJobProblem has checked for any record it passed.
PrintJobRow PrintJobRowOf(const JournalRecord& record) {
    PrintJobRow row;
    row.id = IntegerField(record, "ID");
    row.ticket = static_cast<int32_t>(IntegerField(record, "TICKET"));
    if (const RecordValue* doc = record.Field("DOC");
        doc && KindOf(*doc) == RecordValueKind::kBytes) {
        row.document = std::get<RecordBytes>(*doc);
    }
    return row;
}

std::string JournalRecordProblem(const JournalRecord& record) {
    const std::string where = record.table + ": ";
    // PRINTJOB is checked before the catalogue lookup, so it needs no catalogue entry.
    if (record.table == kPrintJobTable) {
        const std::string problem = PrintJobProblem(record);
        return problem.empty() ? problem : where + problem;
    }
    const TableDef* table = FindTableDef(record.table);
    if (!table) {
        return where + "there is no such table in the catalogue";
    }
    // Only tables of the call office database are accepted, because the journal's transaction is
    // held there.
    if (table->alias != Alias::APPD) {
        return where + "the table is in " + std::string(AliasName(table->alias)) +
               ", not in the database that keeps the money journal";
    }
    if (record.fields.empty()) {
        return where + "the record sets no field";
    }
    std::string problem;
    switch (record.action) {
        case RecordAction::kInsert:
            if (!record.key.empty()) {
                return where + "a new row has no key";
            }
            problem = FieldsProblem(*table, record.fields, false);
            break;
        case RecordAction::kUpdate:
            if (record.key.empty()) {
                return where + "an update names the rows it changes by a key";
            }
            // The key is checked with inKey true, so it may name the database-assigned number. The
            // fields to set are then checked as for an insert, so an update can never write that
            // number.
            problem = FieldsProblem(*table, record.key, true);
            if (problem.empty()) {
                problem = FieldsProblem(*table, record.fields, false);
            }
            break;
        default:
            return where + "neither a new row nor an update";
    }
    return problem.empty() ? problem : where + problem;
}

}  // namespace miradel
