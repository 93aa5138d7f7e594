#pragma once
// The call summary as a formatted report for the preview and for PDF: the title framed with
// the date, the calls grouped by receipt ("Номер квитанции - N" before each run of one receipt's
// calls), the columns "Оператор", "Кабина", "Набранный номер", "Стоимость", "Продолжит-сть",
// "Тариф", "Дата", "Время", and a charge of 50 units or more in red. HTML for a rich-text
// document, so the window's preview and the headless office print the same pages.
#include <string>
#include <vector>

#include "reports/CallRecords.h"

namespace miradel {

inline constexpr const char* kSummaryDocumentTitle =
    "Сводка звонков автоматизированного переговорного пункта";

// `date` is the date the title is framed with ("05.03.2009").
std::string CallSummaryHtml(const std::vector<CallRecord>& rows, const std::string& date);

// A charge printed in red: 50 units or more.
bool HighCharge(const CallRecord& row);

}  // namespace miradel
