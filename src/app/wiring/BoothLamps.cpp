/*
 * Drives the lamp unit from the booths' lamp state. A cell's command is the OR of every booth
 * mapped to it, so a shared cell stays lit while any of its booths holds its lamp lit.
 * ShowBoothsOnTerminals and MoveLamps only decide which cells to post, and both post through
 * PostLampCells. No lamp is posted while lighting control is off.
 */
#include "app/wiring/BoothLamps.h"

#include "peripherals/LcdMessages.h"
#include "state/AppConfigFields.h"

namespace miradel {

void PostLampCells(const BoothArray& booths, const LampCells& cellOf, const std::set<int>& cells,
                   BoothTerminal& terminal) {
    for (const int cell : cells) {
        // A booth whose LampLit is empty counts as dark.
        bool lit = false;
        for (int panel = 0; panel < kBoothCount; ++panel) {
            if (booths[panel] && cellOf[panel] == cell) {
                lit = lit || booths[panel]->LampLit().value_or(false);
            }
        }
        terminal.PostLamp(lit ? LcdMessage::kLampOn : LcdMessage::kLampOff, cell);
    }
}

void ShowBoothsOnTerminals(BoothArray& booths, const AppConfig& config, BoothTerminal& terminal) {
    if (config.Get(appcfg::kLightingControl)) {
        const LampCells cellOf = config.Get(appcfg::kLampMap);
        std::set<int> cells;
        for (int panel = 0; panel < kBoothCount; ++panel) {
            if (booths[panel] && booths[panel]->LampLit().value_or(false)) {
                cells.insert(cellOf[panel]);
            }
        }
        // The lit ones only: the unit starts dark, and a command for every cell would hold the
        // line for seconds before the first client's text.
        PostLampCells(booths, cellOf, cells, terminal);
    }
    // Terminals are shown after the lamps, and whatever the lighting setting.
    for (auto& booth : booths) {
        if (booth) {
            booth->ShowOnTerminal();
        }
    }
}

void MoveLamps(const BoothArray& booths, const LampCells& before, const AppConfig& config,
               BoothTerminal& terminal) {
    if (!config.Get(appcfg::kLightingControl)) {
        return;
    }
    const LampCells after = config.Get(appcfg::kLampMap);
    std::set<int> cells;
    for (int panel = 0; panel < kBoothCount; ++panel) {
        // Only lit booths whose cell moved are collected. The old cell is then computed under the
        // new map, so it goes dark unless another lit booth now maps to it.
        if (before[panel] != after[panel] && booths[panel] &&
            booths[panel]->LampLit().value_or(false)) {
            cells.insert(before[panel]);
            cells.insert(after[panel]);
        }
    }
    PostLampCells(booths, after, cells, terminal);
}

}  // namespace miradel
