#pragma once
// What sets a kind of booth apart outside its own state machine: how its panel looks before
// the first event, what a click on it does, the money rules the office applies to it, and
// which office actions it holds up while switched on. The office reads these instead of
// asking for the kind.

#include <string_view>

#include "booths/DisplayElement.h"
#include "common/BoothCodes.h"

namespace miradel {

// What a click on the booth's panel does.
enum class BoothClickAction {
    kNothing,        // a position without a booth
    kAdvanceDialog,  // the advance dialog: switch on with an advance, top up, settle
    kOrderEvent,     // the order booth: its switch-on event
    kAroundInfo,     // the dial-around booth: its information window
    kNotAvailable,   // a kind this build does not serve yet: a note, nothing else
};

// The layout of the advance receipt a kind prints.
enum class AdvanceReceiptFamily {
    kNone,          // the kind takes no advance
    kAutomatic,     // with the office's title line and the receipt number after the date
    kFaxUniversal,  // the shorter one of the fax, universal and remote-line booths
};

// Which of a kind's money moves the till books.
enum class TillBooking {
    kNone,       // the till never sees the kind's money
    kWholeTurn,  // the advance and its top-ups in, the calls to the call income, the rest back
    // Only what is added at the desk after the switch-on (the first advance is paid where the
    // line is); what is spent of that part goes to the call income, what is left of it back.
    kTopUpsOnly,
};

// The layout of the settlement receipt a kind prints.
enum class SettlementReceiptFamily {
    kFull,   // the calls, the advance taken, spent and left
    kShort,  // the calls and the advance taken (the remote line)
};

struct BoothKindTraits {
    BoothKind kind = BoothKind::kNone;

    // The panel before the booth's first event.
    std::string_view nameText{};  // exact, with its blanks; the booth number follows it
    Colour nameColour = Colour::Default;
    Colour nameBackground = Colour::Default;
    std::string_view buttonHint{};
    std::string_view firstMoneyText{};
    std::string_view settingsName{};  // in the kind list of the booth settings window

    BoothClickAction click = BoothClickAction::kNothing;

    // An advance, a receipt number and call records; kabin.cfg keeps the advance and the booth
    // resumes with it at start-up.
    bool holdsAdvance = false;
    // Its whole turn is booked in till counters 0, 3 and 7 (so a resume at start-up takes the
    // advance off them first), or only the top-ups (the remote line), or nothing.
    TillBooking till = TillBooking::kNone;
    AdvanceReceiptFamily advanceReceipt = AdvanceReceiptFamily::kNone;
    SettlementReceiptFamily settlementReceipt = SettlementReceiptFamily::kFull;
    // Its receipts go to the plain receipt printer whatever "Чеки и отчеты на" says.
    bool plainPrinterOnly = false;

    // Which office actions a switched-on booth holds up ("Одна из кабин активна!").
    bool idleAtExitWhileWaiting = false;  // switched on and waiting, it lets the office close
    bool activeForCollection = true;      // also holds up the shift change
    bool activeForPurges = true;
};

}  // namespace miradel
