#pragma once
// How a Paradox table of the old office becomes rows of the catalogue's table: its fields
// found by name, each value converted to the store's form (Windows-1251 text to UTF-8,
// Paradox dates and times to ISO text, integers range-checked), or the reason it cannot be.
#include <optional>
#include <string>
#include <vector>

#include "ParadoxTable.h"
#include "store/FieldText.h"
#include "store/TableCatalogue.h"

namespace miradel::import {

struct TablePlan {
    const TableDef* def = nullptr;
    // For each catalogue field, the Paradox field it comes from; -1 when the table has none
    // (the column stays empty).
    std::vector<int> sources;
    std::vector<paradox::FieldKind> kinds;  // the kind of each source field (Alpha when none)
    // Fields left empty or left behind, one line each.
    std::vector<std::string> notes;
    // Why the table cannot be converted at all (a field of a type the office cannot keep).
    std::string refusal;
};

TablePlan PlanTable(const TableDef& def, const std::vector<paradox::Field>& fields);

// The catalogue's values of one record; nothing with `problem` naming the field and why.
std::optional<std::vector<StoredValue>> ConvertRow(const TablePlan& plan,
                                                   const std::vector<paradox::Value>& values,
                                                   std::string& problem);

// A Paradox date (days, 1 January of year 1 being day 1) as ISO text; nothing out of 1..9999.
std::optional<std::string> ParadoxDateText(int64_t days);
// A Paradox time (milliseconds from midnight) as "HH:MM:SS"; nothing outside one day.
std::optional<std::string> ParadoxTimeText(int64_t milliseconds);
// The day number of a calendar date (for writing tables).
int64_t ParadoxDay(int year, int month, int day);

}  // namespace miradel::import
