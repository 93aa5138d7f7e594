/*
 * Implements the automatic booth as AdvanceBooth plus a protocol line. Marks are collected on that
 * line, and the line is written to the app log in the work folder, but only while the app-log
 * option is on.
 */
#include "booths/avtomat/KabinaAvtomat.h"

#include "booths/BoothKindRegistry.h"

namespace miradel {

KabinaAvtomat::KabinaAvtomat(int panel, int16_t boothNumber, BoothEnvironment& env,
                             BoothServices& services)
    : AdvanceBooth(BoothKind::kAvtomat, panel, boothNumber, env, services),
      log_(KindTraits(BoothKind::kAvtomat).nameText, boothNumber) {}

std::unique_ptr<Kabina> KabinaAvtomat::Clone() const {
    // The copy constructor is private, so make_unique cannot reach it; a plain new inside the
    // class can.
    return std::unique_ptr<Kabina>(new KabinaAvtomat(*this));
}

void KabinaAvtomat::ProtocolMark(std::string_view mark) {
    if (Option(appcfg::kWriteAppLog)) {
        log_.Append(mark);
    }
}

void KabinaAvtomat::ProtocolFlush() {
    if (Option(appcfg::kWriteAppLog)) {
        log_.Flush(Env().workFolder / kAppLogName, Env().clock.Now());
    }
}

}  // namespace miradel
