/*
 * Turns the typed criteria into an INFO index name with a selection of bound values, and gives the
 * values the operator log records for a search.
 */
#include "reports/CallCriteria.h"

#include "app/log/OperatorLog.h"

namespace miradel {

void CallCriteria::ApplyPrecedence() {
    // Ticking receipts and booth together, for example, leaves only receipts set.
    if (byReceipts) {
        byOperator = false;
        byBooth = false;
    } else if (byOperator) {
        byBooth = false;
    }
}

CallQuery BuildCallQuery(const CallCriteria& c) {
    CallQuery query;
    // This branch returns before any date is parsed, so empty date boxes cannot throw here.
    if (c.byReceipts) {
        query.selection = Selection::ReceiptRange("TICKET", c.receiptFrom, c.receiptTo);
        query.index = "TICKETS";
        return query;
    }
    query.selection.InSpan(ParseDateTimeSpan(c.beginDate, c.beginTime, c.endDate, c.endTime));
    if (c.byOperator) {
        query.selection.Where("OPERATOR", Compare::Equal, ParseNumberText(c.operatorNumber));
        query.index = "INFO_OPERATOR_DATE";
    } else if (c.byBooth) {
        query.selection.Where("NUMBER", Compare::Equal, ParseNumberText(c.boothNumber));
        query.index = "INFO_NUMBER_DATE";
    } else {
        query.index = "INFO_DATE";
    }
    return query;
}

std::vector<std::string> CallSearchLogValues(const CallCriteria& c) {
    if (c.byReceipts) {
        return ReceiptRangeValues(c.receiptFrom, c.receiptTo);
    }
    // The dates and times are logged as the texts were typed, not as parsed values.
    return DateTimeRangeValues(c.beginDate, c.beginTime, c.endDate, c.endTime);
}

}  // namespace miradel
