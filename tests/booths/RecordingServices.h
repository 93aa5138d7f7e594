/*
 * Fakes for each service a booth uses. Each one records what it is handed in public vectors or
 * counters that tests read afterwards, and answers with fixed or settable values. TableTariffs
 * instead answers from a prefix table, and the call store can be told to refuse writes.
 */
#pragma once
// The services a booth uses, recorded, for the tests of every booth kind.

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "booths/BoothServices.h"

namespace miradel::testing {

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
    std::optional<PrefixMatch> FindPrefix(std::string_view digits) override {
        const Entry* e = Find(digits);
        return e ? std::optional<PrefixMatch>(e->match) : std::nullopt;
    }
    // When no prefix matches, the tariff is -1 and FindPrefix gives no match, since both come from
    // the same lookup.
    int32_t TariffNow(std::string_view digits) override {
        const Entry* e = Find(digits);
        return e ? e->price : -1;
    }
    std::vector<Entry> entries;

  private:
    // An entry matches when the digits begin with its prefix; substr stops at the end of the
    // digits, so digits shorter than a prefix never match it. The first match wins, so a short
    // prefix listed first shadows a longer one that starts the same way: with entries "0" then
    // "09", the digits "091" get the "0" entry.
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
    bool WriteCallRecord(const BilledCall& call) override {
        // Every call is counted, refused or not, so a test can tell a refused write from one that
        // was never tried. A refused call stores no row and returns false.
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
    bool LcdActive() override { return active; }
    void PostLcd(LcdMessage type, int address, int32_t value) override {
        lcd.push_back({type, address, value});
    }
    void PostLamp(LcdMessage lamp, int cell) override { lamps.push_back({lamp, cell}); }
    std::vector<std::tuple<LcdMessage, int, int32_t>> lcd;
    std::vector<std::pair<LcdMessage, int>> lamps;
    bool active = true;  // the LCD line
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

class RecordingOutbound final : public BoothOutbound {
  public:
    void Report(const IncomingFaxEnded& fax) override { faxes.push_back(fax); }
    void Report(const OrderTalkEnded& talk) override { orderTalks.push_back(talk); }
    void Report(const DialAroundNotice& notice) override { notices.push_back(notice); }
    std::vector<IncomingFaxEnded> faxes;
    std::vector<OrderTalkEnded> orderTalks;
    std::vector<DialAroundNotice> notices;
};

}  // namespace miradel::testing
