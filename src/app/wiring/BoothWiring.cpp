/*
 * Adapters joining the booths to the desk service, the tariff engine and the panel positions; each
 * method forwards to the object it wraps and falls back quietly when that object is missing.
 */
#include "app/wiring/BoothWiring.h"

namespace miradel {

// Without a note callback the text is dropped.
void NotedOutbound::Note(const std::string& text) {
    if (note_) {
        note_(text);
    }
}

void NotedOutbound::Report(const IncomingFaxEnded& fax) {
    // A desk service found on the shelf takes the report and the note is skipped; the note is only
    // the fallback.
    if (DeskOutbound* desk = Desk()) {
        desk->Report(fax);
        return;
    }
    Note("Кабина " + std::to_string(fax.boothNumber) + ": входящий факс окончен, " +
         std::to_string(fax.seconds) + " с");
}

void NotedOutbound::Report(const OrderTalkEnded& talk) {
    if (DeskOutbound* desk = Desk()) {
        desk->Report(talk);
        return;
    }
    Note("Завершен заказной переговор в кабине - " + std::to_string(talk.boothNumber));
}

void NotedOutbound::Report(const DialAroundNotice& notice) {
    if (DeskOutbound* desk = Desk()) {
        desk->Report(notice);
        return;
    }
    Note("Обзвон: " + notice.text);
}

std::optional<PrefixMatch> TrftorTariffs::FindPrefix(std::string_view digits) {
    const Prefx* entry = engine_.FindPrefix(digits);
    if (!entry) {
        return std::nullopt;
    }
    return PrefixMatch{entry->zoneFile, entry->numberLength, entry->analysisLength};
}

void BoothRouter::RaiseBoothEvent(int panel, BoothEvent event, int32_t argument) {
    // Positions outside 0..kBoothCount-1, or holding no booth, ignore the event.
    if (panel >= 0 && panel < kBoothCount && booths_[panel]) {
        booths_[panel]->HandleEvent(event, argument);
    }
}

BoothState BoothStates::StateOf(int panel) const {
    // Out-of-range or empty positions report kAbsent, as if no booth stood there.
    if (panel < 0 || panel >= kBoothCount || !booths_[panel]) {
        return BoothState::kAbsent;
    }
    return booths_[panel]->State();
}

}  // namespace miradel
