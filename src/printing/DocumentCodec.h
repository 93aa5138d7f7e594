#pragma once
// A fiscal document (its run of print records) as bytes, for the print-job journal: what is
// queued is kept across a crash and offered again at the next start.

#include <cstdint>
#include <optional>
#include <vector>

#include "printing/DataCheck.h"

namespace miradel {

std::vector<uint8_t> EncodeDocument(const CheckQueue& document);
// Nothing when the bytes are not a whole document.
std::optional<CheckQueue> DecodeDocument(const std::vector<uint8_t>& bytes);

}  // namespace miradel
