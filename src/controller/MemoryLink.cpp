/*
 * Implements the in-memory cable: the two Port objects forward every SerialPort call, tagged with
 * their End, to the link's private methods, which share the two Side records and plugged_ under
 * one mutex. Write stamps each byte with an arrival time on the writer's lastArrivalMs chain and
 * queues it in the other side's incoming deque, and Read hands out only bytes whose arrival time
 * has passed. Notifiers are copied under the lock and called after it is released, so a notifier
 * can call back into the link without deadlocking on the non-recursive mutex. Unplug marks an open
 * PC end stale, and its reads and writes fail until it is closed and opened again.
 */
#include "controller/MemoryLink.h"

#include <algorithm>
#include <utility>

#include "controller/PortFault.h"

namespace miradel {

// One end of the cable as a SerialPort; every call goes to the link under its lock.
class MemoryLink::Port final : public SerialPort {
  public:
    Port(MemoryLink& link, End end) : link_(link), end_(end) {}

    bool Open(const SerialSettings& settings) override { return link_.Open(end_, settings); }
    void Close() override { link_.Close(end_); }
    bool IsOpen() const override { return link_.IsOpen(end_); }
    void SetRts(bool on) override { link_.SetRts(end_, on); }
    void SetDtr(bool on) override { link_.SetDtr(end_, on); }
    bool OutputEmpty() override { return link_.OutputEmpty(end_); }
    bool Write(std::span<const uint8_t> bytes) override { return link_.Write(end_, bytes); }
    std::size_t Read(std::span<uint8_t> buffer) override { return link_.Read(end_, buffer); }
    uint16_t TakeLineErrors() override { return link_.TakeLineErrors(end_); }
    void Purge() override { link_.Purge(end_); }
    std::string LastError() const override { return link_.LastError(end_); }
    bool SetReceiveNotifier(std::function<void(int64_t)> notify) override {
        link_.SetReceiveNotifier(end_, std::move(notify));
        return true;
    }

