#pragma once
// The automatic booth: the advance booth as it is (AdvanceBooth), with the booth protocol log
// (app.log) of what happens on its line.

#include <memory>
#include <string>
#include <string_view>

#include "booths/BoothProtocolLine.h"
#include "booths/advance/AdvanceBooth.h"

namespace miradel {

class KabinaAvtomat : public AdvanceBooth {
  public:
    KabinaAvtomat(int panel, int16_t boothNumber, BoothEnvironment& env, BoothServices& services);

    std::unique_ptr<Kabina> Clone() const override;

    const std::string& ProtocolLine() const { return log_.Text(); }

  protected:
    // "U", "P", "I", "D" and the digits, while "Запись app.log" is on; the line is written out
    // when the handset goes down.
    void ProtocolMark(std::string_view mark) override;
    void ProtocolFlush() override;

  private:
    KabinaAvtomat(const KabinaAvtomat&) = default;  // Clone only

    BoothProtocolLine log_;
};

}  // namespace miradel
