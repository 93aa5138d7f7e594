/*
 * Keeps the dial-around records read at construction in memory with a current row, which stays in
 * range or is -1 when the list is empty. A deletion removes the record from the store and from the
 * list together.
 */
#include "services/around/AroundCorrectionModel.h"

#include <algorithm>

#include "services/around/AroundSettingsModel.h"
#include "services/around/DialAroundTexts.h"

namespace miradel {

AroundCorrectionModel::AroundCorrectionModel(TDMInfo& store)
    : store_(store), rows_(ReadRingRound(store)) {
    current_ = rows_.empty() ? -1 : 0;
}

void AroundCorrectionModel::SetCurrent(int row) {
    if (row >= 0 && row < static_cast<int>(rows_.size())) {
        current_ = row;
    }
}

std::optional<PromptRequest> AroundCorrectionModel::Search() {
    if (numberText.find_first_not_of(' ') == std::string::npos) {
        return std::nullopt;
    }
    const std::optional<int32_t> number = WholeNumber(numberText);
    // lower_bound needs rows_ ascending by number. With rows 100, 205 and 310, "205" gives row 1,
    // while "200" lands on 205, does not match and is told, as is any text WholeNumber rejects.
    const auto it =
        std::lower_bound(rows_.begin(), rows_.end(), number.value_or(0),
                         [](const RingRoundRow& row, int32_t n) { return row.number < n; });
    if (!number || it == rows_.end() || it->number != *number) {
        return PromptRequest{std::string(around::kNumberNotFound),
                             std::string(around::kNumberNotFoundCaption), PromptButtons::Ok,
                             PromptIcon::Warning};
    }
    current_ = static_cast<int>(it - rows_.begin());
    return std::nullopt;
}

void AroundCorrectionModel::Delete() {
    if (current_ < 0) {
        return;
    }
    DeleteRingRoundNumber(store_, rows_[static_cast<std::size_t>(current_)].number);
    rows_.erase(rows_.begin() + current_);
    // Deleting the last of 3 rows makes row 1 current; deleting the only row leaves -1.
    if (current_ >= static_cast<int>(rows_.size())) {
        current_ = static_cast<int>(rows_.size()) - 1;
    }
}

}  // namespace miradel
