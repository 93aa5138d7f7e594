#pragma once
// The universal booth: the automatic booth whose line also takes incoming calls. An ordered
// call put through to it is answered by lifting the handset, timed without charge, and its
// end reported to the desk as an order talk; then the booth goes on with its turn.

#include <memory>

#include "booths/advance/AnsweringBooth.h"

namespace miradel {

class KabinaUniver : public AnsweringBooth {
  public:
    KabinaUniver(int panel, int16_t boothNumber, BoothEnvironment& env, BoothServices& services);

    std::unique_ptr<Kabina> Clone() const override;

  protected:
    void ReportIncomingEnd(int32_t seconds) override;
    // The idle state shows on the next tick, like every other.
    void GoIdle() override;

  private:
    KabinaUniver(const KabinaUniver&) = default;  // Clone only
};

}  // namespace miradel
