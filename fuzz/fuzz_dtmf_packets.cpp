// The digit packets of the DTMF detectors as the LCD line's receiver cuts them out of any run of
// bytes, and as they are handed to the booths: only digits and the reversal, only to booths 1..16.

#include <cstdlib>

#include "FuzzSupport.h"
#include "common/BoothCodes.h"
#include "peripherals/DtmfPackets.h"

namespace {

class CheckedBooths final : public miradel::BoothEventSink {
  public:
    void RaiseBoothEvent(int panel, miradel::BoothEvent event, int32_t argument) override {
        const bool digit = event == miradel::BoothEvent::kDigit && argument >= 1 && argument <= 10;
        if (panel < 0 || panel >= miradel::kBoothCount ||
            !(digit || event == miradel::BoothEvent::kPolarityReversal)) {
            std::abort();  // nothing else may reach a booth from this line
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace miradel;
    DtmfReceiver receiver;
    CheckedBooths booths;
    for (std::size_t i = 0; i < size; ++i) {
        if (const auto packet = receiver.Feed(data[i])) {
            DeliverDtmf(*packet, booths);
        }
    }
    return 0;
}
