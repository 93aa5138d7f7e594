#pragma once
// A whole office day in virtual time: the real office on a working folder (the demonstration
// office's files, a real store, receipts in a spool folder), the booth controller simulator on
// the in-memory cable, a seeded population of clients at the booths, the operator at the desk
// (advances, top-ups, settlements, a cash collection) and faults on the line. At the end the
// office closes in order and the money checks run over its folder.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "FiscalChecks.h"

namespace miradel::sim {

struct DayOptions {
    int booths = 16;
    double hours = 14;  // opening hours, from 08:00; the last clients are served after them
    uint64_t seed = 1;
    double clientsPerBoothHour = 9;  // arrivals, busiest at midday
    double lineFaultsPerHour = 2;    // the controller stops acknowledging for a few seconds
    double garbagePerHour = 2;       // bursts of bytes that form no frame
    double collectionsPerDay = 1;    // "Инкассация" leaving nothing in the till
    std::filesystem::path folder;    // the working folder; must be empty or missing
    // A register emulator's plug-in: settlement checks on the fiscal register instead of the
    // plain printer. Empty: the plain printer (a spool folder). With the 114.1Ф the desk also
    // prints an X report at the shift change and a Z report at the end of the day.
    std::filesystem::path fiscalEmulator;
    crash::RegisterModel fiscalModel = crash::RegisterModel::kMercury130F;
    double fiscalFaultsPerHour = 0;  // the register prints a check, then its answer is lost
    // The booths' terminals, lamps and DTMF detectors on the second line, played by the
    // terminal-line simulator; one client in three dials by tones.
    bool lcdLine = true;
    // The day survives being killed: its progress and every movement the office acknowledged
    // are kept in the folder (synced as they happen), and a run on a folder that holds them
    // goes on with the day from there, after the office has been down two minutes.
    bool resumable = false;
    // Crash soak: a SIGTERM (blocked by the caller) closes the office in order between two of
    // the day's actions (Office::Terminate) and ends the run with stoppedBySignal.
    bool stopOnSignal = false;
    // Crash soak: the database refuses every commit for a few simulated minutes of the run, so
    // movements wait in money.pending, and the office kills itself (SIGKILL) when it hands
    // them over: right after the database's commit, or after the file's unlink.
    enum class HandOverKill { kNone, kAfterCommit, kAfterUnlink };
    HandOverKill handOverKill = HandOverKill::kNone;
    // The last three positions (of sixteen) are a remote-line, a universal and a fax booth:
    // their clients call out as the others do, the universal and fax booths' lines ring, the
    // universal booth's client takes incoming talks and the fax booth receives faxes, whose
    // pages the desk types and settles.
    bool everyKind = true;
    double incomingPerHour = 3;  // rings on each of those lines
    // A dial-around line on panel 16 calling a list of this many numbers all day beside the
    // booths (which are then at most 15); its called parties answer numbers ending in an odd
    // digit. 0: none. Not with `everyKind`.
    int aroundNumbers = 0;
};

struct DayReport {
    int64_t simulatedMs = 0;
    int64_t resumedAtMs = 0;       // where this run took the day up; 0 for a day begun afresh
    bool stoppedBySignal = false;  // the run was closed in order before the day's end
    int clients = 0;
    int calls = 0;  // answered talks the clients had
    int callsBilled = 0;
    int64_t billedSeconds = 0;
    int advancesRefused = 0;  // the desk said no (e.g. nothing left to give back)
    int midDialHangUps = 0;
    int unanswered = 0;
    int unpricedNumbers = 0;
    int topUps = 0;
    int settlements = 0;
    int collections = 0;
    int inductorTurns = 0;
    int rings = 0;          // on the universal and fax booths' lines
    int incomingTalks = 0;  // taken on the universal booth
    int faxesIn = 0;        // received by the fax booth in this run
    int pageRefusals = 0;   // page counts typed wrong and refused
    int faxesRecorded = 0;  // page counts taken
    int faxesSettled = 0;
    int64_t faxIncome = 0;          // hundredths, from the money journal
    int64_t remoteLineCharged = 0;  // receipts on the plain printer only, whatever the desk uses
    int talksOfOtherKinds = 0;      // outgoing talks on the remote-line, universal and fax booths
    int toneDialling = 0;           // clients who dialled by tones
    int terminalScreens = 0;        // screens the booths' terminals showed
    int shiftChanges = 0;
    int xReports = 0;
    int zReports = 0;
    int lineFaults = 0;
    int garbageBursts = 0;
    int receiptFiles = 0;  // documents in the spool folder
    int fiscalFaults = 0;
    int fiscalChecks = 0;  // valid checks on the register's tape
    int fiscalAnnulled = 0;
    int64_t fiscalPrinted = 0;  // the checks' totals on the tape, hundredths
    int64_t advancesTaken = 0;  // hundredths, from the money journal
    int64_t charged = 0;
    int64_t settled = 0;
    int64_t held = 0;
    int64_t collected = 0;
    std::array<int64_t, 8> till{};  // kassa.dat's counters 0..7 after the day, hundredths
    // Every talk a party answered, by why it was billed or not (see AnsweredTalks.h).
    std::map<std::string, int> talkReasons;
    // The dial-around line: numbers taken, attempts recorded, messages delivered (rows).
    int aroundTaken = 0;
    int aroundRecorded = 0;
    int aroundDelivered = 0;
    std::vector<std::string> deskRefusals;  // desk commands the office said no to, and why
    std::vector<std::string> violations;    // empty: every invariant held
};

// Runs the day; throws std::runtime_error when the office cannot be set up or started.
DayReport RunOfficeDay(const DayOptions& options);

// The report as one JSON object.
std::string ReportJson(const DayOptions& options, const DayReport& report, double wallSeconds);

}  // namespace miradel::sim
