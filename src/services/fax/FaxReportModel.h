#pragma once
// The window "Отчет по входящим факсам": two dates (today on opening), "Поиск" counts the faxes
// received between them (both included) and, of them, the paid ones and their sum; "Печать"
// prints the report from repfax.cfg. Closing empties the dates and the counters.
#include <optional>
#include <string>

#include "common/Clock.h"
#include "common/OperatorPrompt.h"
#include "services/fax/FaxModule.h"

namespace miradel {

inline constexpr const char* kFaxReportCaption = "Отчет по входящим факсам";

class FaxReportModel {
  public:
    FaxReportModel(FaxModule& faxes, const Clock& clock) : faxes_(faxes), clock_(clock) {}

    void Open();
    void Close();

    std::string fromText;  // "Начальная дата чч.мм.гг"
    std::string toText;    // "Конечная дата чч.мм.гг"

    // "Поиск": what to show when a date is no date (the counters then stay as they were).
    std::optional<PromptRequest> Search();
    // "Печать": the report of the last search.
    std::optional<PromptRequest> Print();

    std::string TotalText() const;  // "Всего факсов - 3"
    std::string SumText() const;    // "На сумму - 15.05"
    std::string PaidText() const;   // "Рассчитанных - 2"

  private:
    FaxModule& faxes_;
    const Clock& clock_;
    FaxModule::ReportFigures figures_;
    std::string searchedFrom_;
    std::string searchedTo_;
};

}  // namespace miradel
