#pragma once
// The booths as the holiday calendar sees them: only their display states.

#include "common/BoothCodes.h"

namespace miradel {

class BoothStateSource {
  public:
    static constexpr int kBooths = kBoothCount;

    virtual ~BoothStateSource() = default;

    // Display state of the booth on panel 0..15.
    virtual BoothState StateOf(int panel) const = 0;
};

}  // namespace miradel
