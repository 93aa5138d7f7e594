/*
 * Turns records read from a Paradox table into rows of a catalogue table. PlanTable matches
 * catalogue fields to Paradox fields by name once per table. It notes missing and extra fields,
 * and records a refusal when a kind cannot hold the catalogue type. ConvertRow follows that plan
 * for each record, converting values through Convert and stopping at the first one that fails. The
 * date and time helpers turn Paradox day numbers and milliseconds into ISO text, and ParadoxDay
 * goes the other way for writing tables.
 */
#include "RowConversion.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "common/Cp1251.h"

namespace miradel::import {

namespace {

using paradox::FieldKind;
using paradox::Value;

// Only ASCII A–Z are folded, so names with other bytes must match exactly; the four-iterator
// std::equal also requires equal lengths.
bool SameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        return lower(x) == lower(y);
    });
}

// Which Paradox kinds each catalogue type takes.
bool Accepts(FieldType type, FieldKind kind) {
    // Integer types also take Number and Currency, since those arrive as doubles that WholeNumber
    // accepts only when they are whole. Any pairing not listed makes PlanTable refuse the table.
    switch (type) {
        case FieldType::Int16:
        case FieldType::Int32:
        case FieldType::AutoInc:
            return kind == FieldKind::Short || kind == FieldKind::Long ||
                   kind == FieldKind::AutoInc || kind == FieldKind::Number ||
                   kind == FieldKind::Currency;
        case FieldType::Str:
        case FieldType::Memo:
            return kind == FieldKind::Alpha || kind == FieldKind::Memo ||
                   kind == FieldKind::FormattedMemo;
        case FieldType::Date:
            return kind == FieldKind::Date || kind == FieldKind::Timestamp;
        case FieldType::Time:
            return kind == FieldKind::Time || kind == FieldKind::Timestamp;
    }
    return false;
}

std::string TypeText(const FieldDef& field) {
    switch (field.type) {
        case FieldType::Int16:
            return "a 16-bit integer";
        case FieldType::Int32:
            return "a 32-bit integer";
        case FieldType::AutoInc:
            return "an autoincrement";
        case FieldType::Str:
            return fmt::format("text of {} characters", field.width);
        case FieldType::Date:
            return "a date";
        case FieldType::Time:
            return "a time";
        case FieldType::Memo:
            return "a memo";
    }
    return "?";
}

constexpr int64_t kMsPerDay = 86'400'000;

// Reals must be finite and integral, and the 9.0e15 bound keeps them below 2^53, where every
// integer is exact. So 12.0 gives 12, while 12.5 or 1e16 give nothing.
std::optional<int64_t> WholeNumber(const Value& v) {
    if (v.kind == Value::Kind::Integer) {
        return v.integer;
    }
    // Number and money fields hold integers the office wrote as whole values only.
    if (v.kind == Value::Kind::Real && std::isfinite(v.real) && std::trunc(v.real) == v.real &&
        std::fabs(v.real) < 9.0e15) {
        return static_cast<int64_t>(v.real);
    }
    return std::nullopt;
}

// One value; nothing with `problem` saying why.
std::optional<StoredValue> Convert(const FieldDef& field, FieldKind kind, const Value& v,
                                   std::string& problem) {
    // A Null value becomes an empty StoredValue for every field type and is never a problem.
    if (v.kind == Value::Kind::Null) {
        return StoredValue{};
    }
    switch (field.type) {
        case FieldType::Int16:
        case FieldType::Int32:
        case FieldType::AutoInc: {
            const std::optional<int64_t> n = WholeNumber(v);
            if (!n) {
                problem = fmt::format("{} is not a whole number", v.real);
                return std::nullopt;
            }
            const bool small = field.type == FieldType::Int16;
            const int64_t low =
                small ? std::numeric_limits<int16_t>::min() : std::numeric_limits<int32_t>::min();
            const int64_t high =
                small ? std::numeric_limits<int16_t>::max() : std::numeric_limits<int32_t>::max();
            // The range follows the catalogue type, not the Paradox kind. A Long holding 40000
            // that goes into an Int16 field is refused with "40000 does not fit a 16-bit integer".
            if (*n < low || *n > high) {
                problem = fmt::format("{} does not fit {}", *n, TypeText(field));
                return std::nullopt;
            }
            return StoredValue{*n};
        }
        case FieldType::Str:
        case FieldType::Memo: {
            if (v.kind != Value::Kind::Bytes) {
                problem = "holds no text";
                return std::nullopt;
            }
            std::string text = Cp1251ToUtf8(v.bytes);
            // Width is counted in characters of the UTF-8 text, so a Cyrillic letter counts once
            // even though it takes two bytes. Memo fields have no width limit.
            const std::size_t length = Utf8Length(text);
            if (field.type == FieldType::Str && length > std::size_t(field.width)) {
                problem = fmt::format("\"{}\" has {} characters, the field holds {}", text, length,
                                      field.width);
                return std::nullopt;
            }
            return StoredValue{std::move(text)};
        }
        case FieldType::Date:
        case FieldType::Time: {
            int64_t days = 0;
            int64_t ms = 0;
            // A timestamp holds milliseconds, split into a day number and milliseconds into that
            // day. For example, 86,400,000 × 738,000 + 3,600,000 gives day 738,000 and 3,600,000
            // ms, which shows as the time 01:00:00. The upper bound keeps the cast well inside
            // int64_t.
            if (kind == FieldKind::Timestamp) {
                if (v.kind != Value::Kind::Real || !std::isfinite(v.real) || v.real < 0 ||
                    v.real > 4.0e14) {
                    problem = "is not a timestamp";
                    return std::nullopt;
                }
                const auto total = static_cast<int64_t>(v.real);
                days = total / kMsPerDay;
                ms = total % kMsPerDay;
            } else {
                (field.type == FieldType::Date ? days : ms) = v.integer;
            }
            // A plain Date kind fills days and a plain Time kind fills ms; the other part stays 0
            // and the chosen formatter ignores it.
            const std::optional<std::string> text =
                field.type == FieldType::Date ? ParadoxDateText(days) : ParadoxTimeText(ms);
            if (!text) {
                problem = field.type == FieldType::Date
                              ? fmt::format("day {} is not a date of years 1..9999", days)
                              : fmt::format("{} ms is not a time of day", ms);
                return std::nullopt;
            }
            return StoredValue{*text};
        }
    }
    problem = "cannot be converted";
    return std::nullopt;
}

}  // namespace

