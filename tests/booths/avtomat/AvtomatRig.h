#pragma once
// An automatic booth with every service it uses recorded, on a virtual clock.

#include <algorithm>
#include <string_view>

#include "booths/RecordingServices.h"
#include "booths/avtomat/KabinaAvtomat.h"
#include "support/BoothTestEnv.h"

namespace miradel::testing {

struct AvtomatRig {
    static constexpr int kPanel = 4;

    BoothTestEnv t;
    RecordingLine line;
    TableTariffs tariffs;
    RecordingCallStore calls;
    RecordingReceipts receipts;
    RecordingTerminal terminal;
    RecordingDialog dialog;
    BoothServices services{line, tariffs, calls, receipts, terminal, dialog};
    KabinaAvtomat booth{kPanel, 12, t.env, services};

    AvtomatRig() {
        // A long-distance prefix, a local one, a free and a flat service.
        tariffs.entries = {
            {"8", {1, 11, 4}, 150},
            {"2", {2, 7, 3}, 40},
            {"09", {92, 5, 3}, 0},
            {"07", {97, 5, 3}, 500},
        };
    }

    void Event(BoothEvent event, int32_t argument = 0) { booth.HandleEvent(event, argument); }
    void Dial(std::string_view number) {
        for (char c : number)
            Event(BoothEvent::kDigit, c == '0' ? 10 : c - '0');
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) {
            t.clock.AdvanceMs(1000);
            Event(BoothEvent::kSecondTick);
        }
    }
    void Option(appcfg::Flag f, bool v) { t.config.Set(f, v); }
    void Option(appcfg::I32 f, int32_t v) { t.config.Set(f, v); }
    void Option(appcfg::I16 f, int16_t v) { t.config.Set(f, v); }
    bool Sent(const ControllerCommand& command) const { return Count(command) > 0; }
    int Count(const ControllerCommand& command) const {
        return static_cast<int>(std::count(line.commands.begin(), line.commands.end(), command));
    }
    int32_t Kassa(int counter) const { return t.kassa.Copy().Get(counter); }
};

}  // namespace miradel::testing
