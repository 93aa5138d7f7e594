#pragma once
// "Отчет АПП": the booth calls of a period totalled by direction (report.cfg), with a grand
// total; its rows, its printed listing, its fiscal text document and its exported lines.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "reports/CallRecords.h"
#include "reports/ReportFiles.h"

namespace miradel {

// The totals of each direction (in report.cfg's order) and of every call counted. A call whose
// number no direction takes counts nowhere.
struct DirectionTotals {
    std::vector<CallTotals> perDirection;
    CallTotals grand;
};
DirectionTotals TotalByDirection(const std::vector<ReportDirection>& directions,
                                 const std::vector<CallRecord>& rows);

struct OfficeReportRow {
    std::string name;
    CallTotals totals;
    friend bool operator==(const OfficeReportRow&, const OfficeReportRow&) = default;
};

// The rows the report shows: the directions in file order, a '+' direction's totals carried
// into the next direction's row (one at the end of the file gives nothing).
std::vector<OfficeReportRow> OfficeReportRows(const std::vector<ReportDirection>& directions,
                                              const DirectionTotals& totals);

// The criteria lines of the printouts: the booth and the operator, when those are on.
struct OfficeReportHeading {
    std::string beginDate;
    std::string endDate;
    std::optional<std::string> booth;
    std::optional<std::string> operatorNumber;
};

// The plain printer's listing: repstr.cfg line 1 with the dates, the organisation line, the
// criteria lines (2, 5), lines 3 and 6, one line per row (name at column 0, count at 19,
// duration at 36, charge at 56), line 6, the totals line named by line 4, an empty line.
std::vector<std::string> OfficeReportListing(const ReportTexts& texts,
                                             const std::string& organisation,
                                             const OfficeReportHeading& heading,
                                             const std::vector<OfficeReportRow>& rows,
                                             const CallTotals& grand);

enum class ReportRegister { kMercury130F, kMercury1141F };

// One print command of the register's text document.
struct ReportFiscalLine {
    int16_t command = 0;  // 0 text, 9 open and 10 close a non-fiscal document, 8 the end
    std::string text;
    friend bool operator==(const ReportFiscalLine&, const ReportFiscalLine&) = default;
};
// The document's lines for the register, without the end command (the caller adds it with
// the receipt number and the paper feed).
std::vector<ReportFiscalLine> OfficeReportFiscalText(ReportRegister model, const ReportTexts& texts,
                                                     const OfficeReportHeading& heading,
                                                     const std::vector<OfficeReportRow>& rows,
                                                     const CallTotals& grand);

// The exported lines: name, TAB, count, TAB, duration, TAB, charge; then the totals line.
std::vector<std::string> OfficeReportExportLines(const ReportTexts& texts,
                                                 const std::vector<OfficeReportRow>& rows,
                                                 const CallTotals& grand);

}  // namespace miradel
