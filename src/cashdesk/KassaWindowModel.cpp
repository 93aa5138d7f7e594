/*
 * Drives the cash window without its widgets. Open copies the till counters and fills the view.
 * Collect checks the amount to leave, asks for confirmation, prints or queues the collection and
 * books it. Close returns the result code. Printouts take their cells from the view's text through
 * Figures. A fiscal document is queued only after the booking, whereas a receipt printout must
 * succeed before it.
 */
#include "cashdesk/KassaWindowModel.h"

#include <fmt/format.h>

#include <algorithm>

#include "booths/BoothActivity.h"
#include "cashdesk/AmountText.h"
#include "state/Kassa.h"

namespace miradel {

// Each booth is judged by CountsAsActive for a collection; an empty span allows the collection.
bool BoothsAllowCollection(std::span<const BoothSnapshot> booths) {
    return std::none_of(booths.begin(), booths.end(), [](const BoothSnapshot& b) {
        return CountsAsActive(b, OfficeAction::kCollection);
    });
}

PromptRequest ActiveBoothRefusal() {
    return {"Одна из кабин активна!", "Error Close", PromptButtons::Ok, PromptIcon::Warning};
}

KassaWindowModel::KassaWindowModel(KassaImage& kassa, AppConfig& config, IncassTexts texts,
                                   std::string organisation)
    : kassa_(kassa),
      config_(config),
      texts_(std::move(texts)),
      organisation_(std::move(organisation)) {}

void KassaWindowModel::Open(KassaMode mode, Money unclaimedTotal) {
    mode_ = mode;
    open_ = true;
    // Collect reckons the collectable money from this copy, not from the live counters.
    copy_ = kassa_.Copy();
    result_ = kKassaNotCollected;
    view_ = KassaWindowView{};
    for (int i = 0; i < 8; ++i) {
        view_.rows[i] = {std::string(kKassaRowLabels[i]), KassaAmountText(copy_.Get(i))};
    }
    view_.unclaimedAmount = KassaAmountText(unclaimedTotal);
    const bool collection = mode == KassaMode::kCollection;
    view_.collectionControlsVisible = collection;
    view_.printVisible = !collection;
    view_.helpTopic = collection ? 110 : 111;
}

int KassaWindowModel::Close() {
    // Only a view window that is still open turns into result 1. A collection window keeps what
    // Collect set, so a second Close returns the same result.
    if (open_ && mode_ == KassaMode::kView) {
        result_ = kKassaViewClosed;
    }
    open_ = false;
    return result_;
}

std::optional<FiscalModel> KassaWindowModel::FiscalTarget(const DeskState& desk) const {
    // Needs both a running fiscal worker and the reports-to-register setting; the receipt device
    // setting then picks the model.
    if (!desk.fiscalOnline || !config_.Get(appcfg::kReportsToFiscal)) {
        return std::nullopt;
    }
    switch (config_.Get(appcfg::kReceiptDevice)) {
        case 1:
            return FiscalModel::kMercury130F;
        case 2:
            return FiscalModel::kMercury1141F;
        default:
            return std::nullopt;  // no register is in use, whatever the worker flag says
    }
}

CollectionDocument KassaWindowModel::Document() const {
    return {config_.Get(appcfg::kNextBoothReceipt), config_.Get(appcfg::kFeedLines),
            config_.Get(appcfg::kFeedAndCut)};
}

CollectionFigures KassaWindowModel::Figures(Money taken, Money left,
                                            const LocalDateTime& now) const {
    CollectionFigures f;
    for (int i = 0; i < 8; ++i) {
        f.cells[i] = view_.rows[i].amount;
    }
    f.unclaimed = view_.unclaimedAmount;
    f.taken = taken;
    f.left = left;
    f.operatorNumber = config_.Get(appcfg::kOperatorOnDuty);
    f.now = now;
    f.organisation = organisation_;
    return f;
}

bool KassaWindowModel::PrintCashReport(const DeskState& desk, const LocalDateTime& now,
                                       CollectionPrinter& printer) {
    if (!open_ || mode_ != KassaMode::kView) {
        return false;
    }
    const std::optional<FiscalModel> model = FiscalTarget(desk);
    if (!model) {
        return false;
    }
    // The cash report has zero taken and zero left, and passes false where Collect's document
    // passes true.
    printer.QueueFiscal(FiscalCollection(texts_, Figures(0, 0, now), *model, Document(), false));
    return true;
}

PromptRequest CollectionQuestion(Money taken, Money left) {
    return {"Инкассировать " + KassaAmountText(taken) + "?\nОставить в кассе - " +
                KassaAmountText(left),
            kCollectionQuestionCaption, PromptButtons::YesNo, PromptIcon::Question};
}

CollectionOutcome KassaWindowModel::Collect(std::string_view amountText, const DeskState& desk,
                                            const LocalDateTime& now, CollectionPrinter& printer,
                                            const Confirm& confirm) {
    CollectionOutcome outcome;
    if (!open_ || mode_ != KassaMode::kCollection) {
        return outcome;
    }
    // The typed text stays in the view for a window that remains open. It is selected again only
    // for the refusals that keep the window open.
    view_.amountField = std::string(amountText);
    view_.amountSelected = false;
    if (AmountDecimals(amountText) > 2) {
        // "0.001" is a slip of the finger, not 0.00: the operator types it again.
        outcome.kind = CollectionOutcome::kBadAmount;
        outcome.message = PromptRequest{kAmountFinerThanKopeck, "Error Input", PromptButtons::Ok,
                                        PromptIcon::Warning};
        view_.amountSelected = true;
        return outcome;
    }
    const std::optional<Money> read = ReadAmount(amountText);
    const Money available = CollectableMoney(copy_);
    // The decimals check runs first, so "-0.001" is a bad amount rather than a negative one. A
    // negative amount closes the window with Open's result of 0 and books nothing.
    if (read && *read < 0) {
        outcome.kind = CollectionOutcome::kNegativeLeft;
        outcome.message = PromptRequest{"Сумма не может быть отрицательной!", "Error Input",
                                        PromptButtons::Ok, PromptIcon::Warning};
        outcome.windowCloses = true;
        open_ = false;
        return outcome;
    }
    // An amount too large for a counter is certainly more than the till holds.
    if (!read || *read > available) {
        outcome.kind = CollectionOutcome::kTooMuchLeft;
        outcome.message = PromptRequest{"Денег введено больше,чем заработанно!", "Error Input",
                                        PromptButtons::Ok, PromptIcon::Warning};
        outcome.windowCloses = true;
        open_ = false;
        return outcome;
    }
    // With 18050 collectable and "20.00" typed, left is 2000 and taken is 16050 hundredths.
    const Money left = *read;
    const Money taken = available - left;
    // Without a confirm callback the question is skipped. A No keeps the window open with the text
    // selected for retyping.
    if (confirm && !confirm(CollectionQuestion(taken, left))) {
        outcome.kind = CollectionOutcome::kNotConfirmed;
        view_.amountSelected = true;
        return outcome;
    }
    const CollectionFigures figures = Figures(taken, left, now);

    // The fiscal printout is only queued, after the booking; the receipt printer's must have
    // printed before it (an operator's failed printout books nothing).
    const std::optional<FiscalModel> model = FiscalTarget(desk);
    // The receipt printer is used only when there is no fiscal target, because short-circuiting
    // skips the call otherwise. Its failure stops an operator's collection, but an administrator's
    // collection goes on and is booked, with the error left in printError.
    if (!model &&
        !printer.PrintOnReceiptPrinter(ReceiptPrinterCollection(texts_, figures),
                                       outcome.printError) &&
        !desk.administrator) {
        outcome.kind = CollectionOutcome::kPrintFailed;
        outcome.message =
            PromptRequest{"Инкассация не произведена!!! Проверьте печать!",
                          "Ошибка печати инкассации", PromptButtons::Ok, PromptIcon::Warning};
        return outcome;
    }

    // A booker set through SetBooker replaces BookOnTill. The logged amount taken is the
    // booking's, not the value computed above.
    const Kassa::Booking booking = booker_ ? booker_(left) : BookOnTill(left);
    lastTaken_ = booking.taken;
    lastLeft_ = left;
    lastReceipt_ = config_.Get(appcfg::kNextBoothReceipt) - 1;
    if (model) {
        printer.QueueFiscal(FiscalCollection(texts_, figures, *model, Document(), true));
    }

    result_ = kKassaCollected;
    open_ = false;
    outcome.kind = CollectionOutcome::kBooked;
    outcome.windowCloses = true;
    return outcome;
}

Kassa::Booking KassaWindowModel::BookOnTill(Money left) {
    const Kassa::Booking booking = Kassa(kassa_).BookCollection(left);
    const int32_t next = config_.Get(appcfg::kNextBoothReceipt);
    // Clamped so that a next receipt of 1 records 1 rather than 0.
    config_.Set(appcfg::kLastCollectedReceipt, std::max<int32_t>(next - 1, 1));
    return booking;
}

std::optional<PromptRequest> CollectionNotice(const CollectionOutcome& outcome) {
    std::optional<PromptRequest> notice = outcome.message;
    if (outcome.printError.empty()) {
        return notice;
    }
    if (notice) {
        notice->text += "\n" + outcome.printError;
    } else if (outcome.kind == CollectionOutcome::kBooked) {
        notice = PromptRequest{"Инкассация проведена, но не напечатана: " + outcome.printError,
                               "Ошибка печати инкассации", PromptButtons::Ok, PromptIcon::Warning};
    }
    return notice;
}

std::vector<std::string> KassaWindowModel::OperatorLogValues() const {
    // Receipt, taken and left of the last booking as text; these are zeros before any booking.
    return {fmt::format("{}", lastReceipt_), KassaAmountText(lastTaken_),
            KassaAmountText(lastLeft_)};
}

}  // namespace miradel