// Each Paradox field is claimed at most once, by the first catalogue field whose name matches it,
// so duplicate names pair up in order. When several kinds mismatch, the refusal names only the
// last one.
TablePlan PlanTable(const TableDef& def, const std::vector<paradox::Field>& fields) {
    TablePlan plan;
    plan.def = &def;
    std::vector<bool> used(fields.size(), false);
    for (const FieldDef& field : def.fields) {
        int source = -1;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (!used[i] && SameName(fields[i].name, field.name)) {
                source = static_cast<int>(i);
                used[i] = true;
                break;
            }
        }
        if (source < 0) {
            plan.notes.push_back(fmt::format("no field {}: left empty", field.name));
        } else if (!Accepts(field.type, fields[std::size_t(source)].kind)) {
            plan.refusal =
                fmt::format("field {} is {}, the office keeps it as {}", field.name,
                            paradox::KindName(fields[std::size_t(source)].kind), TypeText(field));
        }
        plan.sources.push_back(source);
        // Alpha is only a placeholder for missing fields; ConvertRow never reads it, because their
        // source is -1.
        plan.kinds.push_back(source < 0 ? FieldKind::Alpha : fields[std::size_t(source)].kind);
    }
    // Notes list missing fields first, in catalogue order, then unclaimed Paradox fields in table
    // order.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (!used[i]) {
            plan.notes.push_back(
                fmt::format("field {} is not the office's: left behind", fields[i].name));
        }
    }
    return plan;
}

// values must be a record of the table the plan was made from, since sources index into it. The
// row has one entry per catalogue field, empty where there was no source.
std::optional<std::vector<StoredValue>> ConvertRow(const TablePlan& plan,
                                                   const std::vector<paradox::Value>& values,
                                                   std::string& problem) {
    std::vector<StoredValue> row;
    row.reserve(plan.sources.size());
    for (std::size_t i = 0; i < plan.sources.size(); ++i) {
        const int source = plan.sources[i];
        if (source < 0) {
            row.emplace_back();
            continue;
        }
        const FieldDef& field = plan.def->fields[i];
        std::string why;
        std::optional<StoredValue> value =
            Convert(field, plan.kinds[i], values[std::size_t(source)], why);
        // The first failing field ends the row. problem is set as "name: reason", and no partial
        // row is returned.
        if (!value) {
            problem = std::string(field.name) + ": " + why;
            return std::nullopt;
        }
        row.push_back(std::move(*value));
    }
    return row;
}

std::optional<std::string> ParadoxDateText(int64_t days) {
    using namespace std::chrono;
    // Day 1 is 1 January of year 1 in the proleptic Gregorian calendar.
    constexpr int64_t kLastDay = 3'652'059;  // 31 December 9999
    // Day 1 is 0001-01-01 and day 366 is 0002-01-01, because year 1 has 365 days.
    if (days < 1 || days > kLastDay) {
        return std::nullopt;
    }
    const year_month_day date{sys_days{year{1} / January / 1} + std::chrono::days{days - 1}};
    return fmt::format("{:04}-{:02}-{:02}", int(date.year()), unsigned(date.month()),
                       unsigned(date.day()));
}

std::optional<std::string> ParadoxTimeText(int64_t milliseconds) {
    if (milliseconds < 0 || milliseconds >= kMsPerDay) {
        return std::nullopt;
    }
    // Milliseconds are truncated, not rounded: 45,296,789 gives 45,296 s, shown as 12:34:56.
    const int64_t seconds = milliseconds / 1000;
    return fmt::format("{:02}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

int64_t ParadoxDay(int year, int month, int day) {
    using namespace std::chrono;
    const sys_days date{std::chrono::year{year} / month / day};
    // This is the inverse of ParadoxDateText. ParadoxDay(1, 1, 1) is 1, because the difference
    // from 1 January of year 1 counts from zero.
    return (date - sys_days{std::chrono::year{1} / January / 1}).count() + 1;
}

}  // namespace miradel::import
