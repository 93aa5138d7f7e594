/*
 * Assembles the DTMF detectors' 6-byte packets one byte at a time and checks their signed-sum
 * checksum. DeliverDtmf then turns a good packet into a digit or polarity-reversal event for its
 * booth. DtmfChecksum computes the byte a valid packet must carry.
 */
#include "peripherals/DtmfPackets.h"

#include "common/BoothCodes.h"

namespace miradel {

namespace {

// 0xFF becomes -1 and 0x80 becomes -128.
int16_t Signed(uint8_t byte) {
    return static_cast<int8_t>(byte);
}

}  // namespace

std::optional<uint8_t> DtmfChecksum(uint8_t b1, uint8_t b2, uint8_t position, uint8_t code) {
    const int sum = Signed(b1) + Signed(b2) + Signed(position) + Signed(code);
    // For example, 100 + 50 = 150 has no checksum, because byte 5 read as signed never exceeds
    // 127.
    if (sum < -128 || sum > 127) {
        return std::nullopt;
    }
    return static_cast<uint8_t>(static_cast<int8_t>(sum));
}

std::optional<DtmfPacket> DtmfReceiver::Feed(uint8_t byte) {
    // Bytes are only discarded while waiting for 0x7E; each stray byte counts as one drop.
    if (count_ == 0 && byte != kDtmfPacketStart) {
        error_ = true;
        ++dropped_;
        return std::nullopt;
    }
    bytes_[count_++] = byte;
    if (count_ < kDtmfPacketSize) {
        return std::nullopt;
    }
    // The count resets before the check, so the next byte starts a new packet either way. A
    // rejected packet's bytes are not searched for another 0x7E.
    count_ = 0;
    // For example, bytes 1..4 of 01 02 03 05 sum to 11, so byte 5 must be 0x0B.
    const auto sum = static_cast<int16_t>(Signed(bytes_[1]) + Signed(bytes_[2]) +
                                          Signed(bytes_[3]) + Signed(bytes_[4]));
    if (sum != Signed(bytes_[5])) {
        error_ = true;
        ++dropped_;
        return std::nullopt;
    }
    error_ = false;
    return DtmfPacket{Signed(bytes_[3]), Signed(bytes_[4])};
}

void DeliverDtmf(const DtmfPacket& packet, BoothEventSink& booths) {
    if (packet.position < 0 || packet.position >= kBoothCount) {
        return;
    }
    // Only code 15 and codes 1..10 raise an event; 11..14 and negative codes are ignored.
    if (packet.code == kDtmfReversalCode) {
        booths.RaiseBoothEvent(packet.position, BoothEvent::kPolarityReversal, 0);
    } else if (packet.code >= 1 && packet.code <= 10) {
        booths.RaiseBoothEvent(packet.position, BoothEvent::kDigit, packet.code);
    }
}

}  // namespace miradel
