#pragma once
// The headless office's report commands, read from their words:
//   report summary FROM TO [CRITERIA]          report office FROM TO [CRITERIA]
//   export summary|office FROM TO FILE [CRITERIA] [--utf8]
// FROM and TO are a date ("05.03.2009", "today", "yesterday"), optionally with a time of
// hours and minutes after a '/' ("05.03.2009/10:00"); without one the day runs from 00:00 to
// 23:59. CRITERIA: --receipts A B, --operator N, --booth N, --number PREFIX.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Clock.h"
#include "reports/CallCriteria.h"
#include "reports/TextExport.h"

namespace miradel {

enum class ReportKind { kSummary, kOffice };

struct ReportCommand {
    ReportKind kind = ReportKind::kSummary;
    CallCriteria criteria;
    std::optional<std::string> file;  // export only
    ExportEncoding encoding = ExportEncoding::kCp1251;
};

struct ReportCommandParse {
    std::optional<ReportCommand> command;
    std::string error;  // the usage or what was wrong
};

// `args` are the words after "report" or "export" (`exporting`); `today` resolves the
// day words.
ReportCommandParse ParseReportCommand(const std::vector<std::string>& args, bool exporting,
                                      const CalendarDate& today);

}  // namespace miradel
