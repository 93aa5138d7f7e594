/*
 * Turns a closed advance dialog's result and the booth snapshot into the rows it leaves. The
 * advance log row exists only for a settlement and carries a flag derived from the result, the
 * booth's calls and its remaining advance. The unclaimed row is built from the same snapshot.
 * Amounts become field text through MoneyFieldText, and the moment becomes text through DateText
 * and TimeText.
 */
#include "cashdesk/AdvanceRecords.h"

#include <fmt/format.h>

#include "common/DateText.h"
#include "common/Money.h"

namespace miradel {

int32_t AdvanceLogFlag(AdvanceDialogResult result, const BoothSnapshot& b) {
    // Checked first, so an unclaimed settlement with a rest gets 2 even on a turn without calls;
    // one with nothing left falls through to the call checks.
    if (result.Action() == AdvanceAction::kUnclaimed && b.advanceLeft != 0) {
        return 2;
    }
    if (b.calls == 0) {
        return 0;
    }
    return b.advanceLeft == 0 ? 3 : 1;
}

std::optional<AdvanceLogRecord> MakeAdvanceLogRecord(AdvanceDialogResult result,
                                                     const BoothSnapshot& b, int32_t operatorNumber,
                                                     const LocalDateTime& now) {
    if (!result.Settles()) {
        return std::nullopt;
    }
    return AdvanceLogRecord{
        operatorNumber, b.receiptNumber, MoneyFieldText(b.advanceTaken), AdvanceLogFlag(result, b),
        DateText(now),  TimeText(now)};
}

UnclaimedRecord MakeUnclaimedRecord(const BoothSnapshot& b, int32_t operatorNumber,
                                    const LocalDateTime& now) {
    UnclaimedRecord r;
    r.date = DateText(now);
    r.time = TimeText(now);
    r.ticket = fmt::format("{}", b.receiptNumber);
    r.rest = MoneyFieldText(b.advanceLeft);
    r.advance = MoneyFieldText(b.advanceTaken);
    r.boothNumber = b.boothNumber;
    r.operatorNumber = operatorNumber;
    return r;
}

PromptRequest AdvanceLogRetryQuestion() {
    return {"Ошибка записи в базу данных!\nНеправильный статус таблицы!\nПовторить или отменить?",
            "Критическая ошибка!", PromptButtons::YesNo, PromptIcon::Question};
}

}  // namespace miradel
