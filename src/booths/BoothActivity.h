#pragma once
// Whether a booth holds up an office action ("Одна из кабин активна!"): a position without a
// booth and a switched-off booth never do; a switched-on one as its kind's traits say.

#include "booths/BoothSnapshot.h"

namespace miradel {

enum class OfficeAction {
    kExit,
    kCollection,   // a cash collection or a shift change
    kPurge,        // the purges of calls and orders
    kReconfigure,  // the booth's own settings ("Кабина N")
};

bool CountsAsActive(const BoothSnapshot& booth, OfficeAction action);

}  // namespace miradel
