/*
 * Exercises the cash-office window model through its counter view, the collection of the office's
 * takings and the cash report. The fixture writes the incass.cfg template lines, loads them as
 * IncassTexts, and builds a KassaWindowModel over a KassaImage and AppConfig that it owns. Collect
 * and PrintCashReport read and write that shared state, and a recording printer keeps whatever
 * they send. Each case checks what a collection books into the eight counters and the config. It
 * also checks whether the output goes to the receipt printer as plain lines or to the fiscal queue
 * as typed records, which depends on config and DeskState. Open picks the mode before Collect or
 * Close.
 */
#include "cashdesk/KassaWindowModel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/AtomicFile.h"
#include "common/Cp1251.h"
#include "state/Kassa.h"
#include "support/TempDir.h"

namespace miradel {
namespace {

using ::testing::HasSubstr;

// The 26 template lines in file order. The printf-style ones receive the operator number, the date
// and time, or amounts split into whole units and two-digit hundredths.
const std::vector<std::string> kIncass = {
    "--- конец ---",           // 0
    "ИНКАССАЦИЯ",              // 1
    "Оператор: %d",            // 2
    "%s %s",                   // 3
    "Инкассировано: %d.%.2d",  // 4
    "Остаток: %d.%.2d",        // 5
    "РАСХОДНЫЙ ОРДЕР",         // 6
    "Подпись ______",          // 7
    "Факс: ",                  // 8
    "АПП: ",                   // 9
    "ЗС: ",                    // 10
    "Платежи: ",               // 11
    "Итого: ",                 // 12
    "== ККМ ==",               // 13
    "Инкассация",              // 14
    "Оператор %d",             // 15
    "Дата %s",                 // 16
    "Время %s",                // 17
    "Факс ",                   // 18
    "АПП ",                    // 19
    "ЗС ",                     // 20
    "Платежи ",                // 21
    "Итого ",                  // 22
    "Сдано %d.%.2d",           // 23
    "Осталось %d.%.2d",        // 24
    "Невостребованные: ",      // 25
};

// Encodes each line to code page 1251 with CRLF endings and appends it to incass.cfg. Each call
// adds to what is already in the file.
void WriteIncass(const std::filesystem::path& folder, const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += Utf8ToCp1251(line) + "\r\n";
    }
    ASSERT_TRUE(AppendToFile(folder / kIncassCfgName, bytes));
}

// Records every receipt job and fiscal queue it is given. With works false a receipt job is still
// recorded, but it fails and fills in a printer error text.
class RecordingPrinter final : public CollectionPrinter {
  public:
    bool PrintOnReceiptPrinter(const std::vector<std::string>& lines, std::string& error) override {
        receiptJobs.push_back(lines);
        if (!works) {
            error = "В принтере на /dev/usb/lp0 нет бумаги";
        }
        return works;
    }
    void QueueFiscal(const std::vector<CollectionPrintRecord>& records) override {
        fiscalDocuments.push_back(records);
    }

    bool works = true;
    std::vector<std::vector<std::string>> receiptJobs;
    std::vector<std::vector<CollectionPrintRecord>> fiscalDocuments;
};

// Reads the eight counters, in index order, from a copy of the image.
std::array<int32_t, 8> Counters(const KassaImage& image) {
    const KassaData d = image.Copy();
    std::array<int32_t, 8> out{};
    for (int i = 0; i < 8; ++i) {
        out[i] = d.Get(i);
    }
    return out;
}

const LocalDateTime kNow{2009, 3, 5, 9, 5, 7};

class KassaWindow : public ::testing::Test {
  protected:
    // SetUp fails if the full template file produces any warning, so later tests start from clean
    // texts.
    void SetUp() override {
        WriteIncass(dir.path(), kIncass);
        IncassLoad load = LoadIncassTexts(dir.path());
        ASSERT_FALSE(load.error.has_value());
        EXPECT_TRUE(load.warnings.empty());
        texts = load.texts;
        Fresh();
    }

