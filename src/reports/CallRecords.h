#pragma once
// The booths' call records (INFO rows) a report reads, in the order of the index its criteria
// chose, and the totals the reports make of them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reports/CallCriteria.h"
#include "store/Connection.h"
#include "store/DateValue.h"

namespace miradel {

// One INFO row as the reports show it; texts as stored (DURATION "12:07", money "7.05").
struct CallRecord {
    int32_t booth = 0;  // NUMBER
    int32_t operatorNumber = 0;
    int32_t ticket = 0;
    std::string dialled;   // DIAL_UP
    std::string duration;  // DURATION
    std::string tariff;    // TARIF
    std::string charge;    // SUMMA
    std::string rest;      // REST
    CalendarDate date;
    TimeOfDay time;
};

// The rows of the query, read in one statement on `db` (a connection of its own lets a report
// read while the booths write). StoreError on an engine error.
std::vector<CallRecord> ReadCallRecords(Connection& db, const CallQuery& query);

// Seconds of a DURATION text: minutes before the ':' times 60 plus the seconds after it; 0
// when there is no ':'. Each part counts its leading digits ("12:07" is 727).
int64_t DurationSeconds(std::string_view text);
// Hundredths of a money text: units before the '.' times 100 plus the hundredths after it; 0
// when there is no '.' ("7.05" is 705).
int64_t ChargeHundredths(std::string_view text);

struct CallTotals {
    int64_t count = 0;
    int64_t seconds = 0;
    int64_t hundredths = 0;

    void Add(const CallRecord& row);
    void Add(const CallTotals& other);
    friend bool operator==(const CallTotals&, const CallTotals&) = default;
};

// "%.1d.%.2d" of hundredths: "0.00", "12.05".
std::string TotalMoneyText(int64_t hundredths);
// Hours, minutes and seconds, "%.2d:%.2d:%.2d"; the hours may pass 99 ("100:00:00").
std::string TotalDurationText(int64_t seconds);

// Dates and times as INFO shows them ("5.3.2009", "9:5:7").
std::string CallDateText(const CalendarDate& date);
std::string CallTimeText(const TimeOfDay& time);

}  // namespace miradel
