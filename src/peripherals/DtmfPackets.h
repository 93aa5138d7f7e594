#pragma once
// The digit packets the DTMF detectors send on the LCD line: "~" (0x7E), two bytes the
// detector fills as it likes, the booth position, the digit code and a checksum. The checksum
// is the sum of bytes 1 to 4, each a signed byte, in 16 bits, against byte 5 as a signed byte
// (not reduced modulo 256: bytes summing above 127 never pass).
//
// The receiver drops a byte that does not start a packet, and a packet whose checksum does
// not hold; a "~" inside a packet is just one of its bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "controller/BoothEventSink.h"

namespace miradel {

inline constexpr uint8_t kDtmfPacketStart = 0x7E;
inline constexpr std::size_t kDtmfPacketSize = 6;
// Digit codes: 1..9 the digits, 10 the digit 0, 15 the polarity reversal, 11..14 nothing.
inline constexpr int kDtmfReversalCode = 15;

struct DtmfPacket {
    int position = 0;  // signed
    int code = 0;      // signed
};

// The checksum a packet with these bytes 1..4 must carry (bytes summing outside -128..127 have
// none).
std::optional<uint8_t> DtmfChecksum(uint8_t b1, uint8_t b2, uint8_t position, uint8_t code);

class DtmfReceiver {
  public:
    // A good packet when this byte completes one.
    std::optional<DtmfPacket> Feed(uint8_t byte);
    // Set by a dropped byte or packet, cleared by a good packet.
    bool Error() const { return error_; }
    // Packets and stray bytes dropped so far.
    uint64_t Dropped() const { return dropped_; }
    void Reset() { count_ = 0; }

  private:
    std::array<uint8_t, kDtmfPacketSize> bytes_{};
    std::size_t count_ = 0;
    bool error_ = false;
    uint64_t dropped_ = 0;
};

// Hands a good packet to its booth: codes 1..10 are digits, 15 is the polarity reversal, and
// the rest (11..14, and codes no detector sends) are nothing; a position outside 0..15 is
// nobody.
void DeliverDtmf(const DtmfPacket& packet, BoothEventSink& booths);

}  // namespace miradel
