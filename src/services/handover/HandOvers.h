#pragma once
// What the booths hand over to the desk and the desk has not finished with yet: incoming
// faxes waiting for their page count, and ended order talks waiting for the order desk. The
// list is kept in its own file ("handover.pending"), written whole and crash-safely at every
// change before the change counts, so no hand-over is lost to a stop or a crash; a fax keeps
// the number it was given when it came in, so its record is written once, across crashes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace miradel {

inline constexpr const char* kHandOverFileName = "handover.pending";

struct PendingFax {
    int32_t number = 0;  // the incoming fax's number, from "№ входящего факса"
    int16_t boothNumber = 0;
    int32_t seconds = 0;  // how long the line carried it

    friend bool operator==(const PendingFax&, const PendingFax&) = default;
};

struct PendingOrderTalk {
    int panel = 0;
    int16_t boothNumber = 0;
    int32_t seconds = 0;

    friend bool operator==(const PendingOrderTalk&, const PendingOrderTalk&) = default;
};

struct HandOvers {
    std::vector<PendingFax> faxes;  // in the order they came in
    std::vector<PendingOrderTalk> orderTalks;

    friend bool operator==(const HandOvers&, const HandOvers&) = default;
};

// One line each: "fax NUMBER BOOTH SECONDS", "order PANEL BOOTH SECONDS".
std::string HandOversText(const HandOvers& handOvers);

struct HandOversRead {
    HandOvers handOvers;
    std::vector<std::string> dropped;  // "line 3: …" for each line that could not be taken
};
// Lines that do not parse, or hold numbers out of range, are dropped and named.
HandOversRead ParseHandOvers(std::string_view text);

}  // namespace miradel
