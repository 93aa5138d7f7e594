/*
 * Checks the raw printing layer against a FakeBackend that records the bytes written, the start
 * and end events and the write calls, and can be made to fail a start, a lookup, an end or a
 * chosen write. The TPrintRaw tests cover its state rules: calls refused outside or during
 * printing, the 32-character name limit, the bytes each line end and page end add, and ending an
 * open document when the object is destroyed. The RunPrintJob tests check that it begins under the
 * backend's name, writes each line in the printer's code page, adds a form feed when the settings
 * ask for one, and stops at the first failed or short write. They also check that it still ends
 * the job and reports the failure in PrintOutcome. The RawPrintJob test checks that lines print
 * only between Begin and End.
 */
#include "printing/raw/PrintRaw.h"

#include <gtest/gtest.h>

#include <functional>

#include "printing/raw/RawPrintJob.h"
#include "rawprint/FakeBackend.h"

namespace miradel {
namespace {

using testing::FakeBackend;

// Returns the exact text of the EPrinter that the action throws, so tests compare whole messages.
// A call that throws nothing yields a marker text, so the comparison fails with a readable value.
// Other exception types are not caught and fail the test on their own.
std::string Thrown(const std::function<void()>& action) {
    try {
        action();
    } catch (const EPrinter& e) {
        return e.what();
    }
    return "<nothing thrown>";
}

// Until a printer name is set, Write and EndDoc are refused for not printing and BeginDoc for
// having no name. Once printing, the title and name are locked and a second BeginDoc is refused,
// each with its own message.
TEST(TPrintRaw, MisuseIsRefusedWithItsOwnText) {
    FakeBackend backend;
    TPrintRaw raw(backend);
    EXPECT_EQ(Thrown([&] { raw.Write("x"); }),
              "Can't perform operation, since you aren't printing");
    EXPECT_EQ(Thrown([&] { raw.EndDoc(); }), "Can't perform EndDoc, since you aren't printing");
    EXPECT_EQ(Thrown([&] { raw.BeginDoc(); }),
              "Can't perform BeginDoc. Reason: No Printer name specified!");

    raw.SetPrinterName("Receipts");
    raw.BeginDoc();
    EXPECT_TRUE(raw.Printing());
    EXPECT_EQ(Thrown([&] { raw.SetTitle("t"); }), "Can't Set Title while printing");
    EXPECT_EQ(Thrown([&] { raw.SetPrinterName("p"); }), "Can't Set Printer name while printing");
    EXPECT_EQ(Thrown([&] { raw.BeginDoc(); }),
              "Can't perform BeginDoc, since you're already printing");
    raw.EndDoc();
    EXPECT_FALSE(raw.Printing());
}

// The limit counts characters, not bytes: 32 two-byte letters are taken, while 33 one-byte letters
// are refused. The refused name leaves the earlier one in place.
TEST(TPrintRaw, PrinterNamesHoldThirtyTwoCharacters) {
    FakeBackend backend;
    TPrintRaw raw(backend);
    std::string name;
    for (int i = 0; i < 32; ++i) {
        name += "П";  // 64 bytes, 32 characters
    }
    raw.SetPrinterName(name);
    EXPECT_EQ(raw.PrinterName(), name);
    EXPECT_EQ(Thrown([&] { raw.SetPrinterName(std::string(33, 'p')); }),
              "Printer name is too long! Max length: 32");
    EXPECT_EQ(raw.PrinterName(), name);
}

TEST(TPrintRaw, LinesEndInLineFeedCarriageReturnZeroAndPagesInFormFeedZero) {
    FakeBackend backend;
    TPrintRaw raw(backend);
    raw.SetPrinterName("Receipts");
    raw.SetTitle("Print Miradel");
    raw.BeginDoc();
    EXPECT_EQ(raw.WriteLine("AB"), 0u);
    EXPECT_EQ(raw.NewPage(), 0u);
    raw.EndDoc();
    // The expected bytes are "AB", then 0x0A 0x0D 0x00 as the line end, then 0x0C 0x00 as the page
    // end, 2 + 3 + 2 = 7 in all. The length is given explicitly so the embedded zero bytes are
    // kept.
    EXPECT_EQ(backend.bytes, std::string("AB\x0A\x0D\x00\x0C\x00", 7));
    // Writes are not events: the backend sees one start carrying the printer name and title, and
    // one end.
    EXPECT_EQ(backend.events, (std::vector<std::string>{"start Receipts / Print Miradel", "end"}));
}

// failWrite counts the backend's writes from 1, so 1 fails the very first write. With
// dropJobOnFailure the backend forgets the job, so the following write is refused as an invalid
// handle rather than retried.
TEST(TPrintRaw, SystemErrorsAndALostPrinterAreThrown) {
    FakeBackend backend;
    backend.startError = "Принтер Receipts отключен";
    TPrintRaw raw(backend);
    raw.SetPrinterName("Receipts");
    EXPECT_EQ(Thrown([&] { raw.BeginDoc(); }), "Принтер Receipts отключен");
    EXPECT_FALSE(raw.Printing());

    // Clearing startError lets the same object begin again after its failed BeginDoc.
    backend.startError.clear();
    backend.failWrite = 1;
    backend.dropJobOnFailure = true;
    raw.BeginDoc();
    EXPECT_EQ(Thrown([&] { raw.WriteLine("x"); }), "paper jam");
    EXPECT_EQ(Thrown([&] { raw.WriteLine("y"); }),
              "Invalid Printer Handle. Did you call BeginDoc() ?");
}

// Leaving the scope with a document open must still send "end" and close the backend.
TEST(TPrintRaw, AnOpenDocumentIsEndedWhenTheObjectGoes) {
    FakeBackend backend;
    {
        TPrintRaw raw(backend);
        raw.SetPrinterName("Receipts");
        raw.BeginDoc();
    }
    EXPECT_EQ(backend.events.back(), "end");
    EXPECT_FALSE(backend.open);
}

// Sets only the lines and formFeed; every other setting keeps RawJob's defaults.
RawJob JobOf(std::vector<std::string> lines, bool formFeed = false) {
    RawJob job;
    job.lines = std::move(lines);
    job.settings.formFeed = formFeed;
    return job;
}

TEST(RunPrintJob, PrintsEveryLineInThePrintersCodePageAndEndsTheJob) {
    FakeBackend backend;
    // "\r\n" is an ordinary line here: its bytes pass through unchanged and it gets its own line
    // end like any other line.
    const PrintOutcome outcome = RunPrintJob(backend, JobOf({"Итого", "\r\n"}));
    EXPECT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(outcome.linesPrinted, 2u);
    // "Итого" becomes five one-byte codes, followed by \n\r\0, then the line "\r\n" and another
    // \n\r\0: 5 + 3 + 2 + 3 = 13 bytes.
    EXPECT_EQ(backend.bytes, std::string("\xC8\xF2\xEE\xE3\xEE\n\r\0\r\n\n\r\0", 13));
    // JobOf sets no printer name or title, so the start carries the backend's name and the default
    // title.
    EXPECT_EQ(backend.events, (std::vector<std::string>{"start Fake / Print Miradel", "end"}));
}

TEST(RunPrintJob, ALaserPrinterGetsAFormFeedBeforeTheDocumentCloses) {
    FakeBackend backend;
    EXPECT_TRUE(RunPrintJob(backend, JobOf({"A"}, true)).ok);
    // "A", its line end \n\r\0 and the form feed \f\0 make 1 + 3 + 2 = 6 bytes, and the form feed
    // comes before the end event.
    EXPECT_EQ(backend.bytes, std::string("A\n\r\0\f\0", 6));
}

// The writes are numbered "one" = 1, its end = 2 and "two" = 3. Failing write 3 leaves only the
// first line counted, and the job is ended whether or not the backend has dropped it.
TEST(RunPrintJob, TheFirstLineThatFailsEndsThePrintoutAndTheJobIsStillEnded) {
    for (const bool drop : {false, true}) {
        FakeBackend backend;
        backend.failWrite = 3;  // the text of the second line
        backend.dropJobOnFailure = drop;
        const PrintOutcome outcome = RunPrintJob(backend, JobOf({"one", "two", "three"}));
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.linesPrinted, 1u);
        EXPECT_EQ(outcome.error, "paper jam");
        EXPECT_EQ(backend.bytes, std::string("one\n\r\0", 6));
        EXPECT_EQ(backend.events.back(), "end");
        EXPECT_FALSE(backend.open);
    }
}

// Write 2 is the first line's end. The text "one" reached the backend, yet the line is not
// counted, because a line counts only once its end is written too.
TEST(RunPrintJob, ALineWhoseEndIsLostCountsAsFailed) {
    FakeBackend backend;
    backend.failWrite = 2;  // the line end of the first line
    const PrintOutcome outcome = RunPrintJob(backend, JobOf({"one", "two"}));
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.linesPrinted, 0u);
}

