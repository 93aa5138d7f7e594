// What an operator types into the windows' fields and a booth writes: dates and times of the
// report windows and the fiscal protocol, numbers and amounts. Every date and time that is
// read is written in its stored form and read back the same.

#include <cstdlib>

#include "FuzzSupport.h"
#include "cashdesk/AmountText.h"
#include "printing/FiscalProtocolViewer.h"
#include "store/DateValue.h"
#include "store/Selection.h"
#include "store/StoreError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace miradel;
    const std::string_view text = fuzz::Text(data, size);
    for (const auto& date : {ParseDate(text), ParseIsoDate(text)}) {
        if (date && (!date->Valid() || ParseIsoDate(IsoText(*date)) != date)) {
            std::abort();
        }
    }
    for (const auto& time : {ParseTime(text), ParseIsoTime(text)}) {
        if (time && (!time->Valid() || ParseIsoTime(IsoText(*time)) != time)) {
            std::abort();
        }
    }
    // The date fields show two-digit years: what they show reads back for 2000..2099.
    if (const auto date = ParseFieldDate(text); date && date->year >= 2000 && date->year <= 2099 &&
                                                ParseFieldDate(FieldDateText(*date)) != date) {
        std::abort();
    }
    (void)ReadAmount(text);
    try {
        (void)ParseNumberText(text);
    } catch (const BadValueError&) {
    }
    try {
        (void)ParseDateText(text);
    } catch (const BadValueError&) {
    }
    // The four fields of a report window: the input cut in four equal parts.
    const std::size_t quarter = size / 4;
    try {
        (void)ParseDateTimeSpan(text.substr(0, quarter), text.substr(quarter, quarter),
                                text.substr(2 * quarter, quarter), text.substr(3 * quarter));
    } catch (const BadValueError&) {
    }
    return 0;
}
