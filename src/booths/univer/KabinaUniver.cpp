/*
 * Implements the universal booth as an AnsweringBooth. Its rules are the defaults apart from 23
 * kept digits, a single price lookup and no start-wait reset on digits. The end of an incoming
 * talk is reported to the outbound service as an order talk.
 */
#include "booths/univer/KabinaUniver.h"

namespace miradel {

namespace {

AdvanceBoothRules UniverRules() {
    AdvanceBoothRules rules;
    rules.number.keptDigits = 23;
    rules.number.priceOnce = true;
    rules.digitsResetStartWait = false;
    return rules;
}

}  // namespace

KabinaUniver::KabinaUniver(int panel, int16_t boothNumber, BoothEnvironment& env,
                           BoothServices& services)
    : AnsweringBooth(BoothKind::kUniver, panel, boothNumber, env, services, UniverRules()) {}

std::unique_ptr<Kabina> KabinaUniver::Clone() const {
    return std::unique_ptr<Kabina>(new KabinaUniver(*this));
}

void KabinaUniver::ReportIncomingEnd(int32_t seconds) {
    services_.outbound.Report(OrderTalkEnded{Panel(), BoothNumber(), seconds});
}

void KabinaUniver::GoIdle() {
    SetState(BoothState::kIdle);
    ShowState();
    // Puts the money label back to centred, on the background colour the view already has.
    SetMoneyLook(Align::Centre, View().moneyLabel.background);
}

}  // namespace miradel