// A printer that silently takes less than it is given fails the job with a text of its own.
TEST(RunPrintJob, BytesThePrinterDidNotTakeFailTheJob) {
    // shortWrite picks a write by the same 1-based count as failWrite. That write takes fewer
    // bytes than it is given and reports no error. In the form-feed case, writes 1 to 4 are the
    // two lines and their ends, so both lines count and write 5, the form feed, fails with its own
    // message.
    struct Case {
        const char* what;
        int shortWrite;
        bool formFeed;
        std::size_t linesPrinted;
        std::string error;
    };
    for (const Case& c : std::vector<Case>{
             {"the text of the second line", 3, false, 1, "Принтер принял строку не полностью"},
             {"the end of the first line", 2, false, 0, "Принтер принял строку не полностью"},
             {"the form feed", 5, true, 2, "Принтер не принял перевод страницы"},
         }) {
        SCOPED_TRACE(c.what);
        FakeBackend backend;
        backend.shortWrite = c.shortWrite;
        const PrintOutcome outcome = RunPrintJob(backend, JobOf({"one", "two"}, c.formFeed));
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.linesPrinted, c.linesPrinted);
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_EQ(backend.events.back(), "end");
    }
}

// Each case fails before any write: an empty name, a name over 32 characters, a lookup error or a
// start error. The outcome carries that exact text, and writeCalls stays 0.
TEST(RunPrintJob, APrinterThatCannotBeginPrintsNothing) {
    struct Case {
        std::string name, lookupError, startError, expected;
    };
    for (const Case& c : std::vector<Case>{
             {"", "", "", "Can't perform BeginDoc. Reason: No Printer name specified!"},
             {std::string(40, 'p'), "", "", "Printer name is too long! Max length: 32"},
             {"Fake", "Нет связи с сервером CUPS /x (служба CUPS запущена?)", "",
              "Нет связи с сервером CUPS /x (служба CUPS запущена?)"},
             {"Fake", "", "В принтере Fake нет бумаги", "В принтере Fake нет бумаги"},
         }) {
        FakeBackend backend;
        backend.name = c.name;
        backend.lookupError = c.lookupError;
        backend.startError = c.startError;
        const PrintOutcome outcome = RunPrintJob(backend, JobOf({"one"}));
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.error, c.expected);
        EXPECT_TRUE(backend.bytes.empty());
        EXPECT_EQ(backend.writeCalls, 0);
    }
}

// An error from ending the job turns an otherwise complete printout into a failure; the printed
// line is still counted.
TEST(RunPrintJob, AnEndThatFailsIsAFailedJob) {
    FakeBackend backend;
    backend.endError = "CUPS не принял задание для Fake: gone";
    const PrintOutcome outcome = RunPrintJob(backend, JobOf({"one"}));
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.linesPrinted, 1u);
    EXPECT_EQ(outcome.error, "CUPS не принял задание для Fake: gone");
}

// PrintLine and End return false before Begin and after End, and a second End is refused too. Only
// "x" and its line end reach the backend.
TEST(RawPrintJob, PrintsNothingBeforeBeginOrAfterEnd) {
    FakeBackend backend;
    RawPrintJob job(backend, {});
    EXPECT_FALSE(job.PrintLine("early"));
    ASSERT_TRUE(job.Begin());
    EXPECT_TRUE(job.PrintLine("x"));
    EXPECT_TRUE(job.End());
    EXPECT_FALSE(job.PrintLine("late"));
    EXPECT_FALSE(job.End());
    EXPECT_EQ(backend.bytes, std::string("x\n\r\0", 4));
}

}  // namespace
}  // namespace miradel
