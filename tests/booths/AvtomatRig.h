/*
 * A test rig for KabinaAvtomat in which each service the booth calls is a fake that records the
 * call. AvtomatRig bundles the fakes into BoothServices and builds the booth on a BoothTestEnv
 * virtual clock. Tests drive the booth with Event, Dial and Ticks, then inspect the recorded
 * commands, call rows, receipts, terminal posts, dialog updates and kassa counters. Option sets
 * config values of each type.
 */
#pragma once
// An automatic booth with every service it uses recorded, on a virtual clock.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "booths/KabinaAvtomat.h"
#include "support/BoothTestEnv.h"

namespace miradel::testing {

// Keeps every command sent, in order, for Sent and Count.
class RecordingLine final : public ControllerLine {
  public:
    void Send(const ControllerCommand& command) override { commands.push_back(command); }
    std::vector<ControllerCommand> commands;
};

// Numbers by prefix, first match in table order; a price per zone.
class TableTariffs final : public TariffLookup {
  public:
    struct Entry {
        std::string prefix;
        PrefixMatch match;
        int32_t price;
    };
    // Returns the matching entry's match data, or nothing when no prefix fits.
    std::optional<PrefixMatch> FindPrefix(std::string_view digits) override {
        const Entry* e = Find(digits);
        return e ? std::optional<PrefixMatch>(e->match) : std::nullopt;
    }
    // Returns -1 when no prefix matches.
    int32_t TariffNow(std::string_view digits) override {
        const Entry* e = Find(digits);
        return e ? e->price : -1;
    }
    std::vector<Entry> entries;

  private:
    // substr on a number shorter than the prefix returns the whole number, which cannot equal the
    // longer prefix. A partial number therefore matches only prefixes no longer than itself, and
    // the first entry in table order wins.
    const Entry* Find(std::string_view digits) const {
        for (const Entry& e : entries) {
            if (digits.substr(0, e.prefix.size()) == e.prefix)
                return &e;
        }
        return nullptr;
    }
};

class RecordingCallStore final : public CallRecordStore {
  public:
    // Each attempt is counted even when refuse makes it fail and no row is kept.
    bool WriteCallRecord(const BilledCall& call) override {
        ++attempts;
        if (refuse) {
            return false;
        }
        rows.push_back(call);
        return true;
    }
    std::vector<BilledCall> rows;
    bool refuse = false;
    int attempts = 0;
};

class RecordingReceipts final : public BoothReceipts {
  public:
    void PrintAdvanceReceipt(const BoothSnapshot& b) override { advance.push_back(b); }
    void PrintSettlementReceipt(const BoothSnapshot& b) override { settlement.push_back(b); }
    std::vector<BoothSnapshot> advance;
    std::vector<BoothSnapshot> settlement;
};

class RecordingTerminal final : public BoothTerminal {
  public:
    // The LCD always reports active, so the booth always posts to it.
    bool LcdActive() override { return true; }
    void PostLcd(int type, int address, int32_t value) override {
        lcd.push_back({type, address, value});
    }
    void PostLamp(int type, int cell) override { lamps.push_back({type, cell}); }
    std::vector<std::tuple<int, int, int32_t>> lcd;
    std::vector<std::pair<int, int>> lamps;
};

class RecordingDialog final : public AdvanceDialogLink {
  public:
    void AppendDigit(char d) override { digits.push_back(d); }
    void Refresh(const BoothSnapshot&) override { ++refreshes; }
    void Close() override { ++closes; }
    std::string digits;
    int refreshes = 0;
    int closes = 0;
};

// Members are built in declaration order: the fakes, then services, then the booth on panel 4 with
// booth number 12.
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
    // The digit 0 is sent as 10, as the controller sends it.
    void Dial(std::string_view number) {
        for (char c : number)
            Event(BoothEvent::kDigit, c == '0' ? 10 : c - '0');
    }
    // The clock moves one second before each tick, so the booth sees the time advance with the
    // event.
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) {
            t.clock.AdvanceMs(1000);
            Event(BoothEvent::kSecondTick);
        }
    }
    // The overloads pick the config setter by the option's type.
    void Option(appcfg::Flag f, bool v) { t.config.Set(f, v); }
    void Option(appcfg::I32 f, int32_t v) { t.config.Set(f, v); }
    void Option(appcfg::I16 f, int16_t v) { t.config.Set(f, v); }
    bool Sent(const ControllerCommand& command) const { return Count(command) > 0; }
    // Counts the commands sent that compare equal to the given command.
    int Count(const ControllerCommand& command) const {
        return static_cast<int>(std::count(line.commands.begin(), line.commands.end(), command));
    }
    int32_t Kassa(int counter) const { return t.kassa.Copy().Get(counter); }
};

}  // namespace miradel::testing