    // The office as it stands before each collection of a table of cases.
    void Fresh() {
        printer = RecordingPrinter();
        config.Load(AppConfigData::Defaults());
        KassaData d;
        // Counter 7 is the sum of the others: 1500 + 800 + 300 + 4550 + 1200 + 10000 + 2000 =
        // 20350. Counters 2 to 6 add up to 18050, the most a collection may leave.
        const std::array<int32_t, 8> start = {1500, 800, 300, 4550, 1200, 10000, 2000, 20350};
        for (int i = 0; i < 8; ++i) {
            d.Set(i, start[i]);
        }
        kassa.Load(d);
        config.Set(appcfg::kOperatorOnDuty, int16_t{7});
        config.Set(appcfg::kNextBoothReceipt, 57);
        config.Set(appcfg::kFeedLines, 3);
        config.Set(appcfg::kFeedAndCut, true);
        // Marking the current version saved clears Dirty, so later checks see only what a
        // collection changes.
        config.MarkSaved(config.CopyForSave().version);
        // The last argument is the header name both printouts carry on their second line.
        model = std::make_unique<KassaWindowModel>(kassa, config, texts, "ООО Связь");
    }

    // The four-argument Collect, which puts no confirmation question to the operator.
    CollectionOutcome Collect(const std::string& left, DeskState desk = {}) {
        return model->Collect(left, desk, kNow, printer);
    }

