#pragma once
// The booth of one panel position. The base class itself stands on a position without a
// booth (kind 0): it never reacts and its panel stays hidden. Each kind derives from it and
// overrides the three operations.
//
// Booth operations are serialized by the caller: every booth lives on the engine thread, and
// the window thread reaches it only through commands run there.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "booths/BoothEnvironment.h"
#include "booths/BoothSnapshot.h"
#include "booths/DisplayElement.h"
#include "common/BoothCodes.h"

namespace miradel {

// What a switched-on booth held before the office stopped, beyond the advance left.
struct TurnHistory {
    int32_t receiptNumber = 0;
    int32_t advanceTaken = 0;  // the advance and its top-ups
    std::vector<InfoKabin> calls;
    int32_t firstAdvance = 0;  // the advance of the switch-on, without the top-ups
};

class Kabina {
  public:
    Kabina(int panel, int16_t boothNumber, BoothEnvironment& env);
    virtual ~Kabina() = default;
    Kabina& operator=(const Kabina&) = delete;

    // The booth as it is now, to be put back in its place when what the operator did to it
    // cannot be kept (a movement neither the database nor money.pending took).
    virtual std::unique_ptr<Kabina> Clone() const;

    virtual int16_t HandleEvent(BoothEvent event, int32_t argument);
    virtual BoothSnapshot GetInfo();
    virtual void AddAdvance(int32_t amount);

    // Start-up: the booth resumes with the advance its kabin.cfg record held. This is the
    // switch-on event, but the money was taken before the office stopped: no new advance is
    // booked as taken, and no second advance receipt is printed for it. With the turn's
    // history (the money journal and the call table keep it) the booth goes on with the
    // turn's receipt number, what was paid in and the calls made; without it, the turn starts
    // afresh with the advance.
    virtual void Resume(int32_t advance, const TurnHistory* history = nullptr);
    // The talk under way, for the money journal; nothing when the booth is not metering.
    virtual std::optional<RunningCall> RunningCallNow() const { return std::nullopt; }
    // Before a settlement reads the booth: a talk under way is billed first.
    virtual void EndTalkForSettlement() {}
    // A kind not in this build keeps the kabin.cfg record it was built from, advance and all,
    // untouched until a build that has the kind serves it; nothing for every other booth.
    virtual std::optional<BoothSlotRecord> KeptRecord() const { return std::nullopt; }
    // The LCD line has come up (after its opening or a reset of the terminals' unit), which
    // greeted every terminal with "Телефон выключен": a booth whose terminal should show
    // something else posts it again.
    virtual void ShowOnTerminal() {}
    // Whether the booth holds its lamp lit; nothing for a kind without a lamp.
    virtual std::optional<bool> LampLit() const { return std::nullopt; }
    // The part of the advance left that the till holds for the booth (counter 0), by its
    // kind's till booking.
    virtual int32_t TillHeld() const { return 0; }

    BoothKind Kind() const { return kind_; }
    BoothState State() const { return state_; }
    int Panel() const { return panel_; }
    int16_t BoothNumber() const { return boothNumber_; }

    // Set by the main window while the advance dialog shows this booth.
    bool DialogOpen() const { return dialogOpen_; }
    void SetDialogOpen(bool open) { dialogOpen_ = open; }

    const BoothView& View() const { return view_; }
    // What the panel shows now: the view, with a redraw that waits for the next second tick
    // already applied (the state's caption and picture), so that a state change shows at once.
    // A picture that cannot be used is left to the tick's recovery.
    BoothView PanelView() const;
    // Grows with every change of the view, so a publisher can tell what to send.
    uint64_t ViewVersion() const { return viewVersion_; }
    bool RedrawPending() const { return redraw_; }

  protected:
    Kabina(const Kabina&) = default;  // Clone only

    // The part every kind's constructor shares: kind, switched off, the name label, the button
    // of the switched-off state, the starting money text, and the three elements shown.
    void SetUpAsKind(BoothKind kind);

    void SetState(BoothState state) { state_ = state; }

    // Kinds that redraw on the next tick: mark the button for redraw after a state change ...
    void RequestRedraw() { redraw_ = true; }
    // ... and on the second tick, when marked: hide, caption and picture of the state, show.
    // When the picture cannot be put on the button, the button stays hidden without a picture,
    // the mark stays for the next tick, the picture is loaded anew and operator event 35 is
    // logged.
    void RedrawIfRequested();
    // The same at once, with the same recovery (the automatic booth's idle state).
    void DrawStateNow();
    // Kinds that repaint at once on every change, without the recovery.
    void RepaintNow();

    void SetMoneyText(const std::string& text);
    void SetMoneyLook(Align align, Colour background);
    // The money label's hint: why the booth refused what the client did, empty otherwise.
    void SetMoneyHint(const std::string& hint);

    // The booth's own kabin.cfg record: its state and the advance it holds.
    void WriteSlotState(BoothState slotState);
    void WriteSlot(BoothState slotState, int32_t advance);

    // Tells the money journal of a movement of this booth's money.
    void NoteMove(MoneyMoveKind kind, int32_t ticket, int32_t amount);

    BoothEnvironment& Env() { return env_; }
    const BoothEnvironment& Env() const { return env_; }

  private:
    bool PaintButton(bool recover);
    void Touch() { ++viewVersion_; }

    BoothEnvironment& env_;
    BoothKind kind_ = BoothKind::kNone;
    BoothState state_ = BoothState::kAbsent;
    int16_t panel_;
    int16_t boothNumber_;
    bool dialogOpen_ = false;
    bool redraw_ = false;
    BoothView view_;
    uint64_t viewVersion_ = 0;
};

}  // namespace miradel
