#pragma once
// How the booths meet the rest of the office: controller commands go to the exchange, prices
// come from the tariff engine, controller messages reach the booth at their panel position.
// All of it runs on the engine thread.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

// While an operator's movement is not durable yet, what the booths send out is held back:
// sent once the movement is kept, dropped when it is undone, so a booth is never switched on,
// topped up or settled on its line and terminal by a movement that did not happen.
template <class Item>
class HeldOutput {
  public:
    void Hold() { held_ = true; }
    bool Holding() const { return held_; }
    void Keep(Item item) { items_.push_back(std::move(item)); }
    // What was held, in order; nothing is held from now on.
    std::vector<Item> Release() {
        held_ = false;
        return std::exchange(items_, {});
    }

  private:
    bool held_ = false;
    std::vector<Item> items_;
};

class ExchangeLine final : public ControllerLine {
  public:
    explicit ExchangeLine(ControllerExchange& exchange) : exchange_(exchange) {}
    void Send(const ControllerCommand& command) override {
        if (held_.Holding()) {
            held_.Keep(command);
        } else {
            exchange_.Send(command);
        }
    }
    void Hold() { held_.Hold(); }
    void SendHeld() {
        for (const ControllerCommand& command : held_.Release()) {
            exchange_.Send(command);
        }
    }
    void DropHeld() { held_.Release(); }

  private:
    ControllerExchange& exchange_;
    HeldOutput<ControllerCommand> held_;
};

// The booths' texts and lamp commands on the LCD line. Without a line (none of the LCD
// options on) nothing is posted and the terminals count as inactive.
class LineTerminal final : public BoothTerminal {
  public:
    // Before any booth posts.
    void Attach(LcdTerminal* line) { line_ = line; }
    bool LcdActive() override { return line_ != nullptr && line_->Active(); }
    void PostLcd(LcdMessage type, int address, int32_t value) override {
        Post({address, type, value});
    }
    void PostLamp(LcdMessage lamp, int cell) override { Post({cell, lamp, 0}); }
    void Hold() { held_.Hold(); }
    void SendHeld() {
        for (const Message& message : held_.Release()) {
            Send(message);
        }
    }
    void DropHeld() { held_.Release(); }

  private:
    struct Message {
        int address;  // a terminal's address or a lamp's cell
        LcdMessage type;
        int32_t value;
    };
    void Post(const Message& message) {
        if (held_.Holding()) {
            held_.Keep(message);
        } else {
            Send(message);
        }
    }
    void Send(const Message& m) {
        if (line_ != nullptr) {
            line_->Post(static_cast<uint8_t>(m.address), m.type, m.value);
        }
    }

    LcdTerminal* line_ = nullptr;
    HeldOutput<Message> held_;
};

// What the booths report for the desk goes to the service that offers a DeskOutbound on the
// shelf; without one, to the engineer's notes.
class NotedOutbound final : public BoothOutbound {
  public:
    explicit NotedOutbound(std::function<void(const std::string&)> note,
                           const ServiceShelf* shelf = nullptr)
        : note_(std::move(note)), shelf_(shelf) {}
    void Report(const IncomingFaxEnded& fax) override;
    void Report(const OrderTalkEnded& talk) override;
    void Report(const DialAroundNotice& notice) override;

  private:
    void Note(const std::string& text);
    DeskOutbound* Desk() const { return shelf_ ? shelf_->Find<DeskOutbound>() : nullptr; }

    std::function<void(const std::string&)> note_;
    const ServiceShelf* shelf_;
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
