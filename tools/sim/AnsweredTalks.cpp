#include "AnsweredTalks.h"

#include <fmt/format.h>

#include <algorithm>
#include <deque>
#include <set>
#include <utility>

#include "booths/Billing.h"

namespace miradel::sim {

namespace {

constexpr int32_t kLocalNumberLength = 7;
// The booth looks a prefix up from this many digits on.
constexpr std::size_t kLookUpFrom = 3;

constexpr const char* kBilledTalk = "billed: talked until the client hung up";
constexpr const char* kBilledFree = "billed at 0.00: a free number";
constexpr const char* kBilledCut = "billed: cut when the advance ran out";
constexpr const char* kOtherNumber =
    "billed: the digits dialled on after a dialling error, as a number of their own";
constexpr const char* kFreeUnanswered =
    "billed at 0.00 with no answer: a free number's talk starts as it is dialled";
constexpr const char* kGrace = "free: no longer than the grace time";
constexpr const char* kTooShort =
    "not metered: fewer than three digits, the booth never looks the number up";
constexpr const char* kNoTariff = "not metered: the number has no tariff";
constexpr const char* kSmallAdvance = "not metered: the advance was below the least charge";
constexpr const char* kEarlyAnswer =
    "not metered: the booth had not the whole number when the party answered (a digit lost "
    "or late), and cuts the line";
constexpr const char* kCutBefore =
    "not metered: the booth had cut the line for a dialling error before the answer";
constexpr const char* kTailOnly =
    "not metered: the booth took only the digits dialled after its reset from an error, "
    "no whole number";
constexpr const char* kUnfinished = "not judged: still talking when the run ended";
constexpr const char* kUnexplained = "unexplained";

std::string Named(const AnsweredTalk& t, int64_t seconds) {
    return fmt::format("the talk of receipt {} on panel {} to {} ({} s, the booth held \"{}\")",
                       t.receipt, t.panel + 1, t.number, seconds, t.boothNumber);
}

// Why the booth refused the client's number before any talk; nothing when it would not have.
const char* Refusal(const AnsweredTalk& t, const BillingTerms& terms) {
    const AnsweredTalk::Priced& p = t.dialled;
    if (t.number.size() < kLookUpFrom) {
        return kTooShort;
    }
    if (p.tariff < 0 || p.numberLength == 0) {
        return kNoTariff;
    }
    if (t.advance < LeastCharge(p.tariff, p.flat, p.numberLength, terms.localMinimumMinutes)) {
        return kSmallAdvance;
    }
    return nullptr;
}

// Why an answered talk has no call record.
const char* NotBilled(const AnsweredTalk& t, int64_t talked, const BillingTerms& terms) {
    if (t.stateAtHangUp == BoothState::kTalk) {
        return talked <= terms.graceSeconds + 1 ? kGrace : kUnexplained;
    }
    if (t.stateAtHangUp == BoothState::kAdvanceUsedUp) {
        return kUnexplained;  // a cut talk is billed as it is cut
    }
    if (const char* refusal = Refusal(t, terms)) {
        return refusal;
    }
    if (t.stateAtAnswer == BoothState::kBlocked || t.stateAtAnswer == BoothState::kErrorReset) {
        return kCutBefore;
    }
    const std::size_t held = t.boothNumber.size();
    if (t.number.rfind(t.boothNumber, 0) == 0 &&
        held < static_cast<std::size_t>(t.dialled.numberLength)) {
        return kEarlyAnswer;
    }
    if (held < t.number.size() &&
        t.number.compare(t.number.size() - held, held, t.boothNumber) == 0) {
        return kTailOnly;
    }
    return kUnexplained;
}

}  // namespace

TalkVerdicts JudgeTalks(const std::vector<AnsweredTalk>& talks, const std::vector<BilledRow>& rows,
                        const BillingTerms& terms, bool everyRow) {
    TalkVerdicts v;
    std::set<int32_t> receipts;
    for (const AnsweredTalk& t : talks) {
        receipts.insert(t.receipt);
    }
    std::map<std::pair<int32_t, std::string>, std::deque<const BilledRow*>> billed;
    for (const BilledRow& row : rows) {
        if (everyRow || receipts.count(row.ticket) != 0) {
            billed[{row.ticket, row.number}].push_back(&row);
        }
    }
    for (const AnsweredTalk& t : talks) {
        // The booth bills the number it holds.
        const std::string& number = t.boothNumber.empty() ? t.number : t.boothNumber;
        std::deque<const BilledRow*>& candidates = billed[{t.receipt, number}];
        const BilledRow* row = nullptr;
        if (!candidates.empty()) {
            row = candidates.front();
            candidates.pop_front();
        }
        if (t.hungUpMs < 0) {
            ++v.reasons[kUnfinished];
            continue;
        }
        const int64_t talked = (t.hungUpMs - t.answeredMs) / 1000;
        if (row == nullptr) {
            const char* reason = NotBilled(t, talked, terms);
            if (reason == kUnexplained) {
                v.violations.push_back(fmt::format(
                    "{} was never billed, for no reason the day knows (the booth was in state {} "
                    "when the party answered, {} when the client hung up)",
                    Named(t, talked), StateCode(t.stateAtAnswer), StateCode(t.stateAtHangUp)));
            }
            ++v.reasons[reason];
            continue;
        }
        const AnsweredTalk::Priced& p = t.held;
        // Digits the booth holds with no prefix of their own are priced with the lengths of
        // the number before, which may make them a local number: its minimum may apply.
        const bool local = p.numberLength <= kLocalNumberLength;
        const int64_t least = local ? int64_t{terms.localMinimumMinutes} * 60 : 0;
        if (t.stateAtHangUp == BoothState::kAdvanceUsedUp) {
            // Cut at zero: the whole of what the booth held went, for no more than was talked.
            ++v.reasons[kBilledCut];
            if (row->rest != 0 || row->charge != t.advance + t.toppedUp) {
                v.violations.push_back(
                    fmt::format("{} was cut at zero but charged {} of the {} held (rest {})",
                                Named(t, talked), row->charge, t.advance + t.toppedUp, row->rest));
            }
            if (row->seconds > std::max(talked, least) + 2 + t.topUps) {
                v.violations.push_back(fmt::format("{} was cut at zero but billed {} s",
                                                   Named(t, talked), row->seconds));
            }
            continue;
        }
        const bool free = row->tariff == 0;
        ++v.reasons[number != t.number ? kOtherNumber : free ? kBilledFree : kBilledTalk];
        // Metered second by second between the answer and the hang-up as the office heard
        // them: a second either way, and one more for the warning 30 s before the end (again
        // after each top-up, which puts the end off and brings the warning back). A free
        // number's talk starts as soon as it is dialled, before any answer, and costs nothing.
        const bool unknownLength = p.numberLength == 0;
        const int64_t lowest =
            unknownLength ? std::min(talked - 1, least) : std::max(talked - 1, least);
        if ((!free && row->seconds < lowest) ||
            row->seconds > std::max(talked + 2 + t.topUps, least) + (free ? 60 : 0)) {
            v.violations.push_back(
                fmt::format("{} was billed for {} s", Named(t, talked), row->seconds));
        }
        if (p.tariff >= 0 && row->tariff != p.tariff) {
            v.violations.push_back(fmt::format("{} was billed at {} a minute, the number costs {}",
                                               Named(t, talked), row->tariff, p.tariff));
        }
        const int64_t due = free     ? 0
                            : p.flat ? int64_t{row->tariff}
                                     : int64_t{row->tariff} * row->seconds / 60;
        if (row->charge != std::min<int64_t>(due, t.advance + t.toppedUp)) {
            v.violations.push_back(fmt::format("{} was charged {} for {} s at {}, not {}",
                                               Named(t, talked), row->charge, row->seconds,
                                               row->tariff, due));
        }
    }
    for (const auto& [key, left] : billed) {
        for (const BilledRow* row : left) {
            if (row->tariff == 0 && row->charge == 0) {
                ++v.reasons[kFreeUnanswered];
                continue;
            }
            v.violations.push_back(
                fmt::format("a call of receipt {} to {} was billed {} that no client answered",
                            key.first, key.second, row->charge));
        }
    }
    return v;
}

}  // namespace miradel::sim
