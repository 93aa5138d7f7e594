#pragma once
// The stand-in for a booth of a known kind whose class this build does not have: it looks like
// a switched-off booth of its kind, ignores every event, takes no advance, and keeps the
// kabin.cfg record it was built from until a build that has the kind serves it.

#include <optional>

#include "booths/Kabina.h"

namespace miradel {

class KabinaInert final : public Kabina {
  public:
    KabinaInert(BoothKind kind, int panel, int16_t boothNumber, BoothEnvironment& env);

    std::unique_ptr<Kabina> Clone() const override {
        return std::unique_ptr<Kabina>(new KabinaInert(*this));
    }

    int16_t HandleEvent(BoothEvent event, int32_t argument) override;
    BoothSnapshot GetInfo() override;  // built = false
    void AddAdvance(int32_t amount) override;
    std::optional<BoothSlotRecord> KeptRecord() const override { return kept_; }

    // Start-up: the record held money; it stays as it is.
    void Keep(const BoothSlotRecord& record) { kept_ = record; }

  private:
    KabinaInert(const KabinaInert&) = default;  // Clone only

    std::optional<BoothSlotRecord> kept_;
};

}  // namespace miradel
