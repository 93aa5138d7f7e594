// handover.pending, the desk's list of what the booths handed over, and the page count an
// operator types for an incoming fax.

#include <cstdlib>
#include <limits>
#include <string_view>
#include <variant>

#include "services/handover/HandOvers.h"
#include "services/handover/PageCount.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace miradel;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // What is read back writes out and reads back the same.
    const HandOversRead read = ParseHandOvers(text);
    if (ParseHandOvers(HandOversText(read.handOvers)).handOvers != read.handOvers) {
        std::abort();
    }
    for (const PendingFax& fax : read.handOvers.faxes) {
        if (fax.number < 0 || fax.seconds < 0 || fax.boothNumber < 0) {
            std::abort();
        }
    }
    for (const PendingOrderTalk& talk : read.handOvers.orderTalks) {
        if (talk.panel < 0 || talk.panel > 15 || talk.seconds < 0) {
            std::abort();
        }
    }
    // A page count is refused or gives a sum that is exactly pages × price.
    for (const Money price : {Money{0}, Money{150}, std::numeric_limits<Money>::max()}) {
        const auto parsed = ParsePageCount(text, price);
        if (const auto* pages = std::get_if<FaxPages>(&parsed)) {
            if (pages->pages < 0 || pages->sum < 0 ||
                int64_t{pages->pages} * price != int64_t{pages->sum}) {
                std::abort();
            }
        }
    }
    return 0;
}
