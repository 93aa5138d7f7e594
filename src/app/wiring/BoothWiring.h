#pragma once
// How the booths meet the rest of the office: controller commands go to the exchange, prices
// come from the tariff engine, controller messages reach the booth at their panel position.
// All of it runs on the engine thread.

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "booths/BoothServices.h"
#include "booths/Kabina.h"
#include "controller/BoothEventSink.h"
#include "controller/ControllerExchange.h"
#include "peripherals/LcdTerminal.h"
#include "state/KabinCfg.h"
#include "tariff/BoothStateSource.h"
#include "tariff/Trftor.h"

namespace miradel {

using BoothArray = std::array<std::unique_ptr<Kabina>, kBoothCount>;

class ExchangeLine final : public ControllerLine {
  public:
    explicit ExchangeLine(ControllerExchange& exchange) : exchange_(exchange) {}
    void Send(const ControllerCommand& command) override { exchange_.Send(command); }

  private:
    ControllerExchange& exchange_;
};

// The booths' texts and lamp commands on the LCD line. Without a line (none of the LCD
// options on) nothing is posted and the terminals count as inactive.
class LineTerminal final : public BoothTerminal {
  public:
    // Before any booth posts.
    void Attach(LcdTerminal* line) { line_ = line; }
    bool LcdActive() override { return line_ != nullptr && line_->Active(); }
    void PostLcd(LcdMessage type, int address, int32_t value) override {
        if (line_ != nullptr) {
            line_->Post(static_cast<uint8_t>(address), type, value);
        }
    }
    void PostLamp(LcdMessage lamp, int cell) override {
        if (line_ != nullptr) {
            line_->Post(static_cast<uint8_t>(cell), lamp, 0);
        }
    }

  private:
    LcdTerminal* line_ = nullptr;
};

// What the booths report for the desk goes to the engineer's notes until the services that act
// on it (incoming fax billing, order settlement, the remote station) take it over.
class NotedOutbound final : public BoothOutbound {
  public:
    explicit NotedOutbound(std::function<void(const std::string&)> note) : note_(std::move(note)) {}
    void Report(const IncomingFaxEnded& fax) override;
    void Report(const OrderTalkEnded& talk) override;
    void Report(const DialAroundNotice& notice) override;

  private:
    void Note(const std::string& text);

    std::function<void(const std::string&)> note_;
};

class TrftorTariffs final : public TariffLookup {
  public:
    explicit TrftorTariffs(const TRFTOR& engine) : engine_(engine) {}
    std::optional<PrefixMatch> FindPrefix(std::string_view digits) override;
    int32_t TariffNow(std::string_view digits) override { return engine_.TariffNow(digits); }

  private:
    const TRFTOR& engine_;
};

// Delivers booth events to the booth of the panel; a missing booth ignores them.
class BoothRouter final : public BoothEventSink {
  public:
    explicit BoothRouter(BoothArray& booths) : booths_(booths) {}
    void RaiseBoothEvent(int panel, BoothEvent event, int32_t argument) override;

  private:
    BoothArray& booths_;
};

class BoothStates final : public BoothStateSource {
  public:
    explicit BoothStates(const BoothArray& booths) : booths_(booths) {}
    BoothState StateOf(int panel) const override;

  private:
    const BoothArray& booths_;
};

}  // namespace miradel
