/*
 * Backs the fax window. It keeps the rows of the chosen view and the selected index, and asks
 * FaxModule for the list again after every view change or settlement. The selection follows a fax
 * by its number across refreshes.
 */
#include "services/fax/FaxWindowModel.h"

namespace miradel {

namespace {

PromptRequest Problem(const std::string& text) {
    return {text, kFaxWindowCaption, PromptButtons::Ok, PromptIcon::Warning};
}

// "2009-03-05" as the window shows it, "05.03.2009"; any other text as it is.
std::string DateShown(const std::string& iso) {
    if (iso.size() == 10 && iso[4] == '-' && iso[7] == '-') {
        return iso.substr(8, 2) + "." + iso.substr(5, 2) + "." + iso.substr(0, 4);
    }
    return iso;
}

}  // namespace

void FaxWindowModel::Open() {
    view_ = FaxView::kUnpaid;
    receiptEnabled_ = faxes_.ReceiptsOnPrinter();
    Refresh();
}

void FaxWindowModel::Close() {
    view_ = FaxView::kUnpaid;
    rows_.clear();
    selected = -1;
}

void FaxWindowModel::ChooseView(FaxView view) {
    view_ = view;
    Refresh();
}

void FaxWindowModel::Refresh() {
    // The number is taken before rows_ is replaced, since Selected points into the old rows. If
    // the fax is gone, the first row is selected, or -1 when the list is empty.
    const int32_t kept = Selected() != nullptr ? Selected()->number : -1;
    rows_ = faxes_.List(view_);
    selected = rows_.empty() ? -1 : 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].number == kept) {
            selected = static_cast<int>(i);
        }
    }
}

std::array<std::string, 7> FaxWindowModel::Cells(const FaxRecord& fax) {
    return {std::to_string(fax.number),
            std::to_string(fax.operatorNumber),
            std::to_string(fax.pages),
            fax.duration,
            fax.sum,
            DateShown(fax.date),
            fax.time};
}

const FaxRecord* FaxWindowModel::Selected() const {
    if (selected < 0 || selected >= static_cast<int>(rows_.size())) {
        return nullptr;
    }
    return &rows_[static_cast<std::size_t>(selected)];
}

std::optional<PromptRequest> FaxWindowModel::Settle() {
    const FaxRecord* fax = Selected();
    // Outside the unpaid view or without a selection the call does nothing and shows no prompt.
    if (!SettleEnabled() || fax == nullptr) {
        return std::nullopt;
    }
    const std::string answer = faxes_.Settle(fax->number);
    // Refreshes even on refusal. A settled fax leaves the unpaid view, so the selection moves to
    // the first row.
    Refresh();
    if (answer.rfind("error ", 0) == 0) {
        // The "error " prefix is stripped, and the rest of the answer is shown as the warning.
        return Problem(answer.substr(6));
    }
    return std::nullopt;
}

std::optional<PromptRequest> FaxWindowModel::PrintReceipt() {
    const FaxRecord* fax = Selected();
    if (!receiptEnabled_ || fax == nullptr) {
        return std::nullopt;
    }
    if (!faxes_.Reprint(*fax)) {
        return Problem("Чек не напечатан: принтер чеков не выбран");
    }
    return std::nullopt;
}

std::optional<PromptRequest> FaxWindowModel::PrintList() {
    // Stops at the first fax that cannot be printed; receipts already submitted stay queued. This
    // action is not gated by receiptEnabled_.
    for (const FaxRecord& fax : rows_) {
        if (!faxes_.Reprint(fax)) {
            return Problem("Список не напечатан: принтер чеков не выбран");
        }
    }
    return std::nullopt;
}

}  // namespace miradel
