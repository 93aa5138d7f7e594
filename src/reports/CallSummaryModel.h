#pragma once
// "Сводка звонков АПП": the booths' call records of a period, of a receipt range, of an
// operator or of a booth, with their count and sum; printed on the plain printer as a listing,
// saved as a tab-separated text file. The window shows this model and forwards input.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/OperatorPrompt.h"
#include "reports/CallCriteria.h"
#include "reports/CallRecords.h"
#include "reports/ReportServices.h"
#include "reports/TextExport.h"

namespace miradel {

inline constexpr const char* kCallSummaryTitle = "Сводка звонков АПП";

// The grid's columns, left to right.
enum class SummaryColumn {
    kBooth,
    kOperator,
    kDialled,
    kTicket,
    kDuration,
    kTariff,
    kCharge,
    kRest,
    kDate,
    kTime,
};
inline constexpr int kSummaryColumnCount = 10;
const char* SummaryColumnTitle(SummaryColumn column);
std::string SummaryCell(const CallRecord& row, SummaryColumn column);

// The printed listing: line 3 of rkabin.cfg with the operator (when that criterion is on), the
// organisation line, lines 1 and 2, one 80-column line per row (a running number, then NUMBER,
// OPERATOR, TICKET, DIAL_UP, DURATION, TARIF, SUMMA, _DATE and _TIME at columns 0, 6, 11, 17,
// 23, 39, 47, 54, 62 and 72; a value longer than its column runs on until the next one is
// written over it), line 2 and three empty lines.
std::vector<std::string> CallSummaryListing(const SummaryTexts& texts,
                                            const std::string& organisation,
                                            const std::vector<CallRecord>& rows,
                                            const std::optional<std::string>& operatorNumber);
// One exported line: NUMBER, OPERATOR, TICKET, DIAL_UP, DURATION, TARIF, SUMMA, _DATE, _TIME,
// each followed by a TAB.
std::string CallExportLine(const CallRecord& row);

enum class PrintRoute { kQueued, kPreview, kNoPrinter };

class CallSummaryModel {
  public:
    explicit CallSummaryModel(ReportServices services);

    // Opening: today's date twice, "00:00" to "23:59", the receipts of the shift (its first to
    // the next one less one), then a search.
    void Open();
    CallCriteria& Criteria() { return criteria_; }
    const CallCriteria& Criteria() const { return criteria_; }

    // "Поиск": the rows of the criteria (the precedence applied to the boxes first), their
    // totals, and the operator log's entry. A text that is not a date, a time or a number, or
    // a store that fails, gives the message to show, and no rows.
    std::optional<PromptRequest> Search();

    const std::vector<CallRecord>& Rows() const { return rows_; }
    const CallTotals& Totals() const { return totals_; }
    std::string CountText() const;       // "Переговоров - 12"
    std::string SumText() const;         // "На сумму - 105.30"
    std::string CollectionText() const;  // "№ квит. инкассации - 17"

    // A click on a row: receipt lookup for its receipt, then the search again. False when the
    // office has no receipt lookup yet (nothing happens).
    bool OpenReceipt(std::size_t row);

    // "Печать": the formatted preview when "Вкл. предпросмотр" is on (the window shows it),
    // else the listing queued on the plain printer. Logged when printed.
    PrintRoute Print();
    std::vector<std::string> Listing() const;

    // "В файл".
    ExportEncoding encoding = ExportEncoding::kCp1251;
    ExportOutcome Export(std::string_view typed, OperatorPrompt& ask);
    std::vector<std::string> ExportLines() const;

    // Closing: the inputs emptied, the boxes cleared, the totals and rows dropped.
    void Close();

  private:
    ReportServices services_;
    CallCriteria criteria_;
    std::vector<CallRecord> rows_;
    CallTotals totals_;
};

}  // namespace miradel
