#pragma once
// An automatic booth with every service it uses recorded, on a virtual clock.

#include "booths/BoothRig.h"
#include "booths/avtomat/KabinaAvtomat.h"

namespace miradel::testing {

struct AvtomatRig : BoothRig {
    KabinaAvtomat booth{kPanel, 12, t.env, services};

    Kabina& Subject() override { return booth; }
};

}  // namespace miradel::testing
