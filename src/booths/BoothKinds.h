#pragma once
// The kinds of booth a panel position can hold, as stored in kabin.cfg. What sets each kind
// apart is in its registration (BoothKindRegistry).

#include <cstdint>

namespace miradel {

enum BoothKind : int16_t {
    kKindNone = 0,     // `Kabina` itself: a position without a booth
    kKindAvtomat = 1,  // automatic booth with advance
    kKindZakaz = 2,    // order booth
    kKindVinos = 3,    // remote line
    kKindFax = 4,      // fax line
    kKindAround = 5,   // dial-around line
    kKindUniver = 6,   // universal booth
};

inline constexpr int kKindCount = 7;  // codes 0..6

bool IsKnownKind(int kind);  // 0..6

}  // namespace miradel