  private:
    MemoryLink& link_;
    End end_;
};

// A negative byte time is clamped to 0, so arrival times never run backwards along a writer's
// chain.
MemoryLink::MemoryLink(const Clock& clock, int64_t byteTimeMs)
    : clock_(clock),
      byteTimeMs_(std::max<int64_t>(byteTimeMs, 0)),
      pcPort_(std::make_unique<Port>(*this, End::kPc)),
      devicePort_(std::make_unique<Port>(*this, End::kDevice)) {}

MemoryLink::~MemoryLink() = default;

SerialPort& MemoryLink::PcEnd() {
    return *pcPort_;
}

SerialPort& MemoryLink::DeviceEnd() {
    return *devicePort_;
}

void MemoryLink::SetByteTimeMs(int64_t ms) {
    std::lock_guard lock(mutex_);
    byteTimeMs_ = std::max<int64_t>(ms, 0);
}

void MemoryLink::InjectLineErrors(End end, uint16_t faultBits) {
    {
        std::lock_guard lock(mutex_);
        SideOf(end).faults |= faultBits;
    }
    Notify(end, clock_.MonotonicMs());
}

void MemoryLink::Unplug() {
    {
        std::lock_guard lock(mutex_);
        plugged_ = false;
        // Only the PC end goes stale, and only when it was open. The device end keeps working, and
        // Write discards what it sends while unplugged.
        pc_.stale = pc_.open;
        for (Side* side : {&pc_, &device_}) {
            // Dropping both incoming queues loses the bytes on the way. Zeroing lastArrivalMs
            // makes OutputEmpty true at once on both ends.
            side->incoming.clear();
            side->lastArrivalMs = 0;
        }
    }
    // Wakes the PC end's owner, so its next Read meets the I/O fault without polling.
    Notify(End::kPc, clock_.MonotonicMs());
}

void MemoryLink::SetReceiveNotifier(End end, std::function<void(int64_t)> notify) {
    std::lock_guard lock(mutex_);
    SideOf(end).notify = std::move(notify);
}

void MemoryLink::Notify(End end, int64_t atMs) {
    // The notifier is copied under the lock and called after the lock is released, so it may call
    // Read or Write on this link.
    std::function<void(int64_t)> notify;
    {
        std::lock_guard lock(mutex_);
        notify = SideOf(end).notify;
    }
    if (notify) {
        notify(atMs);
    }
}

void MemoryLink::PlugIn() {
    std::lock_guard lock(mutex_);
    plugged_ = true;
}

bool MemoryLink::Plugged() const {
    std::lock_guard lock(mutex_);
    return plugged_;
}

std::optional<SerialSettings> MemoryLink::OpenedWith(End end) const {
    std::lock_guard lock(mutex_);
    const Side& side = SideOf(end);
    return side.open ? std::optional(side.settings) : std::nullopt;
}

int MemoryLink::OpenCount(End end) const {
    std::lock_guard lock(mutex_);
    return SideOf(end).openCount;
}

bool MemoryLink::Rts(End end) const {
    std::lock_guard lock(mutex_);
    return SideOf(end).rts;
}

bool MemoryLink::Dtr(End end) const {
    std::lock_guard lock(mutex_);
    return SideOf(end).dtr;
}

std::size_t MemoryLink::BytesUnread(End from) const {
    std::lock_guard lock(mutex_);
    return SideOf(from == End::kPc ? End::kDevice : End::kPc).incoming.size();
}

bool MemoryLink::FailsForMissingDevice(End end, const char* what) {
    Side& side = SideOf(end);
    // The device end never fails here; the PC end fails only after Unplug caught it open.
    if (end != End::kPc || !side.stale) {
        return false;
    }
    side.faults |= kPortFaultIo;
    side.lastError = std::string(what) + ": the device is gone";
    return true;
}

bool MemoryLink::Open(End end, const SerialSettings& settings) {
    std::lock_guard lock(mutex_);
    Side& side = SideOf(end);
    // Opening an already open end resets it too: faults and unread bytes are dropped, and
    // openCount still grows.
    if (end == End::kPc && !plugged_) {
        side.lastError = "cannot open the memory link: no device";
        return false;
    }
    side.open = true;
    side.stale = false;
    side.settings = settings;
    side.faults = 0;
    side.incoming.clear();
    side.lastError.clear();
    ++side.openCount;
    return true;
}

void MemoryLink::Close(End end) {
    std::lock_guard lock(mutex_);
    Side& side = SideOf(end);
    side.open = false;
    side.stale = false;
    side.incoming.clear();
}

bool MemoryLink::IsOpen(End end) const {
    std::lock_guard lock(mutex_);
    return SideOf(end).open;
}

void MemoryLink::SetRts(End end, bool on) {
    std::lock_guard lock(mutex_);
    SideOf(end).rts = on;
}

void MemoryLink::SetDtr(End end, bool on) {
    std::lock_guard lock(mutex_);
    SideOf(end).dtr = on;
}

bool MemoryLink::OutputEmpty(End end) {
    std::lock_guard lock(mutex_);
    const Side& side = SideOf(end);
    // With byte time 1, three bytes written at 10 give lastArrivalMs 13, so this is false at 12
    // and true from 13. A stale end always reports empty.
    return side.stale || clock_.MonotonicMs() >= side.lastArrivalMs;
}

bool MemoryLink::Write(End end, std::span<const uint8_t> bytes) {
    int64_t arrivalMs = 0;
    bool arriving = false;
    {
        std::lock_guard lock(mutex_);
        Side& side = SideOf(end);
        if (!side.open) {
            side.lastError = "write: the port is not open";
            return false;
        }
        if (FailsForMissingDevice(end, "write")) {
            return false;
        }
        // Only the device end gets here, since an open PC end was made stale by Unplug and cannot
        // be opened while unplugged.
        if (!plugged_) {
            return true;  // the unplugged device talks into nothing
        }
        Side& other = OtherOf(end);
        const int64_t now = clock_.MonotonicMs();
        for (uint8_t byte : bytes) {
            // A byte leaves when the previous one has arrived, or now if the line is idle. With
            // byte time 1, lastArrivalMs 15 and now 12, two bytes arrive at 16 and 17.
            side.lastArrivalMs = std::max(side.lastArrivalMs, now) + byteTimeMs_;
            if (other.incoming.size() >= kReceiveCapacity) {
                // A lost byte still takes its byte time and still triggers the notifier below.
                other.faults |= kPortFaultRxOver;
            } else {
                other.incoming.push_back({side.lastArrivalMs, byte});
            }
            arriving = true;
        }
        arrivalMs = side.lastArrivalMs;
    }
    if (arriving) {
        // The receiver is told when the last byte of this write will have arrived.
        Notify(end == End::kPc ? End::kDevice : End::kPc, arrivalMs);
    }
    return true;
}

std::size_t MemoryLink::Read(End end, std::span<uint8_t> buffer) {
    std::lock_guard lock(mutex_);
    Side& side = SideOf(end);
    if (!side.open || FailsForMissingDevice(end, "read")) {
        return 0;
    }
    const int64_t now = clock_.MonotonicMs();
    std::size_t count = 0;
    // Each deque has one writer whose arrival times only grow, so the first byte that has not
    // arrived yet ends the read.
    while (count < buffer.size() && !side.incoming.empty() &&
           side.incoming.front().arrivalMs <= now) {
        buffer[count++] = side.incoming.front().byte;
        side.incoming.pop_front();
    }
    return count;
}

uint16_t MemoryLink::TakeLineErrors(End end) {
    std::lock_guard lock(mutex_);
    // Each fault bit is reported once, then cleared.
    return std::exchange(SideOf(end).faults, 0);
}

void MemoryLink::Purge(End end) {
    std::lock_guard lock(mutex_);
    Side& side = SideOf(end);
    side.incoming.clear();
    // Bytes still waiting to leave this end are dropped; those on the wire arrive.
    const int64_t now = clock_.MonotonicMs();
    std::deque<InFlight>& outgoing = OtherOf(end).incoming;
    // Bytes due more than one byte time from now have not started leaving. With byte time 1, now
    // 20 and queued arrivals 21, 22, 23, only 21 is kept. Bytes already arrived but unread stay
    // too.
    while (!outgoing.empty() && outgoing.back().arrivalMs > now + byteTimeMs_) {
        outgoing.pop_back();
    }
    // When nothing is left, lastArrivalMs is capped at now plus one byte time, so OutputEmpty does
    // not wait for dropped bytes.
    side.lastArrivalMs = outgoing.empty() ? std::min(side.lastArrivalMs, now + byteTimeMs_)
                                          : outgoing.back().arrivalMs;
}

std::string MemoryLink::LastError(End end) const {
    std::lock_guard lock(mutex_);
    return SideOf(end).lastError;
}

}  // namespace miradel
