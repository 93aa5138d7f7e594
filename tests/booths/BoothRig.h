#pragma once
// A booth of any kind with every service it uses recorded, on a virtual clock: the rig holds
// the services, the booth's kind rig holds the booth (Subject).

#include <algorithm>
#include <string_view>
#include <vector>

#include "booths/Kabina.h"
#include "booths/RecordingServices.h"
#include "support/BoothTestEnv.h"

namespace miradel::testing {

class RecordingMoves final : public MoneyMoveSink {
  public:
    void Note(const MoneyMove& move) override { moves.push_back(move); }
    std::vector<MoneyMove> moves;
};

struct BoothRig {
    static constexpr int kPanel = 4;

    BoothTestEnv t;
    RecordingLine line;
    TableTariffs tariffs;
    RecordingCallStore calls;
    RecordingReceipts receipts;
    RecordingTerminal terminal;
    RecordingDialog dialog;
    RecordingOutbound outbound;
    RecordingMoves moves;
    BoothServices services{line, tariffs, calls, receipts, terminal, dialog, outbound};

    BoothRig() {
        // A long-distance prefix, a local one, a free and a flat service.
        tariffs.entries = {
            {"8", {1, 11, 4}, 150},
            {"2", {2, 7, 3}, 40},
            {"09", {92, 5, 3}, 0},
            {"07", {97, 5, 3}, 500},
        };
        t.env.moves = &moves;
    }
    virtual ~BoothRig() = default;
    BoothRig(const BoothRig&) = delete;
    BoothRig& operator=(const BoothRig&) = delete;

    virtual Kabina& Subject() = 0;

    int16_t Event(BoothEvent event, int32_t argument = 0) {
        return Subject().HandleEvent(event, argument);
    }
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
    void Option(appcfg::F32 f, float v) { t.config.Set(f, v); }
    bool Sent(const ControllerCommand& command) const { return Count(command) > 0; }
    int Count(const ControllerCommand& command) const {
        return static_cast<int>(std::count(line.commands.begin(), line.commands.end(), command));
    }
    int32_t Kassa(int counter) const { return t.kassa.Copy().Get(counter); }
};

// A booth of the given class on the rig.
template <class Booth>
struct RigOf : BoothRig {
    Booth booth{kPanel, 12, t.env, services};

    Kabina& Subject() override { return booth; }
};

}  // namespace miradel::testing
