/*
 * Converts kabin.cfg between its flat little-endian bytes and one 12-byte record per booth
 * position, field by field at fixed offsets.
 */
#include "state/KabinCfg.h"

#include <algorithm>

#include "common/LittleEndian.h"

namespace miradel {

BoothSlotRecord BoothSlotRecord::Decode(const uint8_t* bytes) {
    BoothSlotRecord r;
    r.state = ReadI16(bytes);
    r.boothNumber = ReadI16(bytes + 2);
    r.kind = ReadI16(bytes + 4);
    // Decode skips bytes 6..7, so whatever they held is lost and Encode rewrites them as zero.
    r.advance = ReadI32(bytes + 8);
    return r;
}

void BoothSlotRecord::Encode(uint8_t* bytes) const {
    WriteI16(bytes, state);
    WriteI16(bytes + 2, boothNumber);
    WriteI16(bytes + 4, kind);
    bytes[6] = 0;
    bytes[7] = 0;
    WriteI32(bytes + 8, advance);
}

KabinData KabinData::FromBytes(const Bytes& bytes) {
    KabinData d;
    for (int i = 0; i < kBoothCount; ++i) {
        // Record i starts at byte i × 12; for example, panel 3 occupies bytes 36..47.
        d.records_[i] = BoothSlotRecord::Decode(&bytes[i * BoothSlotRecord::kSize]);
    }
    return d;
}

KabinData::Bytes KabinData::ToBytes() const {
    Bytes bytes{};
    for (int i = 0; i < kBoothCount; ++i) {
        records_[i].Encode(&bytes[i * BoothSlotRecord::kSize]);
    }
    return bytes;
}

}  // namespace miradel
