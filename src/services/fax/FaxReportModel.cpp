/*
 * Holds the report window's state. It keeps the typed dates, plus the dates and figures of the
 * last successful search. Print uses those, not the texts as edited since the search.
 */
#include "services/fax/FaxReportModel.h"

#include <fmt/format.h>

namespace miradel {

namespace {

PromptRequest Problem(const std::string& text) {
    return {text, kFaxReportCaption, PromptButtons::Ok, PromptIcon::Warning};
}

}  // namespace

void FaxReportModel::Open() {
    const LocalDateTime now = clock_.Now();
    // Today as dd.mm.yy, for example "05.03.09", which fits the window's "99.99.99" input mask.
    fromText = fmt::format("{:02}.{:02}.{:02}", now.day, now.month, now.year % 100);
    toText = fromText;
    figures_ = {};
    searchedFrom_.clear();
    searchedTo_.clear();
}

void FaxReportModel::Close() {
    fromText.clear();
    toText.clear();
    figures_ = {};
    searchedFrom_.clear();
    searchedTo_.clear();
}

std::optional<PromptRequest> FaxReportModel::Search() {
    const std::optional<FaxModule::ReportFigures> figures = faxes_.Report(fromText, toText);
    if (!figures) {
        // On failure the earlier figures and searched dates stay as they were.
        return Problem("Неверная дата: " + fromText + " - " + toText);
    }
    figures_ = *figures;
    searchedFrom_ = fromText;
    searchedTo_ = toText;
    return std::nullopt;
}

std::optional<PromptRequest> FaxReportModel::Print() {
    // With no search yet, the current texts are searched first. Otherwise the last searched dates
    // and figures are printed, even if the texts were edited since.
    if (searchedFrom_.empty()) {
        if (auto problem = Search()) {
            return problem;
        }
    }
    if (!faxes_.PrintReport(searchedFrom_, searchedTo_, figures_)) {
        return Problem("Отчет не напечатан: принтер чеков не выбран");
    }
    return std::nullopt;
}

std::string FaxReportModel::TotalText() const {
    return "Всего факсов - " + std::to_string(figures_.total);
}

std::string FaxReportModel::SumText() const {
    // A paidSum of 1505 hundredths shows as "15.05".
    return fmt::format("На сумму - {}.{:02}", figures_.paidSum / 100, figures_.paidSum % 100);
}

std::string FaxReportModel::PaidText() const {
    return "Рассчитанных - " + std::to_string(figures_.paid);
}

}  // namespace miradel
