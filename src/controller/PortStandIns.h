#pragma once
// Two ports that stand in for a serial device: one that is not there, and one lent by its
// owner (the office's end of an in-memory cable whose other end a simulator holds).
#include <string>
#include <utility>

#include "controller/SerialPort.h"

namespace miradel {

// A port that cannot be opened: the configured device does not exist.
class AbsentPort final : public SerialPort {
  public:
    explicit AbsentPort(std::string why) : why_(std::move(why)) {}
    bool Open(const SerialSettings&) override { return false; }
    void Close() override {}
    bool IsOpen() const override { return false; }
    void SetRts(bool) override {}
    void SetDtr(bool) override {}
    bool OutputEmpty() override { return true; }
    bool Write(std::span<const uint8_t>) override { return false; }
    std::size_t Read(std::span<uint8_t>) override { return 0; }
    uint16_t TakeLineErrors() override { return 0; }
    void Purge() override {}
    std::string LastError() const override { return why_; }

  private:
    std::string why_;
};

// Forwards everything to a port its owner keeps (and outlives this one). A test may derive
// from it to watch what goes through.
class LentPort : public SerialPort {
  public:
    explicit LentPort(SerialPort& port) : port_(port) {}
    bool Open(const SerialSettings& s) override { return port_.Open(s); }
    void Close() override { port_.Close(); }
    bool IsOpen() const override { return port_.IsOpen(); }
    void SetRts(bool on) override { port_.SetRts(on); }
    void SetDtr(bool on) override { port_.SetDtr(on); }
    bool OutputEmpty() override { return port_.OutputEmpty(); }
    bool Write(std::span<const uint8_t> b) override { return port_.Write(b); }
    std::size_t Read(std::span<uint8_t> b) override { return port_.Read(b); }
    uint16_t TakeLineErrors() override { return port_.TakeLineErrors(); }
    void Purge() override { port_.Purge(); }
    std::string LastError() const override { return port_.LastError(); }
    bool SetReceiveNotifier(std::function<void(int64_t)> notify) override {
        return port_.SetReceiveNotifier(std::move(notify));
    }
    int ReceiveDescriptor() const override { return port_.ReceiveDescriptor(); }

  private:
    SerialPort& port_;
};

}  // namespace miradel
