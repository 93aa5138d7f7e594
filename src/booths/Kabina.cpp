/*
 * Implements the base booth for an empty position and the helpers each kind shares. SetUpAsKind
 * fills and shows the panel from the kind's traits. PaintButton puts the state's caption and
 * picture on the button, either at once or, through the redraw mark, on the second tick. Each view
 * change bumps the view version. Slot writes and money-move notes must run on the engine thread.
 */
#include "booths/Kabina.h"

#include <string>

#include "booths/BoothKindRegistry.h"
#include "booths/BoothStates.h"
#include "common/EngineThread.h"

namespace miradel {

Kabina::Kabina(int panel, int16_t boothNumber, BoothEnvironment& env)
    : env_(env), panel_(static_cast<int16_t>(panel)), boothNumber_(boothNumber) {
    view_.button.visible = false;
    view_.nameLabel.visible = false;
    view_.moneyLabel.visible = false;
}

std::unique_ptr<Kabina> Kabina::Clone() const {
    return std::unique_ptr<Kabina>(new Kabina(*this));
}

int16_t Kabina::HandleEvent(BoothEvent, int32_t) {
    return 0;
}

// The base booth reports only its panel; every other field keeps its default, so the state stays
// kAbsent.
BoothSnapshot Kabina::GetInfo() {
    BoothSnapshot s;
    s.panel = panel_;
    return s;
}

void Kabina::AddAdvance(int32_t) {}

// The base version replays the switch-on event with the stored advance and does not use the
// history.
void Kabina::Resume(int32_t advance, const TurnHistory*) {
    HandleEvent(BoothEvent::kSwitchOn, advance);
}

void Kabina::NoteMove(MoneyMoveKind kind, int32_t ticket, int32_t amount) {
    AssertEngineThread(env_.engine, "Kabina::NoteMove");
    if (env_.moves != nullptr) {
        env_.moves->Note({kind, panel_, boothNumber_, ticket, amount, env_.clock.Now()});
    }
}

void Kabina::SetUpAsKind(BoothKind kind) {
    const BoothKindTraits& traits = KindTraits(kind);
    kind_ = kind;
    state_ = BoothState::kSwitchedOff;
    // The name text is used exactly as stored, blanks included, then the booth number: "  Заказ "
    // with booth 12 gives "  Заказ 12".
    view_.nameLabel.text = std::string(traits.nameText) + std::to_string(boothNumber_);
    view_.nameLabel.textColour = traits.nameColour;
    view_.nameLabel.background = traits.nameBackground;
    view_.button.text = std::string(StateCaption(state_));
    view_.button.picture = StatePicture(state_);
    view_.button.hint = std::string(traits.buttonHint);
    view_.moneyLabel.text = std::string(traits.firstMoneyText);
    view_.moneyLabel.background = Colour::MenuBackground;
    view_.button.visible = true;
    view_.nameLabel.visible = true;
    view_.moneyLabel.visible = true;
    Touch();
}

bool Kabina::PaintButton(bool recover) {
    const int picture = StatePicture(state_);
    // The button is hidden and re-captioned before the picture is checked, so a failed recovery
    // leaves it hidden with no picture.
    view_.button.visible = false;
    view_.button.text = std::string(StateCaption(state_));
    Touch();
    if (recover && !env_.pictures.Usable(picture)) {
        view_.button.picture = -1;
        env_.pictures.Reload(picture);
        env_.operatorLog.LogEvent(OperatorLogEvent::kBoothRepaintFailed);
        return false;
    }
    view_.button.picture = picture;
    view_.button.visible = true;
    return true;
}

BoothView Kabina::PanelView() const {
    // A pending redraw is applied only to the returned copy, leaving view_ and its version
    // untouched; an unusable picture returns the view as it stands.
    if (!redraw_) {
        return view_;
    }
    const int picture = StatePicture(state_);
    if (!env_.pictures.Usable(picture)) {
        return view_;
    }
    BoothView shown = view_;
    shown.button.text = std::string(StateCaption(state_));
    shown.button.picture = picture;
    shown.button.visible = true;
    return shown;
}

void Kabina::RedrawIfRequested() {
    if (!redraw_) {
        return;
    }
    if (PaintButton(true)) {
        // The mark is cleared only after a successful paint, so a failed paint is retried on the
        // next tick.
        redraw_ = false;
    }
}

void Kabina::DrawStateNow() {
    redraw_ = !PaintButton(true);
}

void Kabina::RepaintNow() {
    PaintButton(false);
}

void Kabina::SetMoneyText(const std::string& text) {
    // Touch only on a real change, so setting the same text again does not bump the view version.
    if (view_.moneyLabel.text != text) {
        view_.moneyLabel.text = text;
        Touch();
    }
}

void Kabina::SetMoneyHint(const std::string& hint) {
    if (view_.moneyLabel.hint != hint) {
        view_.moneyLabel.hint = hint;
        Touch();
    }
}

void Kabina::SetMoneyLook(Align align, Colour background) {
    if (view_.moneyLabel.align != align || view_.moneyLabel.background != background) {
        view_.moneyLabel.align = align;
        view_.moneyLabel.background = background;
        Touch();
    }
}

void Kabina::WriteSlotState(BoothState slotState) {
    AssertEngineThread(env_.engine, "Kabina::WriteSlotState");
    env_.kabin.Modify([&](KabinData& d) { d.Record(panel_).state = StateCode(slotState); });
}

void Kabina::WriteSlot(BoothState slotState, int32_t advance) {
    AssertEngineThread(env_.engine, "Kabina::WriteSlot");
    env_.kabin.Modify([&](KabinData& d) {
        d.Record(panel_).state = StateCode(slotState);
        d.Record(panel_).advance = advance;
    });
}

}  // namespace miradel
