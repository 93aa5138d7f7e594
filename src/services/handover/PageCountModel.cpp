/*
 * Holds one page-count dialog's state: Apply parses pagesText at the fax's price, Cancel forces a
 * zero-page result, and Result tells which of the two happened.
 */
#include "services/handover/PageCountModel.h"

#include <variant>

namespace miradel {

std::string PageCountModel::NumberText() const {
    return "Номер входящего факса - " + std::to_string(number_);
}

std::optional<PromptRequest> PageCountModel::Apply() {
    const auto parsed = ParsePageCount(pagesText, price_);
    // A refusal leaves pages_ and the outcome as they were, so an unanswered dialog stays kOpen.
    if (const auto* refusal = std::get_if<std::string>(&parsed)) {
        return PromptRequest{*refusal, kPageCountCaption, PromptButtons::Ok, PromptIcon::Error};
    }
    pages_ = std::get<FaxPages>(parsed);
    outcome_ = Outcome::kApplied;
    return std::nullopt;
}

void PageCountModel::Cancel() {
    // Cancel counts as an answer: zero pages and a zero sum.
    pages_ = FaxPages{};
    outcome_ = Outcome::kCancelled;
}

}  // namespace miradel
