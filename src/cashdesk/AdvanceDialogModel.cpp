/*
 * Holds the advance dialog's state and texts without any widgets. Open picks the advance view for
 * a switched-off booth and the settlement view for any other state. Refresh and AppendDigit update
 * an open dialog, and TypeKey edits the amount field under CheckAmountKey's rules. Each button
 * method ends the dialog through Finish, which stores one result and closes, so only the first
 * ending after Open counts. The grid rows and time texts come from the helpers at the top.
 */
#include "cashdesk/AdvanceDialogModel.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "cashdesk/AmountText.h"

namespace miradel {

namespace {

// "%u.%.2u" of a money amount; a negative one keeps its sign in front.
std::string GridMoney(int32_t value) {
    return MoneyFieldText(value);
}

// Two zero-padded numbers, so 5 and 7 become "05 : 07".
std::string MinutesSeconds(long long a, long long b) {
    return fmt::format("{:02} : {:02}", a, b);
}

}  // namespace

std::string DialledDigits(const InfoKabin& call) {
    // strnlen stops at the array's size, so a digits array that fills its whole size without a
    // terminator still gives all its characters.
    const std::size_t n = ::strnlen(call.digits.data(), call.digits.size());
    return std::string(call.digits.data(), n);
}

CallGridRow CallGridRowOf(const InfoKabin& c) {
    // A negative duration shows as "00 : 00", and 125 seconds shows as "02 : 05".
    const long long duration = std::max(c.duration, 0);
    return {
        DialledDigits(c),
        "      " + MinutesSeconds(duration / 60, duration % 60),
        "    " + GridMoney(c.charge),
        "    " + GridMoney(c.tariff),
        "  " + MinutesSeconds(c.hour, c.minute),
        fmt::format("{:02}/{:02}/{:02}", c.day, c.month, (c.year % 100 + 100) % 100),
    };
}

KeyDecision CheckAmountKey(std::string_view text, std::string_view key) {
    KeyDecision d;
    // Backspace is accepted before any other check, even on an empty field.
    if (key == kKeyBackspace) {
        d.accepted = true;
        return d;
    }
    // A digit must be a single ASCII byte, so a multi-byte UTF-8 key never counts as one.
    const bool digit = key.size() == 1 && key[0] >= '0' && key[0] <= '9';
    const bool point = key == ".";
    if (!digit && !point && key != kKeyEnter) {
        d.message = PromptRequest{fmt::format("Неверный символ- \"{}\"", key), "Error Character",
                                  PromptButtons::Ok, PromptIcon::Error};
        return d;
    }
    // Enter always confirms the amount as it stands.
    if (key == kKeyEnter) {
        d.accepted = true;
        return d;
    }
    const std::size_t dot = text.find('.');
    // The untouched "0.00" is exempt here.
    if (dot != std::string_view::npos && text != "0.00") {
        // With "12.5", a second point is refused, and "12.50" takes no more digits. In both cases
        // the key is refused without a message.
        if (point || text.size() - dot - 1 >= 2) {
            return d;
        }
    }
    d.accepted = true;
    return d;
}

void AdvanceDialogModel::Open(const BoothSnapshot& b) {
    open_ = true;
    // Clears the last result and the top-up flag, so Result and TopUpAsked describe only this
    // opening.
    result_ = {};
    topUpAsked_ = false;
    panel_ = b.panel;
    view_ = AdvanceDialogView{};
    view_.caption = fmt::format(" Кабина - {}", b.boothNumber);
    view_.callsLine = fmt::format("Переговоров - {}", b.calls);
    if (b.state != BoothState::kSwitchedOff) {
        ShowSettlement(b);
        view_.dialledLine = "Набран номер - " + b.digits;
        view_.unclaimedEnabled = true;
        return;
    }
    view_.view = AdvanceView::kAdvance;
    view_.moneyCaption = " Аванс: ";
    view_.depositLine = "Внесенный аванс - 0.00";
    view_.toPayLine = "К оплате - 0.00";
    view_.dialledLine = "Набран номер - ";
    // The advance view shows the digits of the last record, if there is one.
    if (!b.records.empty()) {
        view_.dialledLine += DialledDigits(b.records.back());
    }
    // The field starts with the advance left and is selected, so the first typed key replaces it.
    view_.amountField = MoneyPanelText(b.advanceLeft);
    view_.amountEnabled = true;
    view_.amountSelected = true;
    view_.depositEnabled = true;
    view_.helpTopic = 102;
}

void AdvanceDialogModel::ShowSettlement(const BoothSnapshot& b) {
    view_.view = AdvanceView::kSettlement;
    shown_ = {b.advanceTaken, b.advanceLeft};
    view_.moneyCaption = "Остаток:";
    view_.depositLine = "Внесенный аванс - " + MoneyReceiptText(b.advanceTaken);
    view_.toPayLine = "К оплате - " +
                      MoneyReceiptText(static_cast<Money>(int64_t{b.advanceTaken} - b.advanceLeft));
    view_.amountField = MoneyPanelText(b.advanceLeft);
    view_.amountEnabled = false;
    view_.amountSelected = false;
    view_.depositEnabled = false;
    view_.settleEnabled = true;
    view_.printEnabled = true;
    // Top-up is offered unless the advance is used up.
    view_.topUpEnabled = b.state != BoothState::kAdvanceUsedUp;
    view_.rows.clear();
    // Only the first kCallGridRows records get rows; any further records are not shown.
    const std::size_t n = std::min<std::size_t>(b.records.size(), kCallGridRows);
    for (std::size_t i = 0; i < n; ++i) {
        view_.rows.push_back(CallGridRowOf(b.records[i]));
    }
    view_.helpTopic = 106;
}

void AdvanceDialogModel::Refresh(const BoothSnapshot& b) {
    if (!open_) {
        return;
    }
    view_.caption = fmt::format(" Кабина - {}", b.boothNumber);
    view_.callsLine = fmt::format("Переговоров - {}", b.calls);
    // unclaimedEnabled is never touched by ShowSettlement, so it keeps the value Open gave it.
    ShowSettlement(b);
    view_.dialledLine = "Набран номер - ";  // the booth appends the digits as they come
}

void AdvanceDialogModel::AppendDigit(std::string_view digits) {
    if (open_) {
        view_.dialledLine.append(digits);
    }
}

void AdvanceDialogModel::CloseByBooth() {
    Finish({});
}

KeyDecision AdvanceDialogModel::TypeKey(std::string_view key) {
    // Keys are ignored once the dialog is closed, and in the settlement view, where the field is
    // disabled.
    if (!open_ || !view_.amountEnabled) {
        return {};
    }
    KeyDecision d = CheckAmountKey(view_.amountField, key);
    if (!d.accepted) {
        return d;
    }
    if (key == kKeyEnter) {
        Deposit();
        return d;
    }
    if (key == kKeyBackspace) {
        // When the field is selected, backspace clears the whole text; otherwise it removes the
        // last byte.
        if (view_.amountSelected) {
            view_.amountField.clear();
        } else if (!view_.amountField.empty()) {
            view_.amountField.pop_back();  // the field holds digits and points only
        }
        view_.amountSelected = false;
        return d;
    }
    if (view_.amountSelected) {
        // The key replaces a selected field: "0.00" selected and "5" typed gives "5".
        view_.amountField = std::string(key);
    } else if (view_.amountField.size() < kAmountFieldLimit) {
        view_.amountField.append(key);
    } else {
        d.accepted = false;  // the field is full
    }
    view_.amountSelected = false;
    return d;
}

void AdvanceDialogModel::Deposit() {
    if (!open_ || view_.view != AdvanceView::kAdvance) {
        return;
    }
    const std::optional<Money> amount = ReadAmount(view_.amountField);
    // Text that cannot be read as an amount deposits 0.
    Finish(AdvanceDialogResult::Deposit(amount.value_or(0)));
}

void AdvanceDialogModel::Settle() {
    if (open_ && view_.settleEnabled) {
        Finish(AdvanceDialogResult::Settle());
    }
}

void AdvanceDialogModel::SettleAndPrint() {
    if (open_ && view_.printEnabled) {
        Finish(AdvanceDialogResult::SettleAndPrint());
    }
}

void AdvanceDialogModel::Unclaimed() {
    if (open_ && view_.unclaimedEnabled) {
        Finish(AdvanceDialogResult::Unclaimed());
    }
}

std::optional<int> AdvanceDialogModel::TopUp() {
    if (!open_ || !view_.topUpEnabled) {
        return std::nullopt;
    }
    // The dialog closes with an empty result first and is then flagged, so the caller sees no
    // result and TopUpAsked true.
    Finish({});
    topUpAsked_ = true;
    return panel_;
}

void AdvanceDialogModel::Close() {
    Finish({});
}

void AdvanceDialogModel::Finish(AdvanceDialogResult result) {
    // Once the dialog is closed, a later ending is ignored and the first result stays.
    if (!open_) {
        return;
    }
    result_ = result;
    open_ = false;
    // Ready for the next booth: the field enabled again.
    view_.amountEnabled = true;
}

}  // namespace miradel
