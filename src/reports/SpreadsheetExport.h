#pragma once
// The reports as .xlsx workbooks (libxlsxwriter): a header row, frozen under the panes, typed
// columns (money as numbers with two decimals, durations as times, dates as dates, numbers as
// numbers) and column widths. The file is written whole or not at all: a temporary file in
// the same folder renamed over it.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "reports/CallRecords.h"
#include "reports/OfficeReport.h"
#include "reports/TextExport.h"
#include "state/AppConfig.h"

namespace miradel {

// "" when written, else what failed.
std::string WriteCallSummaryXlsx(const std::filesystem::path& file,
                                 const std::vector<CallRecord>& rows);
std::string WriteOfficeReportXlsx(const std::filesystem::path& file,
                                  const std::vector<OfficeReportRow>& rows, const CallTotals& grand,
                                  const std::string& totalName);

// The spreadsheet twin of a text export ("calls.txt" -> "calls.xlsx").
std::filesystem::path SpreadsheetTwin(const std::filesystem::path& textFile);

// "Сводки в Excel": after an export, the workbook for the desktop's spreadsheet (the export
// itself when it is one, else its twin, written with `workbook`) is named in the outcome for
// the window to open. A twin that cannot be written is told and named nowhere.
void OfferSpreadsheet(ExportOutcome& outcome,
                      const std::function<std::string(const std::filesystem::path&)>& workbook,
                      AppConfig& config, OperatorPrompt& ask);

}  // namespace miradel
