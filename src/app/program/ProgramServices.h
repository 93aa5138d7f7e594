#pragma once
// What only the program can give the office's modules, on one shelf the office copies onto its
// own before they load: the call summary's PDF pages (laid out by the windows' toolkit where
// the program has it) and the sound device of the dial-around message. The windowed and the
// headless office both take the shelf from here, so a new service is one line in the .cpp.
#include <memory>

#include "common/ServiceShelf.h"
#include "reports/SummaryPdf.h"
#include "sound/SoundPlayer.h"

namespace miradel::office {

class ProgramServices {
  public:
    ProgramServices();
    ProgramServices(const ProgramServices&) = delete;
    ProgramServices& operator=(const ProgramServices&) = delete;

    // Lives as long as this object: the office must be gone before it.
    const ServiceShelf* Shelf() const { return &shelf_; }

  private:
    SummaryPdfWriter summaryPdf_;
    std::unique_ptr<SoundPlayer> sound_;
    ServiceShelf shelf_;
};

}  // namespace miradel::office
