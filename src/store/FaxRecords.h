#pragma once
// The incoming faxes of ENTERFAX as the fax desk lists and settles them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/Connection.h"

namespace miradel {

struct FaxRecord {
    int32_t number = 0;
    int32_t operatorNumber = 0;
    std::string duration;  // "mm:ss"
    std::string sum;       // "units.hundredths"
    int32_t pages = 0;
    std::string date;
    std::string time;
    int32_t flag = 0;  // 0 unpaid, 1 paid

    bool Paid() const { return flag != 0; }
};

// Every fax, in the order they were recorded. Throws StoreError when the table cannot be read.
std::vector<FaxRecord> ReadFaxRecords(Connection& connection);
// The fax of this number; nothing when there is none.
std::optional<FaxRecord> FindFaxRecord(Connection& connection, int32_t number);

}  // namespace miradel
