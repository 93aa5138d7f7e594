#pragma once
// Which INFO rows a call report takes: the window's texts as typed (dates, times, the three
// optional criteria) turned into a typed selection over one of INFO's indexes. Nothing typed
// ever becomes SQL: dates, times and numbers are read first and bound as values.
//
// The criteria are tried in a fixed order and the first one ticked wins: the receipt range
// (the dates are then not used at all, and the other two boxes are cleared), then the
// operator (the booth box is cleared), then the booth, else the date span alone.

#include <string>
#include <string_view>
#include <vector>

#include "store/Selection.h"

namespace miradel {

struct CallCriteria {
    std::string beginDate{};  // "05.03.2009"
    std::string beginTime = "00:00";
    std::string endDate{};
    std::string endTime = "23:59";
    bool byOperator = false;
    std::string operatorNumber{};
    bool byBooth = false;
    std::string boothNumber{};
    bool byReceipts = false;
    std::string receiptFrom{};
    std::string receiptTo{};
    // Only numbers beginning with this (the headless office's narrowing; the window has none).
    std::string dialledPrefix{};

    // Clears the boxes a criterion of higher rank overrides.
    void ApplyPrecedence();

    friend bool operator==(const CallCriteria&, const CallCriteria&) = default;
};

// The INFO index a report walks for the criteria, and its selection.
struct CallQuery {
    Selection selection;
    std::string index;  // "TICKETS", "INFO_OPERATOR_DATE", "INFO_NUMBER_DATE" or "INFO_DATE"
};

// Reads the criteria (after ApplyPrecedence). Throws BadValueError for a text that is not a
// date, a time of hours and minutes, or a number, naming it.
CallQuery BuildCallQuery(const CallCriteria& criteria);

// The operator log's values of a search: the receipt range, or the dates and times as typed.
std::vector<std::string> CallSearchLogValues(const CallCriteria& criteria);

}  // namespace miradel
