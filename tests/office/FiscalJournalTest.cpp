// Fiscal documents through the print-job journal in a whole office: a receipt is journalled
// with its movement and marked done once the register took it, and a document a stop left
// unprinted is printed at the next start, once.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/office/Headless.h"
#include "common/AtomicFile.h"
#include "office/OfficeFixture.h"
#include "printing/FiscalSettings.h"
#include "state/AppConfigFields.h"
#include "store/PendingJournal.h"
#include "store/StoreError.h"
#include "store/StoreTestSupport.h"

namespace miradel {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::OfficeRig;
namespace fs = std::filesystem;

// "Меркурий 130Ф" (1), or "Меркурий 114.1Ф" (2) with `m114`.
void UseTheRegister(const fs::path& dir, const std::string& driver, bool m114 = false) {
    AppConfigData d = AppConfigData::Defaults();
    d.Set(appcfg::kReceiptDevice, m114 ? 2 : 1);
    d.Set(appcfg::kPrintSettlement, true);
    d.Set(appcfg::kAutoTariffStart, 1);
    ASSERT_EQ(WriteFileAtomically(dir / "app.cfg",
                                  std::vector<uint8_t>(d.bytes().begin(), d.bytes().end())),
              "");
    const std::string cfg = (m114 ? "m114f = " : "m130f = ") + driver + "\n";
    ASSERT_EQ(WriteFileAtomically(dir / "fiscal.cfg", std::vector<uint8_t>(cfg.begin(), cfg.end())),
              "");
}

std::string JobStates(const fs::path& dir) {
    std::string states;
    for (const auto& row :
         testing::Rows(dir / "APPD.sqlite", "SELECT STATE FROM PRINTJOB ORDER BY ID")) {
        states += row[0];
    }
    return states;
}

// The register's worker runs on its own thread: wait, with a bound, for it to finish every
// document queued so far.
bool WaitUntilPrinted(OfficeRig& rig, std::size_t documents) {
    return rig.printJobs.WaitFor([documents](const std::map<int64_t, int>& states) {
        std::size_t done = 0;
        for (const auto& [job, state] : states) {
            done += state == 2 ? 1 : 0;
        }
        return done >= documents;
    });
}

int Checks(const fs::path& dir) {
    const auto tape = ReadWholeFile(dir / "m130f-emu.tape");
    if (!tape) {
        return 0;
    }
    const std::string text(tape->begin(), tape->end());
    int count = 0;
    for (auto at = text.find("ЧЕК "); at != std::string::npos; at = text.find("ЧЕК ", at + 1)) {
        ++count;
    }
    return count;
}

void CallAndSettle(OfficeRig& rig) {
    HeadlessCommands cmd(*rig.office, [&](int64_t ms) { rig.Run(ms); });
    ASSERT_EQ(cmd.Execute("advance 1 10.00").back().rfind("ok ", 0), 0u);
    rig.controller.Lift(0);
    rig.Run(400);
    for (char c : std::string("84951234567")) {
        rig.controller.Dial(0, c == '0' ? 10 : c - '0');
        rig.Run(300);
    }
    rig.controller.Answer(0);
    rig.Run(20'000);
    rig.controller.HangUp(0);
    rig.Run(1'000);
    ASSERT_EQ(cmd.Execute("settle 1 calc").back().rfind("ok ", 0), 0u);
}

TEST(FiscalJournal, AReceiptIsJournalledWithItsMovementAndDoneOnceTheRegisterTookIt) {
    OfficeRig rig;
    UseTheRegister(rig.dir.path(), MIRADEL_EMU_M130F);
    rig.StartAndRun();
    CallAndSettle(rig);
    EXPECT_TRUE(WaitUntilPrinted(rig, 1));
    EXPECT_EQ(JobStates(rig.dir.path()), "2");
    EXPECT_EQ(Checks(rig.dir.path()), 1);
}

// A remote line's advance and settlement receipts go to the plain printer whatever the desk's
// receipt device: nothing of its turn reaches the register or its journal.
TEST(FiscalJournal, TheRemoteLinesReceiptsNeverGoToTheRegister) {
    for (const BoothKind kind : {BoothKind::kVinos, BoothKind::kAvtomat}) {
        SCOPED_TRACE(KindCode(kind));
        OfficeRig rig;
        UseTheRegister(rig.dir.path(), MIRADEL_EMU_M130F);
        KabinData kabin;
        for (int p = 0; p < kBoothCount; ++p) {
            kabin.Record(p) = {1, int16_t(p + 1), KindCode(BoothKind::kAvtomat), 0};
        }
        kabin.Record(0) = {1, 1, KindCode(kind), 0};
        testing::WriteKabin(rig.dir.path(), kabin);
        rig.StartAndRun();
        CallAndSettle(rig);
        if (kind == BoothKind::kVinos) {
            EXPECT_EQ(JobStates(rig.dir.path()), "");
        } else {
            EXPECT_TRUE(WaitUntilPrinted(rig, 1));
            EXPECT_EQ(JobStates(rig.dir.path()), "2");
        }
    }
}

TEST(FiscalJournal, ADocumentAStopLeftUnprintedPrintsOnceAtTheNextStart) {
    OfficeRig before;
    UseTheRegister(before.dir.path(), (before.dir / "no-such-driver.so").string());
    before.StartAndRun();  // the register cannot be reached: nothing prints
    CallAndSettle(before);
    EXPECT_EQ(JobStates(before.dir.path()), "0");

    OfficeRig after;
    for (const char* name : {"APPD.sqlite", "APPD.sqlite-wal", "kassa.dat", "kabin.cfg"}) {
        if (fs::exists(before.dir / name)) {
            fs::copy_file(before.dir / name, after.dir / name,
                          fs::copy_options::overwrite_existing);
        }
    }
    UseTheRegister(after.dir.path(), MIRADEL_EMU_M130F);
    after.StartAndRun();
    EXPECT_THAT(after.notes,
                Contains("Документы ККМ, не напечатанные при прошлой работе, снова в очереди: 1"));
    EXPECT_TRUE(WaitUntilPrinted(after, 1));
    EXPECT_EQ(JobStates(after.dir.path()), "2");
    EXPECT_EQ(Checks(after.dir.path()), 1);
    after.office.reset();

    // A third start finds nothing left to print.
    OfficeRig third;
    for (const char* name : {"APPD.sqlite", "APPD.sqlite-wal", "kassa.dat", "kabin.cfg",
                             "m130f-emu.tape", "m130f-emu.state"}) {
        if (fs::exists(after.dir / name)) {
            fs::copy_file(after.dir / name, third.dir / name, fs::copy_options::overwrite_existing);
        }
    }
    UseTheRegister(third.dir.path(), MIRADEL_EMU_M130F);
    third.StartAndRun();
    EXPECT_THAT(third.notes, Not(Contains(HasSubstr("не напечатанные при прошлой работе"))));
    EXPECT_EQ(JobStates(third.dir.path()), "2");
}

// A receipt whose movement waited in money.pending (the database refused) when the office
// stopped keeps its job number: the next start hands it over, prints it once as an earlier
// run's document, and numbers the documents it queues itself after it, so the database goes on
// taking every movement.
TEST(FiscalJournal, AReceiptLeftInMoneyPendingPrintsOnceAndKeepsItsNumber) {
    OfficeRig before;
    UseTheRegister(before.dir.path(), (before.dir / "no-such-driver.so").string());
    before.StartAndRun();
    before.journalStep = [](JournalStep step) {
        if (step == JournalStep::kCommitDatabase) {
            throw StoreError("APPD.sqlite: database is locked");
        }
    };
    CallAndSettle(before);
    ASSERT_TRUE(fs::exists(before.dir / kPendingJournalName));

    OfficeRig after;
    testing::CopyAsKilled(before.dir.path(), after.dir.path());
    UseTheRegister(after.dir.path(), MIRADEL_EMU_M130F);
    after.StartAndRun();
    EXPECT_THAT(after.notes,
                Contains("Документы ККМ, не напечатанные при прошлой работе, снова в очереди: 1"));
    CallAndSettle(after);
    EXPECT_FALSE(fs::exists(after.dir / kPendingJournalName));
    EXPECT_TRUE(WaitUntilPrinted(after, 2));
    EXPECT_EQ(JobStates(after.dir.path()), "22");
    EXPECT_EQ(Checks(after.dir.path()), 2);
}

TEST(FiscalJournal, AnExitWithTheRegisterFailedSaysWhatPrintsAtTheNextStart) {
    OfficeRig rig;
    UseTheRegister(rig.dir.path(), (rig.dir / "no-such-driver.so").string());
    rig.StartAndRun();
    CallAndSettle(rig);
    HeadlessCommands cmd(*rig.office, [&](int64_t ms) { rig.Run(ms); });
    EXPECT_EQ(cmd.Execute("quit").back(), "ok exit");
    const std::string told = rig.prompt.Asked().back().text;
    EXPECT_NE(told.find("при следующем запуске"), std::string::npos) << told;
    EXPECT_NE(told.find("Документов: 1"), std::string::npos) << told;
    EXPECT_EQ(JobStates(rig.dir.path()), "0");  // kept for the next start
}

// The register keeps refusing the settlement's check and the operator keeps answering "retry"
// while the exit waits for it: a stop signal ends the wait at once, asks nothing more, and the
// office closes in order with the check journalled (not set aside) for the next start.
TEST(FiscalJournal, AStopSignalEndsTheExitsWaitForTheRegister) {
    OfficeRig rig;
    UseTheRegister(rig.dir.path(), MIRADEL_EMU_M114F, true);
    rig.whileWaiting = [&rig] { rig.stop.Request(); };  // the signal, while the exit waits
    rig.StartAndRun();
    const std::string refusing = "fail open_fiscal_doc 1 3 0 0\n";  // until the line goes
    ASSERT_EQ(WriteFileAtomically(rig.dir / "m114f-emu.ctl",
                                  std::vector<uint8_t>(refusing.begin(), refusing.end())),
              "");
    CallAndSettle(rig);
    ASSERT_TRUE(rig.printJobs.WaitFor([](const std::map<int64_t, int>& states) {
        return !states.empty() && states.rbegin()->second == 1;  // the register took it
    }));
    EXPECT_EQ(rig.office->RequestExit(), ExitOutcome::kClosing);
    for (const PromptRequest& asked : rig.prompt.Asked()) {
        EXPECT_THAT(asked.text, Not(HasSubstr("ККМ не напечатала все документы")));
    }
    EXPECT_THAT(rig.LogText(), HasSubstr("Завершение программы АПП"));
    rig.office.reset();
    const char state = JobStates(rig.dir.path()).back();
    EXPECT_TRUE(state == '0' || state == '1') << state << ": not queued for the next start";
}

}  // namespace
}  // namespace miradel
