#pragma once
// A row a money movement writes, as an open record: the name of a table and its fields, each
// a typed value. The store checks a record against its table catalogue (the table, every
// field's name and type) when it is staged and again when it is written, so a new table that
// moves money needs nothing new in the money journal, in money.pending or in its codec.
//
// A record either inserts a row or updates the rows its key names (every key field equal):
// marking an unclaimed balance paid out, or a fax settled, is part of the movement that pays.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/Clock.h"
#include "common/Money.h"

namespace miradel {

struct RecordDate {
    int year = 0;
    int month = 0;
    int day = 0;

    friend bool operator==(const RecordDate&, const RecordDate&) = default;
};

struct RecordTime {
    int hour = 0;
    int minute = 0;
    int second = 0;

    friend bool operator==(const RecordTime&, const RecordTime&) = default;
};

// An amount of money in hundredths. A text field gets it as "12.05", an integer field as 1205.
struct RecordMoney {
    Money amount = 0;

    friend bool operator==(const RecordMoney&, const RecordMoney&) = default;
};

using RecordBytes = std::vector<uint8_t>;

// The kinds in the order of the variant; money.pending stores the kind by this number, so a
// kind is only ever added at the end.
using RecordValue =
    std::variant<int64_t, RecordMoney, std::string, RecordDate, RecordTime, RecordBytes>;
enum class RecordValueKind : uint8_t {
    kInteger = 0,
    kMoney = 1,
    kText = 2,
    kDate = 3,
    kTime = 4,
    kBytes = 5,
};
inline constexpr std::size_t kRecordValueKinds = std::variant_size_v<RecordValue>;
static_assert(kRecordValueKinds == static_cast<std::size_t>(RecordValueKind::kBytes) + 1);

inline RecordValueKind KindOf(const RecordValue& value) {
    return static_cast<RecordValueKind>(value.index());
}

struct RecordField {
    std::string name;
    RecordValue value;

    friend bool operator==(const RecordField&, const RecordField&) = default;
};

enum class RecordAction : uint8_t {
    kInsert = 1,
    kUpdate = 2,
};

struct JournalRecord {
    RecordAction action = RecordAction::kInsert;
    std::string table;
    std::vector<RecordField> fields;  // insert: the new row; update: the fields it sets
    std::vector<RecordField> key;     // update: the rows it changes (every field equal)

    static JournalRecord Insert(std::string table) {
        return {RecordAction::kInsert, std::move(table), {}, {}};
    }
    static JournalRecord Update(std::string table) {
        return {RecordAction::kUpdate, std::move(table), {}, {}};
    }
    JournalRecord& Set(std::string name, RecordValue value) {
        fields.push_back({std::move(name), std::move(value)});
        return *this;
    }
    JournalRecord& Where(std::string name, RecordValue value) {
        key.push_back({std::move(name), std::move(value)});
        return *this;
    }
    // The value of a field (exact name), nullptr when the record does not set it.
    const RecordValue* Field(std::string_view name) const {
        for (const RecordField& f : fields) {
            if (f.name == name) {
                return &f.value;
            }
        }
        return nullptr;
    }

    friend bool operator==(const JournalRecord&, const JournalRecord&) = default;
};

inline RecordDate RecordDateOf(const LocalDateTime& t) {
    return {t.year, t.month, t.day};
}
inline RecordTime RecordTimeOf(const LocalDateTime& t) {
    return {t.hour, t.minute, t.second};
}

}  // namespace miradel
