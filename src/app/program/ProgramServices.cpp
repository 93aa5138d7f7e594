/*
 * Shelves only what this build produced: the PDF writer when it has a write function (GUI builds
 * only), and sound when a player exists.
 */
#include "ProgramServices.h"

#include "sound/ProgramSound.h"
#ifdef MIRADEL_WITH_GUI
#include "reports/ui/ReportPreview.h"
#endif

namespace miradel::office {

ProgramServices::ProgramServices() : sound_(ProgramSoundPlayer()) {
#ifdef MIRADEL_WITH_GUI
    summaryPdf_ = ProgramPdfWriter();
#endif
    if (summaryPdf_.write) {
        shelf_.Offer(summaryPdf_);
    }
    if (sound_) {
        shelf_.Offer<SoundPlayer>(*sound_);
    }
}

}  // namespace miradel::office
