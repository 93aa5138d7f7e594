#pragma once
// "Отчет АПП": the window's model. The selection of INFO rows is the call summary's; the rows
// are report.cfg's directions. Printed on the plain printer, or as a text document on the
// fiscal register when "Отчеты -> ККМ" is on and its worker runs; saved as a text file.

#include <optional>
#include <string>
#include <vector>

#include "common/OperatorPrompt.h"
#include "reports/CallCriteria.h"
#include "reports/CallSummaryModel.h"
#include "reports/OfficeReport.h"
#include "reports/ReportServices.h"
#include "reports/TextExport.h"

namespace miradel {

inline constexpr const char* kOfficeReportTitle = "Отчет АПП";
inline constexpr const char* kOfficeReportTotalName = "Итого";

// The grid's column titles.
inline constexpr const char* kOfficeReportColumns[] = {"     Направление", "К-во переговоров",
                                                       "Продолж.", "   Сумма"};

enum class ReportPrintRoute { kPlainPrinter, kFiscalRegister, kNoPrinter };

class OfficeReportModel {
  public:
    explicit OfficeReportModel(ReportServices services);

    // Opening: the call summary's preset with the receipt criterion ticked, then a search.
    void Open();
    CallCriteria& Criteria() { return criteria_; }
    const CallCriteria& Criteria() const { return criteria_; }

    // "Поиск": the totals by direction, and the operator log's entry; a bad text or a failing
    // store gives the message to show and empty totals.
    std::optional<PromptRequest> Search();

    const std::vector<OfficeReportRow>& Rows() const { return rows_; }
    const CallTotals& Grand() const { return totals_.grand; }
    // The grid's cells of a row, the totals row "Итого" after the directions.
    std::vector<std::string> GridRow(std::size_t row) const;
    std::size_t GridRowCount() const { return rows_.size() + 1; }

    // "Печать".
    ReportPrintRoute Print();
    std::vector<std::string> Listing() const;

    // "В файл".
    ExportEncoding encoding = ExportEncoding::kCp1251;
    ExportOutcome Export(std::string_view typed, OperatorPrompt& ask);
    std::vector<std::string> ExportLines() const;

    // Closing: the inputs emptied, booth and operator cleared, the receipt box ticked.
    void Close();

  private:
    OfficeReportHeading Heading() const;
    std::optional<ReportRegister> FiscalTarget() const;

    ReportServices services_;
    CallCriteria criteria_;
    DirectionTotals totals_;
    std::vector<OfficeReportRow> rows_;
};

}  // namespace miradel
