#pragma once
// The booths' lamps by cell on the lamp unit, and the booths' terminals shown again once the
// terminals' unit is ready. Booths may share a cell: it is lit while any of them holds its
// lamp lit. Engine thread.

#include <array>
#include <cstdint>
#include <set>

#include "app/wiring/BoothWiring.h"
#include "state/AppConfig.h"

namespace miradel {

using LampCells = std::array<uint8_t, kBoothCount>;

// Posts the lamp of each of `cells` as the booths on it (by `cellOf`) hold it now.
void PostLampCells(const BoothArray& booths, const LampCells& cellOf, const std::set<int>& cells,
                   BoothTerminal& terminal);

// The unit is ready after the line's opening or its reset, and has greeted every terminal:
// the lamps the booths hold lit, then the terminals that show more than the greeting.
void ShowBoothsOnTerminals(BoothArray& booths, const AppConfig& config, BoothTerminal& terminal);

// The lamp cells changed from `before` to those of app.cfg: a lit booth's old cell goes out
// (unless another lit booth keeps it) and its new cell comes on.
void MoveLamps(const BoothArray& booths, const LampCells& before, const AppConfig& config,
               BoothTerminal& terminal);

}  // namespace miradel
