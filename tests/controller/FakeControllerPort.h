/*
 * Stands in for the serial line to the controller, in virtual time. Everything the engine writes
 * is recorded raw, once per Write call, and cut back into frames by a FrameReceiver. Tests can
 * then look frames up by command code and by the clock time of each frame's last byte. When
 * autoAck is on, every completed frame except a confirmation is answered at once with the
 * acknowledgement frame. Tests can also inject bytes or line faults, and each injection fires the
 * engine's receive notifier with the current time.
 */
#pragma once
// A serial port with a scripted controller behind it, for exchange tests in virtual time:
// it cuts the PC's frames, acknowledges them when told to, and lets a test inject messages.

#include <deque>
#include <functional>
#include <vector>

#include "common/Clock.h"
#include "controller/FrameReceiver.h"
#include "controller/SerialPort.h"

namespace miradel::testing {

class FakeControllerPort final : public SerialPort {
  public:
    struct Sent {
        Frame frame;
        int64_t atMs;
    };

    // The clock is held by reference, so it must outlive the port; it stamps sent frames and
    // notifications.
    explicit FakeControllerPort(const Clock& clock) : clock_(clock) {}

    bool Open(const SerialSettings& settings) override {
        ++opens;
        // A failed open still counts in opens, and the port stays closed.
        if (openFails) {
            return false;
        }
        settings_ = settings;
        open_ = true;
        return true;
    }
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    void SetRts(bool on) override { rts = on; }
    void SetDtr(bool on) override { dtr = on; }
    bool OutputEmpty() override { return outputEmpty; }
    // Writing to a closed port records nothing and returns false.
    bool Write(std::span<const uint8_t> bytes) override {
        if (!open_) {
            return false;
        }
        writes.emplace_back(bytes.begin(), bytes.end());
        for (uint8_t b : bytes) {
            written.push_back(b);
            // Bytes are cut one at a time, so a frame written one byte per call still yields a
            // single Sent entry, stamped when its last byte goes out.
            const ReceiveOutcome o = cutter_.FeedByte(b);
            if (o.kind == ReceiveKind::kFrame) {
                sent.push_back({o.bytes, clock_.MonotonicMs()});
                // Byte 2 is the command code, and 20 is 0x14, the confirmation's code, which gets
                // no acknowledgement. The acknowledgement is injected from inside Write, so the
                // notifier runs before Write returns.
                if (autoAck && o.bytes.At(2) != 20) {
                    Inject({0x7E, 0x02, 0x40, 0x42});
                }
            }
        }
        return true;
    }
    std::size_t Read(std::span<uint8_t> buffer) override {
        std::size_t n = 0;
        // A closed port reads nothing, but queued bytes stay; Close does not clear them, so they
        // are read after a reopen.
        while (open_ && n < buffer.size() && !incoming_.empty()) {
            buffer[n++] = incoming_.front();
            incoming_.pop_front();
        }
        return n;
    }
    uint16_t TakeLineErrors() override {
        // Faults are reported once: reading them clears the accumulated bits.
        const uint16_t f = faults;
        faults = 0;
        return f;
    }
    void Purge() override {
        ++purges;
        // Only the incoming bytes are dropped; faults and the sent records stay.
        incoming_.clear();
    }
    std::string LastError() const override { return open_ ? "" : "closed"; }

    bool SetReceiveNotifier(std::function<void(int64_t)> notify) override {
        notify_ = std::move(notify);
        return true;
    }

    void Inject(std::initializer_list<uint8_t> bytes) {
        incoming_.insert(incoming_.end(), bytes);
        Notify();
    }
    void Inject(const Frame& frame) {
        incoming_.insert(incoming_.end(), frame.Bytes().begin(), frame.Bytes().end());
        Notify();
    }
    void InjectFaults(uint16_t bits) {
        faults |= bits;
        Notify();
    }

    // Frames of one command code sent so far.
    std::vector<Sent> SentWithCode(uint8_t code) const {
        std::vector<Sent> out;
        for (const Sent& s : sent) {
            if (s.frame.At(2) == code)
                out.push_back(s);
        }
        return out;
    }

    bool autoAck = true;
    bool openFails = false;
    bool outputEmpty = true;
    // Both start opposite to the states the first exchange test expects after StartExchange, so
    // that test shows the engine sets each of them.
    bool rts = true;
    bool dtr = false;
    int opens = 0;
    int purges = 0;
    uint16_t faults = 0;
    std::vector<uint8_t> written;
    std::vector<std::vector<uint8_t>> writes;  // the bytes of each Write call
    std::vector<Sent> sent;

  private:
    const Clock& clock_;
    SerialSettings settings_;
    bool open_ = false;
    FrameReceiver cutter_;  // the controller's side cuts our frames the same way
    std::deque<uint8_t> incoming_;
    std::function<void(int64_t)> notify_;

    void Notify() {
        if (notify_) {
            notify_(clock_.MonotonicMs());
        }
    }
};

}  // namespace miradel::testing
