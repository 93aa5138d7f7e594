#pragma once
// The services an advance booth uses beyond the state files: the controller line, the tariff
// engine, the call table, receipts, the LCD terminals and lamps, the advance dialog, and where
// it reports what the desk goes on with (BoothOutbound). The office wires each to its
// subsystem; tests record them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "booths/BoothOutbound.h"
#include "booths/BoothSnapshot.h"
#include "common/ControllerCodes.h"
#include "common/LcdCodes.h"
#include "common/ServiceShelf.h"

namespace miradel {

// Commands to the booth controller; a booth's line is its panel index. The office queues each
// command's frame; tests record the commands.
class ControllerLine {
  public:
    virtual ~ControllerLine() = default;
    virtual void Send(const ControllerCommand& command) = 0;

    void SetLine(int panel, LineState state) { Send(ControllerCommand::SetLine(panel, state)); }
    // The controller answers with the line's state (handset down, up, reversed).
    void AskLine(int panel) { Send(ControllerCommand::AskLine(panel)); }
    void DialDigit(int panel, int digit) { Send(ControllerCommand::DialDigit(panel, digit)); }
    // The 30-second warning.
    void Whistle(int panel) { Send(ControllerCommand::Whistle(panel)); }
    void CallOperator() { Send(ControllerCommand::CallOperator()); }
    // Ends the operator's call signal; the operator's "Снять вызов" sends it too.
    void CancelCall() { Send(ControllerCommand::CancelCall()); }
};

struct PrefixMatch {
    int zoneFile = 0;        // 90..94 free numbers, 95..99 flat-price numbers
    int numberLength = 0;    // digits of a whole number with this prefix
    int analysisLength = 0;  // digits after which the number can be priced
};

class TariffLookup {
  public:
    virtual ~TariffLookup() = default;
    virtual std::optional<PrefixMatch> FindPrefix(std::string_view digits) = 0;
    // Price of a minute now, in hundredths; -1 when the number cannot be priced.
    virtual int32_t TariffNow(std::string_view digits) = 0;
};

// A billed call as the call table records it.
struct BilledCall {
    InfoKabin call;
    int32_t receiptNumber = 0;
    int16_t operatorNo = 0;
    int32_t advanceTaken = 0;  // hundredths
    int32_t advanceLeft = 0;   // after this call

    friend bool operator==(const BilledCall&, const BilledCall&) = default;
};

class CallRecordStore {
  public:
    virtual ~CallRecordStore() = default;
    // Writes the call's row; when the table refuses it, tells the operator and lets him retry.
    // False when the row was not written in the end. The call stays billed either way.
    virtual bool WriteCallRecord(const BilledCall& call) = 0;
};

// What a receipt shows of the booth: the snapshot holds the receipt number, the booth number,
// the advances and the call records.
class BoothReceipts {
  public:
    virtual ~BoothReceipts() = default;
    virtual void PrintAdvanceReceipt(const BoothSnapshot& booth) = 0;
    virtual void PrintSettlementReceipt(const BoothSnapshot& booth) = 0;
};

// LCD messages to the booth's terminal and lamp messages to its lamp.
class BoothTerminal {
  public:
    virtual ~BoothTerminal() = default;
    // Only when the LCD terminals are on and the LCD line is active.
    virtual bool LcdActive() = 0;
    // `address`: the booth's panel.
    virtual void PostLcd(LcdMessage type, int address, int32_t value) = 0;
    // LcdMessage::kLampOn or kLampOff to the lamp cell.
    virtual void PostLamp(LcdMessage lamp, int cell) = 0;
};

// The advance dialog while it shows this booth.
class AdvanceDialogLink {
  public:
    virtual ~AdvanceDialogLink() = default;
    virtual void AppendDigit(char digit) = 0;
    virtual void Refresh(const BoothSnapshot& booth) = 0;
    virtual void Close() = 0;
};

struct BoothServices {
    ControllerLine& line;
    TariffLookup& tariffs;
    CallRecordStore& calls;
    BoothReceipts& receipts;
    BoothTerminal& terminal;
    AdvanceDialogLink& dialog;
    BoothOutbound& outbound = NoBoothOutbound::Instance();
    // Further services, by type, that the office's modules offer to the booths (a kind that
    // needs a service of its own looks it up here; engine thread). Null: none.
    const ServiceShelf* offered = nullptr;
};

}  // namespace miradel
