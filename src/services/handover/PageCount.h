#pragma once
// The page count the operator types for an incoming fax, and what the fax then costs.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "common/Money.h"

namespace miradel {

struct FaxPages {
    int32_t pages = 0;
    Money sum = 0;  // pages × the page price
};

// A whole number of pages, 0 or more, whose sum at the page price fits in money; otherwise
// the operator's refusal ("Количество страниц - не число" …). Never a wrapped sum.
std::variant<FaxPages, std::string> ParsePageCount(std::string_view typed, Money pagePrice);

}  // namespace miradel