    testing::TempDir dir;
    IncassTexts texts;
    KassaImage kassa;
    AppConfig config;
    RecordingPrinter printer;
    std::unique_ptr<KassaWindowModel> model;
};

// Setting kKassaRest to -150 shows as -1.50 in row 6, and Open's second argument 1234 is shown as
// the unclaimed 12.34. View mode offers printing, while collection mode shows the amount field
// instead.
TEST_F(KassaWindow, ShowsTheCountersAndTheUnclaimedTotal) {
    KassaData d = kassa.Copy();
    d.Set(kKassaRest, -150);
    kassa.Load(d);
    model->Open(KassaMode::kView, 1234);
    const KassaWindowView& v = model->View();
    EXPECT_EQ(v.caption, "  Касса");
    EXPECT_EQ(v.rows[0].label, "Аванс АПП :");
    EXPECT_EQ(v.rows[0].amount, "15.00");
    EXPECT_EQ(v.rows[6].amount, "-1.50");
    EXPECT_EQ(v.rows[7].label, "    Итого :");
    EXPECT_EQ(v.unclaimedAmount, "12.34");
    EXPECT_TRUE(v.printVisible);
    EXPECT_FALSE(v.collectionControlsVisible);
    EXPECT_EQ(v.helpTopic, 111);

    model->Open(KassaMode::kCollection, 0);
    EXPECT_FALSE(model->View().printVisible);
    EXPECT_TRUE(model->View().collectionControlsVisible);
    EXPECT_EQ(model->View().amountField, "0.00");
    EXPECT_EQ(model->View().helpTopic, 110);
}

// Close returns a different code for each mode, and Collect in view mode refuses without printing
// anything.
TEST_F(KassaWindow, ResultCodes) {
    model->Open(KassaMode::kView, 0);
    EXPECT_EQ(model->Close(), kKassaViewClosed);
    model->Open(KassaMode::kCollection, 0);
    EXPECT_EQ(model->Close(), kKassaNotCollected);
    model->Open(KassaMode::kView, 0);
    EXPECT_EQ(Collect("1").kind, CollectionOutcome::kNotInThisMode);
    EXPECT_TRUE(printer.receiptJobs.empty());
}

TEST_F(KassaWindow, ACollectionPrintsBothPrintoutsAndBooksTheRest) {
    model->Open(KassaMode::kCollection, 1234);
    // Leaving 50.50 of the 180.50 in counters 2 to 6 takes 130.00.
    const CollectionOutcome outcome = Collect("50.5");
    EXPECT_EQ(outcome.kind, CollectionOutcome::kBooked);
    EXPECT_TRUE(outcome.windowCloses);
    EXPECT_FALSE(outcome.message.has_value());
    EXPECT_EQ(model->Result(), kKassaCollected);

    ASSERT_EQ(printer.receiptJobs.size(), 1u);
    // The collection printout, then three CRLF lines from kFeedLines, then the expense order,
    // which repeats only the amount taken.
    EXPECT_EQ(printer.receiptJobs[0], (std::vector<std::string>{
                                          "ИНКАССАЦИЯ",
                                          "ООО Связь",
                                          "Оператор: 7",
                                          "05.03.2009 09:05:07",
                                          "Факс: 3.00",
                                          "АПП: 45.50",
                                          "ЗС: 12.00",
                                          "Платежи: 100.00",
                                          "Итого: 203.50",
                                          "Инкассировано: 130.00",
                                          "Остаток: 50.50",
                                          "Невостребованные: 12.34",
                                          "--- конец ---",
                                          "\r\n",
                                          "\r\n",
                                          "\r\n",
                                          "РАСХОДНЫЙ ОРДЕР",
                                          "ООО Связь",
                                          "Оператор: 7",
                                          "05.03.2009 09:05:07",
                                          "Инкассировано: 130.00",
                                          "Подпись ______",
                                          "--- конец ---",
                                      }));
    EXPECT_TRUE(printer.fiscalDocuments.empty());

    // Counters 2 to 5 are zeroed, 6 becomes the amount left, and 7 is recomputed as 1500 + 800 +
    // 5050 = 7350. Counters 0 and 1 are kept.
    EXPECT_EQ(Counters(kassa), (std::array<int32_t, 8>{1500, 800, 0, 0, 0, 0, 5050, 7350}));
    EXPECT_TRUE(kassa.Dirty());
    // 56 is one below the next receipt, 57, that Fresh set.
    EXPECT_EQ(config.Get(appcfg::kLastCollectedReceipt), 56);
    EXPECT_TRUE(config.Dirty());
    EXPECT_EQ(model->LastTaken(), 13000);
    EXPECT_EQ(model->LastLeft(), 5050);
    EXPECT_EQ(model->OperatorLogValues(), (std::vector<std::string>{"56", "130.00", "50.50"}));
}

TEST_F(KassaWindow, TheAmountLeftDecidesWhatIsTaken) {
    struct Case {
        std::string left;
        std::array<int32_t, 8> after;
        Money taken;
    };
    for (const Case& c : std::vector<Case>{
             // leave everything: nothing taken, the printouts still go, the income restarts
             {"180.50", {1500, 800, 0, 0, 0, 0, 18050, 20350}, 0},
             // leave nothing: the till keeps only the advances
             {"0", {1500, 800, 0, 0, 0, 0, 0, 2300}, 18050},
             {"", {1500, 800, 0, 0, 0, 0, 0, 2300}, 18050},
             {"0.29", {1500, 800, 0, 0, 0, 0, 29, 2329}, 18021},
         }) {
        // Fresh restores the counters and the printer, so each case starts with 180.50 available.
        Fresh();
        model->Open(KassaMode::kCollection, 0);
        ASSERT_EQ(Collect(c.left).kind, CollectionOutcome::kBooked) << c.left;
        EXPECT_EQ(Counters(kassa), c.after) << c.left;
        EXPECT_EQ(model->LastTaken(), c.taken);
        EXPECT_EQ(printer.receiptJobs.size(), 1u);
    }
}

TEST_F(KassaWindow, LeavingMoreThanThereIsChangesNothing) {
    // The booths' advances (15.00) and the order advances are not the office's to leave.
    for (const char* left : {"180.51", "200", "99999999999"}) {
        Fresh();
        // Marking the image saved lets Dirty() show that nothing was written.
        kassa.MarkSaved(kassa.CopyForSave().version);
        model->Open(KassaMode::kCollection, 0);
        const CollectionOutcome outcome = Collect(left);
        EXPECT_EQ(outcome.kind, CollectionOutcome::kTooMuchLeft) << left;
        ASSERT_TRUE(outcome.message.has_value());
        EXPECT_EQ(outcome.message->text, "Денег введено больше,чем заработанно!");
        EXPECT_EQ(outcome.message->caption, "Error Input");
        EXPECT_EQ(outcome.message->icon, PromptIcon::Warning);
        // Unlike a mistyped amount, this refusal closes the window with the not-collected result.
        EXPECT_TRUE(outcome.windowCloses);
        EXPECT_EQ(model->Result(), kKassaNotCollected);
        EXPECT_FALSE(kassa.Dirty());
        EXPECT_EQ(Counters(kassa)[7], 20350);
        EXPECT_TRUE(printer.receiptJobs.empty());
    }
}

// A mistyped amount is never booked: one finer than a kopeck ("0.001", a key pressed after the
// field's "0.00") is refused and the window stays open for the amount again; otherwise the
// amount taken and the amount left are put to the operator before anything is printed, and a
// "No" leaves everything as it was.
TEST_F(KassaWindow, AMistypedAmountIsRefusedAndTheAmountsAreConfirmedFirst) {
    struct Case {
        const char* left;
        std::optional<bool> answer;  // the operator's answer to the question, none: not asked
        CollectionOutcome::Kind kind;
        std::string question;
    };
    // The question shows the amount taken as 180.50 less the amount left: 179.48 for 1.02, and
    // 179.00 for 1.50.
    const Case cases[] = {
        {"0.001", std::nullopt, CollectionOutcome::kBadAmount, ""},
        {"12.345", std::nullopt, CollectionOutcome::kBadAmount, ""},
        {"1.02", false, CollectionOutcome::kNotConfirmed,
         "Инкассировать 179.48?\nОставить в кассе - 1.02"},
        {"1.5", true, CollectionOutcome::kBooked, "Инкассировать 179.00?\nОставить в кассе - 1.50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        Fresh();
        model->Open(KassaMode::kCollection, 0);
        std::vector<PromptRequest> asked;
        const CollectionOutcome outcome =
            model->Collect(c.left, {}, kNow, printer, [&](const PromptRequest& question) {
                asked.push_back(question);
                return c.answer.value_or(true);
            });
        EXPECT_EQ(outcome.kind, c.kind);
        ASSERT_EQ(asked.size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(asked[0].text, c.question);
            EXPECT_EQ(asked[0].caption, "Инкассация");
            EXPECT_EQ(asked[0].buttons, PromptButtons::YesNo);
        }
        const bool booked = c.kind == CollectionOutcome::kBooked;
        EXPECT_EQ(model->IsOpen(), !booked);
        EXPECT_EQ(outcome.windowCloses, booked);
        EXPECT_EQ(printer.receiptJobs.size(), booked ? 1u : 0u);
        // kKassaBoothCalls is the counter that starts at 4550; it is zeroed only when the
        // collection is booked.
        EXPECT_EQ(Counters(kassa)[kKassaBoothCalls], booked ? 0 : 4550);
        if (c.kind == CollectionOutcome::kBadAmount) {
            ASSERT_TRUE(outcome.message.has_value());
            EXPECT_EQ(outcome.message->text, kAmountFinerThanKopeck);
            EXPECT_EQ(outcome.message->caption, "Error Input");
        }
        // Refused or not confirmed, the field is ready to be typed over.
        EXPECT_EQ(model->View().amountSelected, !booked);
    }
}

// A negative amount to leave is refused before anything is printed, and counter 6 keeps its 2000.
TEST_F(KassaWindow, ANegativeAmountToLeaveIsRefused) {
    model->Open(KassaMode::kCollection, 0);
    const CollectionOutcome outcome = Collect("-10");
    EXPECT_EQ(outcome.kind, CollectionOutcome::kNegativeLeft);
    EXPECT_TRUE(outcome.message.has_value());
    EXPECT_EQ(Counters(kassa)[6], 2000);
    EXPECT_TRUE(printer.receiptJobs.empty());
}

// With the default DeskState a failed printout books nothing and the window stays open. The last
// collected receipt keeps its default of 1, and the config stays clean.
TEST_F(KassaWindow, AFailedPrintoutStopsAnOperatorButNotAnAdministratorAndBothSeeWhy) {
    printer.works = false;
    model->Open(KassaMode::kCollection, 0);
    CollectionOutcome outcome = Collect("10");
    EXPECT_EQ(outcome.kind, CollectionOutcome::kPrintFailed);
    ASSERT_TRUE(outcome.message.has_value());
    EXPECT_EQ(outcome.message->text, "Инкассация не произведена!!! Проверьте печать!");
    EXPECT_EQ(outcome.message->caption, "Ошибка печати инкассации");
    EXPECT_EQ(outcome.printError, "В принтере на /dev/usb/lp0 нет бумаги");
    EXPECT_EQ(
        CollectionNotice(outcome)->text,
        "Инкассация не произведена!!! Проверьте печать!\nВ принтере на /dev/usb/lp0 нет бумаги");
    EXPECT_FALSE(outcome.windowCloses);
    EXPECT_TRUE(model->IsOpen());
    EXPECT_EQ(Counters(kassa)[3], 4550);
    EXPECT_EQ(config.Get(appcfg::kLastCollectedReceipt), 1);  // the default, untouched
    EXPECT_FALSE(config.Dirty());

    // With DeskState's first field set, the same failure still books 10.00 left and closes as
    // collected. The printer error is then reported only as a notice.
    outcome = Collect("10", DeskState{true, false});
    EXPECT_EQ(outcome.kind, CollectionOutcome::kBooked);
    EXPECT_FALSE(outcome.message.has_value());
    EXPECT_EQ(outcome.printError, "В принтере на /dev/usb/lp0 нет бумаги");
    EXPECT_EQ(CollectionNotice(outcome)->text,
              "Инкассация проведена, но не напечатана: В принтере на /dev/usb/lp0 нет бумаги");
    EXPECT_EQ(Counters(kassa)[6], 1000);
    EXPECT_EQ(model->Result(), kKassaCollected);

    outcome.printError.clear();  // printed: nothing to show
    EXPECT_FALSE(CollectionNotice(outcome).has_value());
}

// The last collected receipt is the next receipt less one, but never below 1.
TEST_F(KassaWindow, TheLastCollectedReceiptIsAtLeastOne) {
    for (const auto& [next, expected] :
         std::vector<std::pair<int32_t, int32_t>>{{57, 56}, {2, 1}, {1, 1}, {0, 1}}) {
        Fresh();
        config.Set(appcfg::kNextBoothReceipt, next);
        model->Open(KassaMode::kCollection, 0);
        ASSERT_EQ(Collect("0").kind, CollectionOutcome::kBooked);
        EXPECT_EQ(config.Get(appcfg::kLastCollectedReceipt), expected) << next;
    }
}

// A plain text record numbered 57, the next booth receipt that Fresh sets.
CollectionPrintRecord Text(std::string text) {
    CollectionPrintRecord r;
    r.text = std::move(text);
    r.number = 57;
    return r;
}

CollectionPrintRecord Record(int type, std::string text) {
    CollectionPrintRecord r = Text(std::move(text));
    r.type = type;
    return r;
}

// The end-of-document record carries the fixture's feed settings: 3 lines and feed-and-cut.
CollectionPrintRecord End() {
    CollectionPrintRecord r = Record(CollectionPrintRecord::kEndOfDocument, "");
    r.feedLines = 3;
    r.feedAndCut = true;
    return r;
}

std::vector<CollectionPrintRecord> Texts(std::initializer_list<const char*> lines) {
    std::vector<CollectionPrintRecord> out;
    for (const char* line : lines) {
        out.push_back(Text(line));
    }
    return out;
}

// Concatenates the record vectors in argument order with a fold expression.
template <class... Parts>
std::vector<CollectionPrintRecord> Join(Parts... parts) {
    std::vector<CollectionPrintRecord> out;
    (out.insert(out.end(), parts.begin(), parts.end()), ...);
    return out;
}

// Fiscal reporting is on, the receipt device is 1 and the register is online (DeskState's second
// field). The collection is queued as text lines padded with blank lines and then the end record,
// and nothing goes to the receipt printer.
TEST_F(KassaWindow, OnTheMercury130FTheCollectionIsQueuedAsTextLines) {
    config.Set(appcfg::kReportsToFiscal, true);
    config.Set(appcfg::kReceiptDevice, 1);
    model->Open(KassaMode::kCollection, 1234);
    ASSERT_EQ(Collect("50.5", DeskState{false, true}).kind, CollectionOutcome::kBooked);
    EXPECT_TRUE(printer.receiptJobs.empty());
    ASSERT_EQ(printer.fiscalDocuments.size(), 1u);
    EXPECT_EQ(printer.fiscalDocuments[0], Join(Texts({"== ККМ ==",
                                                      "Инкассация",
                                                      "Оператор 7",
                                                      "Дата 05.03.2009",
                                                      "Время 09:05:07",
                                                      "Факс 3.00",
                                                      "АПП 45.50",
                                                      "ЗС 12.00",
                                                      "Платежи 100.00",
                                                      "Итого 203.50",
                                                      "Сдано 130.00",
                                                      "Осталось 50.50",
                                                      " ",
                                                      "Невостребованные: 12.34",
                                                      "== ККМ ==",
                                                      " ",
                                                      " ",
                                                      " ",
                                                      " ",
                                                      " ",
                                                      " ",
                                                      " "}),
                                               std::vector{End()}));
}

// Receipt device 2 wraps the same lines in open and close non-fiscal records. The header text
// rides on the open and close records, and the separator is two spaces.
TEST_F(KassaWindow, OnTheMercury1141FTheCollectionIsANonFiscalDocument) {
    config.Set(appcfg::kReportsToFiscal, true);
    config.Set(appcfg::kReceiptDevice, 2);
    model->Open(KassaMode::kCollection, 1234);
    ASSERT_EQ(Collect("50.5", DeskState{false, true}).kind, CollectionOutcome::kBooked);
    ASSERT_EQ(printer.fiscalDocuments.size(), 1u);
    EXPECT_EQ(
        printer.fiscalDocuments[0],
        Join(std::vector{Record(CollectionPrintRecord::kOpenNonFiscal, "== ККМ ==")},
             Texts({"Инкассация", "Оператор 7", "Дата 05.03.2009", "Время 09:05:07", "Факс 3.00",
                    "АПП 45.50", "ЗС 12.00", "Платежи 100.00", "Итого 203.50", "Сдано 130.00",
                    "Осталось 50.50", "  ", "Невостребованные: 12.34"}),
             std::vector{Record(CollectionPrintRecord::kCloseNonFiscal, "== ККМ =="), End()}));
}

TEST_F(KassaWindow, WithoutAnOnlineRegisterTheReceiptPrinterPrints) {
    // Each case lacks one of three conditions: reporting on, a nonzero device, or an online
    // register. In every case the collection goes to the receipt printer instead.
    for (const auto& [reports, device, online] : std::vector<std::tuple<bool, int, bool>>{
             {false, 1, true}, {true, 1, false}, {true, 0, true}}) {
        Fresh();
        config.Set(appcfg::kReportsToFiscal, reports);
        config.Set(appcfg::kReceiptDevice, device);
        model->Open(KassaMode::kCollection, 0);
        ASSERT_EQ(Collect("0", DeskState{false, online}).kind, CollectionOutcome::kBooked);
        EXPECT_EQ(printer.receiptJobs.size(), 1u);
        EXPECT_TRUE(printer.fiscalDocuments.empty());
    }
}

// The cash report returns false and prints nothing unless reporting is on and the register is
// online. It lists the counters without the taken and left lines.
TEST_F(KassaWindow, TheCashReportGoesOnlyToAnOnlineRegister) {
    model->Open(KassaMode::kView, 1234);
    EXPECT_FALSE(model->PrintCashReport(DeskState{false, true}, kNow, printer));
    EXPECT_TRUE(printer.fiscalDocuments.empty());
    EXPECT_TRUE(printer.receiptJobs.empty());

    config.Set(appcfg::kReportsToFiscal, true);
    config.Set(appcfg::kReceiptDevice, 1);
    EXPECT_FALSE(model->PrintCashReport(DeskState{false, false}, kNow, printer));
    ASSERT_TRUE(model->PrintCashReport(DeskState{false, true}, kNow, printer));
    ASSERT_EQ(printer.fiscalDocuments.size(), 1u);
    EXPECT_EQ(printer.fiscalDocuments[0], Join(Texts({"== ККМ ==",
                                                      "Инкассация",
                                                      "Оператор 7",
                                                      "Дата 05.03.2009",
                                                      "Время 09:05:07",
                                                      "Факс 3.00",
                                                      "АПП 45.50",
                                                      "ЗС 12.00",
                                                      "Платежи 100.00",
                                                      "Итого 203.50",
                                                      "  ",
                                                      "Невостребованные: 12.34",
                                                      "== ККМ ==",
                                                      " ",
                                                      " ",
                                                      " ",
                                                      " ",
                                                      " ",
                                                      " ",
                                                      " "}),
                                               std::vector{End()}));
    EXPECT_EQ(Counters(kassa)[7], 20350);  // a report books nothing

    config.Set(appcfg::kReceiptDevice, 2);
    ASSERT_TRUE(model->PrintCashReport(DeskState{false, true}, kNow, printer));
    // Between the open and close records sit 11 text lines, and the end record follows, for 14
    // records.
    EXPECT_EQ(printer.fiscalDocuments[1].size(), 14u);  // open, 11 lines, close, end
}

// A missing file and a file with 25 of its 26 lines give the same error.
TEST(IncassTexts, AMissingOrShortFileStopsStartUp) {
    testing::TempDir dir;
    EXPECT_EQ(LoadIncassTexts(dir.path()).error->text, "Error open incass.cfg");
    WriteIncass(dir.path(), std::vector<std::string>(kIncass.begin(), kIncass.end() - 1));
    EXPECT_EQ(LoadIncassTexts(dir.path()).error->text, "Error open incass.cfg");
}

// Templates that do not fit their values are reported per line, counted from 1, but still loaded.
TEST(IncassTexts, BadTemplatesAreReportedAndPrintAsText) {
    testing::TempDir dir;
    std::vector<std::string> lines = kIncass;
    lines[2] = "Оператор: %s";         // a string conversion for the number
    lines[4] = "Сдано %n %d.%.2d %d";  // %n is never filled; one value too many asked
    lines[3] = "%*d %s";               // a width from a value
    WriteIncass(dir.path(), lines);
    const IncassLoad load = LoadIncassTexts(dir.path());
    ASSERT_FALSE(load.error.has_value());
    ASSERT_EQ(load.warnings.size(), 3u);
    EXPECT_EQ(load.warnings[0],
              "incass.cfg, строка 3: подстановка 1 - \"%s\", а значение для нее - целое число");
    EXPECT_EQ(load.warnings[1],
              "incass.cfg, строка 4: \"%*d\" в позиции 1 берет ширину или "
              "точность из значения; укажите ее цифрами");
    // The position 7 counts characters from one within that line.
    EXPECT_EQ(load.warnings[2], "incass.cfg, строка 5: %n не допускается (\"%n\" в позиции 7)");

    KassaImage kassa;
    AppConfig config{AppConfigData::Defaults()};
    RecordingPrinter printer;
    KassaWindowModel model(kassa, config, load.texts, "");
    model.Open(KassaMode::kCollection, 0);
    ASSERT_EQ(model.Collect("0", {}, kNow, printer).kind, CollectionOutcome::kBooked);
    ASSERT_EQ(printer.receiptJobs.size(), 1u);
    const std::vector<std::string>& job = printer.receiptJobs[0];
    EXPECT_THAT(job[2], HasSubstr("%s"));
    EXPECT_THAT(job[9], HasSubstr("%n"));
}

// Absent and switched-off booths permit a collection. A talking booth blocks it, unless its kind
// is kAround.
TEST(BoothsAllowCollection, OnlyIdleBoothsOrTheDialAroundLine) {
    std::vector<BoothSnapshot> booths(3);
    booths[0].state = BoothState::kAbsent;
    booths[1].state = BoothState::kSwitchedOff;
    booths[2].state = BoothState::kSwitchedOff;
    EXPECT_TRUE(BoothsAllowCollection(booths));
    booths[2].state = BoothState::kTalk;
    EXPECT_FALSE(BoothsAllowCollection(booths));
    booths[2].kind = BoothKind::kAround;  // the dial-around booth never counts as active
    EXPECT_TRUE(BoothsAllowCollection(booths));
    EXPECT_EQ(ActiveBoothRefusal().text, "Одна из кабин активна!");
    EXPECT_EQ(ActiveBoothRefusal().caption, "Error Close");
}

}  // namespace
}  // namespace miradel
