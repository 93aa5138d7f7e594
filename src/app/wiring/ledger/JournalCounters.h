#pragma once
// The app.cfg counters that money movements move: they are kept with the money state.
#include "state/AppConfigFields.h"

namespace miradel {

inline constexpr appcfg::I32 kJournalCounters[] = {
    appcfg::kNextBoothReceipt, appcfg::kLastCollectedReceipt, appcfg::kNextIncomingFax,
    appcfg::kNextOrderReceipt};

}  // namespace miradel
