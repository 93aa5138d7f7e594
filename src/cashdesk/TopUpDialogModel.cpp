/*
 * Holds the top-up dialog's state between Open and either Apply or Cancel. Apply reads the typed
 * amount, accepts it only when it is positive, and closes the dialog in every case. Closing resets
 * the field so that the next opening starts from "0.00".
 */
#include "cashdesk/TopUpDialogModel.h"

#include <fmt/format.h>

#include "cashdesk/AmountText.h"

namespace miradel {

void TopUpDialogModel::Open(int panel, int boothNumber) {
    panel_ = panel;
    open_ = true;
    // Cleared here so Accepted reflects only the current opening; a Cancel or a refused amount
    // leaves it empty.
    accepted_.reset();
    view_ = TopUpView{};
    view_.boothLine = fmt::format("Кабина - {}", boothNumber);
}

TopUpOutcome TopUpDialogModel::Apply(std::string_view amountText) {
    TopUpOutcome outcome;
    if (!open_) {
        return outcome;
    }
    const std::optional<Money> amount = ReadAmount(amountText);
    if (amount && *amount > 0) {
        outcome.amount = *amount;
        accepted_ = *amount;
    } else {
        outcome.message =
            PromptRequest{"Доплата не внесена!\nВведите правильно сумму доплаты!",
                          "Ошибка внесения доплаты", PromptButtons::Ok, PromptIcon::Warning};
    }
    Finish();
    return outcome;
}

void TopUpDialogModel::Cancel() {
    Finish();
}

void TopUpDialogModel::Finish() {
    open_ = false;
    view_.amountField = "0.00";
    view_.amountSelected = true;
}

}  // namespace miradel
