#pragma once
// The codes of the booth model that the booths, the controller link and the office share: the
// number of booth positions, the kinds of booth, the events a booth handles and the states it
// shows. The numbers
// are the ones kabin.cfg, the money journal, the headless channel and the operator see, so
// each one is pinned below and never changes.

#include <cstdint>
#include <optional>

namespace miradel {

// Booth positions (panels), one line of the booth controller each: panel 0..15.
inline constexpr int kBoothCount = 16;

// The kinds of booth a panel position can hold, by the code kabin.cfg stores. What sets each
// kind apart is in its registration (booths/BoothKindRegistry).
enum class BoothKind : int16_t {
    kNone = 0,     // `Kabina` itself: a position without a booth
    kAvtomat = 1,  // automatic booth with advance
    kZakaz = 2,    // order booth
    kVinos = 3,    // remote line
    kFax = 4,      // fax line
    kAround = 5,   // dial-around line
    kUniver = 6,   // universal booth
};

inline constexpr int kKindCount = 7;  // codes 0..6

// What reaches a booth through HandleEvent. Every kind accepts every event and ignores those
// it has no use for.
enum class BoothEvent : uint32_t {
    kClose = 0,             // settled with "Расчитать" or "Невостребованно"
    kSwitchOn = 1,          // switched on or resumed; argument: advance in hundredths
    kHandsetUp = 2,         // controller "A", or "E" with state 1
    kDigit = 3,             // argument: 1..9, or 10 for the digit 0
    kPolarityReversal = 4,  // controller "D", or "E" with state 2
    kHandsetDown = 5,       // controller "B", or "E" with state 0; link stop
    kInductor = 6,          // controller "F"
    kSecondTick = 7,        // every second, to every booth in panel order
    kCloseWithReceipt = 8,  // settled with "Печать"
    kError = 9,             // link stop, after kHandsetDown
    kTenthTick = 10,        // every 100 ms, the dial-around booth only
};

// The display state of a booth: its button's caption and picture, and the state kabin.cfg
// keeps. Codes 5, 12 and 27..30 have a caption, but no kind stays in them.
enum class BoothState : int16_t {
    kAbsent = 0,  // a position without a booth
    kSwitchedOff = 1,
    kSwitchedOn = 2,  // holds an advance, waits for the client
    kHandsetUp = 3,
    kDialling = 4,
    kTalk = 6,              // talk being metered
    kBetweenCalls = 7,      // the dial-around booth waits for its next number
    kCallingOperator = 8,   // the client turned the inductor, or the line rings
    kBlocked = 9,           // error: line switched off, waits for the operator
    kAdvanceUsedUp = 10,    // line switched off
    kNumberComplete = 11,   // waits for the start of metering
    kCallLimit = 13,        // 30 calls held: the line is switched off
    kErrorReset = 14,       // error, reset by the booth after three seconds
    kIncomingEnded = 15,    // fax and universal booths
    kIncomingTalk = 16,     // fax and universal booths
    kAroundNextDigit = 17,  // 17..26: the dial-around booth's run
    kAroundDigitPause = 18,
    kAroundMessage = 19,
    kAroundCallEnded = 20,
    kAroundDialTone = 21,
    kAroundAskLine = 22,
    kAroundConnect = 23,
    kAroundPause = 24,
    kAroundDigitEcho = 25,
    kAroundAnswerWait = 26,
    kLineCleared = 31,  // the called party cleared during talk; reset after three seconds
    kIdle = 32,         // idle too long
};

inline constexpr int kStateCount = 33;  // codes 0..32

constexpr int16_t KindCode(BoothKind kind) {
    return static_cast<int16_t>(kind);
}

// A kind code read from a file; nothing for a code that is no kind.
constexpr std::optional<BoothKind> BoothKindFromCode(int code) {
    if (code < 0 || code >= kKindCount) {
        return std::nullopt;
    }
    return static_cast<BoothKind>(code);
}

constexpr uint32_t EventCode(BoothEvent event) {
    return static_cast<uint32_t>(event);
}

constexpr int16_t StateCode(BoothState state) {
    return static_cast<int16_t>(state);
}

// A state code read from a file; nothing for a code that is no booth state.
constexpr std::optional<BoothState> BoothStateFromCode(int code) {
    if (code < 0 || code >= kStateCount) {
        return std::nullopt;
    }
    return static_cast<BoothState>(code);
}

// The stored and shown numbers.
static_assert(KindCode(BoothKind::kNone) == 0 && KindCode(BoothKind::kAvtomat) == 1 &&
              KindCode(BoothKind::kZakaz) == 2 && KindCode(BoothKind::kVinos) == 3 &&
              KindCode(BoothKind::kFax) == 4 && KindCode(BoothKind::kAround) == 5 &&
              KindCode(BoothKind::kUniver) == 6);
static_assert(KindCode(BoothKind::kUniver) == kKindCount - 1);
static_assert(EventCode(BoothEvent::kClose) == 0 && EventCode(BoothEvent::kSwitchOn) == 1 &&
              EventCode(BoothEvent::kHandsetUp) == 2 && EventCode(BoothEvent::kDigit) == 3 &&
              EventCode(BoothEvent::kPolarityReversal) == 4 &&
              EventCode(BoothEvent::kHandsetDown) == 5 && EventCode(BoothEvent::kInductor) == 6 &&
              EventCode(BoothEvent::kSecondTick) == 7 &&
              EventCode(BoothEvent::kCloseWithReceipt) == 8 && EventCode(BoothEvent::kError) == 9 &&
              EventCode(BoothEvent::kTenthTick) == 10);
static_assert(StateCode(BoothState::kAbsent) == 0 && StateCode(BoothState::kSwitchedOff) == 1 &&
              StateCode(BoothState::kSwitchedOn) == 2 && StateCode(BoothState::kHandsetUp) == 3 &&
              StateCode(BoothState::kDialling) == 4 && StateCode(BoothState::kTalk) == 6 &&
              StateCode(BoothState::kBetweenCalls) == 7 &&
              StateCode(BoothState::kCallingOperator) == 8 &&
              StateCode(BoothState::kBlocked) == 9 && StateCode(BoothState::kAdvanceUsedUp) == 10 &&
              StateCode(BoothState::kNumberComplete) == 11 &&
              StateCode(BoothState::kCallLimit) == 13 && StateCode(BoothState::kErrorReset) == 14 &&
              StateCode(BoothState::kIncomingEnded) == 15 &&
              StateCode(BoothState::kIncomingTalk) == 16 &&
              StateCode(BoothState::kLineCleared) == 31 && StateCode(BoothState::kIdle) == 32);
static_assert(
    StateCode(BoothState::kAroundNextDigit) == 17 &&
    StateCode(BoothState::kAroundDigitPause) == 18 && StateCode(BoothState::kAroundMessage) == 19 &&
    StateCode(BoothState::kAroundCallEnded) == 20 && StateCode(BoothState::kAroundDialTone) == 21 &&
    StateCode(BoothState::kAroundAskLine) == 22 && StateCode(BoothState::kAroundConnect) == 23 &&
    StateCode(BoothState::kAroundPause) == 24 && StateCode(BoothState::kAroundDigitEcho) == 25 &&
    StateCode(BoothState::kAroundAnswerWait) == 26);
static_assert(StateCode(BoothState::kIdle) == kStateCount - 1);

}  // namespace miradel
