#pragma once
// What a booth reaches outside itself. The main window owns all of it and outlives the booths.
// Later subsystems (controller link, tariffs, store, printing, LCD) add their interfaces here.

#include <filesystem>

#include "booths/BoothPictures.h"
#include "common/Clock.h"
#include "common/MoneyRecords.h"
#include "common/OperatorLogSink.h"
#include "common/Scheduler.h"
#include "state/AppConfig.h"
#include "state/KabinCfg.h"
#include "state/KassaDat.h"

namespace miradel {

struct BoothEnvironment {
    const Clock& clock;
    AppConfig& config;
    KabinImage& kabin;
    KassaImage& kassa;
    OperatorLogSink& operatorLog;
    BoothPictures& pictures;
    std::filesystem::path workFolder;  // app.log is written here
    // Where the booths report each movement of money (the office's money journal); none in
    // tests that do not look.
    MoneyMoveSink* moves = nullptr;
    // The engine the booths live on; debug builds stop when a booth is worked from elsewhere.
    const Scheduler* engine = nullptr;
};

}  // namespace miradel
