#include "app/wiring/BoothBuilder.h"

#include <cstdint>
#include <limits>

#include "app/wiring/KabinCheck.h"
#include "booths/BoothKindRegistry.h"
#include "booths/KabinaInert.h"

namespace miradel {

BuiltBooths BuildBooths(bool kabinOpened, const BoothFactory& factory, BoothEnvironment& env,
                        const TurnHistoryLookup& history) {
    BuiltBooths built;
    if (!kabinOpened) {
        for (int i = 0; i < kBoothCount; ++i) {
            built.booths[i] =
                factory.Create(BoothKind::kAvtomat, i, static_cast<int16_t>(i + 1), env);
        }
        KabinData fresh;
        for (int i = 0; i < kBoothCount; ++i) {
            fresh.Record(i) = SlotRecordOf(built.booths[i]->GetInfo());
        }
        env.kabin.Load(fresh);
        return built;
    }

    const KabinData records = env.kabin.Copy();
    for (int i = 0; i < kBoothCount; ++i) {
        const BoothSlotRecord& r = records.Record(i);
        const BoothKind kind = BoothKindFromCode(r.kind).value_or(BoothKind::kNone);
        built.booths[i] = factory.Create(kind, i, r.boothNumber, env);

        const bool resumes = RestoresAdvance(r);
        // Start-up refuses such records before this (CheckKabinRecords); an unchecked image
        // still never restores negative money or overflows the total.
        const bool fits = r.advance >= 0 && int64_t{built.restoredTotal} + r.advance <=
                                                std::numeric_limits<int32_t>::max();
        if (!resumes || !fits) {
            continue;
        }
        if (!factory.Builds(kind)) {
            // A kind this build does not serve: its line stays off and its money stays where it
            // is, in kabin.cfg and once in the till's count of what the booths hold.
            if (auto* inert = dynamic_cast<KabinaInert*>(built.booths[i].get())) {
                inert->Keep(r);
            }
            built.restoredTotal += r.advance;
            continue;
        }
        if (KindTraits(kind).till == TillBooking::kWholeTurn) {  // the resume books it again
            env.kassa.Modify([&](KassaData& k) {
                k.Add(kKassaBoothAdvances, -r.advance);
                k.Add(kKassaTotal, -r.advance);
            });
        }
        const std::optional<TurnHistory> turn = history ? history(i, r) : std::nullopt;
        built.booths[i]->Resume(r.advance, turn ? &*turn : nullptr);
        built.restored[i] = true;
        // What the till holds for it: the whole advance, the top-ups not spent, or nothing.
        built.restoredTotal += built.booths[i]->TillHeld();
    }
    return built;
}

BoothSlotRecord SlotRecordOf(const BoothSnapshot& s) {
    BoothSlotRecord r;
    if (s.kind == BoothKind::kNone) {
        return r;
    }
    r.state = StateCode(s.state);
    r.boothNumber = s.boothNumber;
    r.kind = KindCode(s.kind);
    r.advance = s.advanceLeft;
    return r;
}

void RebuildKabinImage(const std::array<std::unique_ptr<Kabina>, kBoothCount>& booths,
                       KabinImage& kabin) {
    KabinData data;
    for (int i = 0; i < kBoothCount; ++i) {
        if (booths[i]) {
            data.Record(i) = booths[i]->KeptRecord().value_or(SlotRecordOf(booths[i]->GetInfo()));
        }
    }
    kabin.Modify([&](KabinData& d) { d = data; });
}

}  // namespace miradel
