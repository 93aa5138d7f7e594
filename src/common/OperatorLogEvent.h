#pragma once
// The events of the operator log (hdop.log), one name each. The value is the number the
// office's journal has always carried for the event; the log's writer turns it into the
// event's text.

#include <cstdint>

namespace miradel {

enum class OperatorLogEvent : int32_t {
    kProgramStart = 0,
    kProgramEnd = 1,
    kOperatorLogin = 2,
    kError = 3,  // the state indicator's text, a fiscal or a printing error, a privilege note
    kCashCollection = 4,
    kOfficeReport = 5,
    kPaymentReport = 6,
    kCallsPurged = 7,
    kIncomingFaxPurged = 8,
    kPaymentsPurged = 9,
    kUnclaimedPurged = 10,
    kFiscalProtocolPurged = 11,
    kAdvancesPurged = 12,
    kCallSummary = 13,
    kCallSummaryPrinted = 14,
    kCallSummarySaved = 15,
    kPaymentSummary = 16,
    kPaymentSummaryPrinted = 17,
    kPaymentSummarySaved = 18,
    kUnclaimedSummary = 19,
    kUnclaimedPaidOut = 20,
    kAdvanceSummary = 21,
    kAdvanceSummaryPrinted = 22,
    kDialAroundTableFormed = 23,
    kDialAroundStarted = 24,
    kDialAroundStopped = 25,
    kCallsPacked = 26,
    kIncomingFaxPacked = 27,
    kPaymentsPacked = 28,
    kUnclaimedPacked = 29,
    kFiscalProtocolPacked = 30,
    kAdvancesPacked = 31,
    kPortHardwareError = 32,
    kExtraReceiptPrinted = 33,
    kDatabaseError = 34,
    kBoothRepaintFailed = 35,
};

inline constexpr int32_t kOperatorLogEventCount =
    static_cast<int32_t>(OperatorLogEvent::kBoothRepaintFailed) + 1;

constexpr int32_t OperatorLogEventNumber(OperatorLogEvent event) {
    return static_cast<int32_t>(event);
}

}  // namespace miradel
