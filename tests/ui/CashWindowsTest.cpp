// The cash window and the top-up dialog offscreen: what the operator's buttons and keys do to
// the till, which messages reach the operator, and what the windows return.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <functional>

#include "cashdesk/ui/KassaWindow.h"
#include "cashdesk/ui/TopUpDialog.h"
#include "support/OffscreenApp.h"

namespace miradel {
namespace {

// Every test shares one offscreen application, which has to exist before any widget is built.
QApplication& App() {
    return testing::OffscreenApp();
}

// Runs `actions` inside the dialog's modal loop; a dialog they leave open is closed after
// them, so that a fault fails the test instead of hanging it.
int ExecWith(QDialog& dialog, std::function<void()> actions) {
    // The timer fires only once exec's event loop runs. The dialog is captured by reference and
    // the actions by copy, so the lambda does not depend on the caller's stack frame.
    QTimer::singleShot(0, &dialog, [&dialog, actions] {
        actions();
        if (dialog.isVisible()) {
            dialog.reject();
        }
    });
    // Returns whatever code the window's own accept, reject or done gave, or the Rejected code
    // from the closing reject above.
    return dialog.exec();
}

// The key is sent synchronously and straight to `target`, bypassing the window system and any
// modal blocking.
void Press(QWidget* target, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

// Counts receipt jobs and fiscal documents. `works` makes a print fail with "out of paper", and
// `whilePrinting` runs inside the print call, like events the window handles while a slow printer
// works.
class FakePrinter final : public CollectionPrinter {
  public:
    bool PrintOnReceiptPrinter(const std::vector<std::string>& lines, std::string& error) override {
        ++receiptJobs;
        (void)lines;
        if (whilePrinting) {
            whilePrinting();  // the window's events run while a slow printer works
        }
        if (!works) {
            error = "out of paper";
        }
        return works;
    }
    void QueueFiscal(const std::vector<CollectionPrintRecord>&) override { ++fiscalDocuments; }

    bool works = true;
    std::function<void()> whilePrinting;
    int receiptJobs = 0;
    int fiscalDocuments = 0;
};

IncassTexts SomeTexts() {
    std::array<std::string, IncassTexts::kCount> lines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        lines[i] = "line " + std::to_string(i);
    }
    return IncassTexts(lines);
}

// Copies the till's eight counters into an array, so a whole state can be compared with kStart in
// one check.
std::array<int32_t, 8> Counters(const KassaImage& kassa) {
    const KassaData d = kassa.Copy();
    std::array<int32_t, 8> out{};
    for (int i = 0; i < 8; ++i) {
        out[i] = d.Get(i);
    }
    return out;
}

// Income since the last collection plus the rest: 3.00 + 45.50 + 12.00 + 100.00 + 20.00.
constexpr std::array<int32_t, 8> kStart = {1500, 800, 300, 4550, 1200, 10000, 2000, 20350};

// Each test gets a till loaded with kStart, default configuration, and a window whose desk state
// is read from `desk` at every call. Help topics are recorded in helpTopics, and the clock is
// fixed.
class CashWindow : public ::testing::Test {
  protected:
    CashWindow() {
        App();
        config.Load(AppConfigData::Defaults());
        KassaData d;
        for (int i = 0; i < 8; ++i) {
            d.Set(i, kStart[i]);
        }
        kassa.Load(d);
        model = std::make_unique<KassaWindowModel>(kassa, config, SomeTexts(), "ООО Связь");
        window = std::make_unique<KassaWindow>(
            *model, [this] { return desk; }, [] { return LocalDateTime{2009, 3, 5, 9, 5, 7}; },
            printer, prompt, [this](int topic) { helpTopics.push_back(topic); });
    }

    KassaImage kassa;
    AppConfig config;
    DeskState desk;
    FakePrinter printer;
    ScriptedPrompt prompt;
    std::vector<int> helpTopics;
    std::unique_ptr<KassaWindowModel> model;
    std::unique_ptr<KassaWindow> window;
};

// The hook clears itself before clicking again, so any second print call would count a job without
// re-entering it. One job and the counters of a single collection show the second click and the
// close were ignored while printing.
TEST_F(CashWindow, ClicksWhileTheReceiptPrintsBookNothingMore) {
    window->Open(KassaMode::kCollection, 0);
    printer.whilePrinting = [this] {
        printer.whilePrinting = nullptr;
        window->CollectButton()->click();  // a second click, impatient
        window->close();                   // and the close box
    };
    const int result = ExecWith(*window, [&] {
        window->AmountField()->setText("10.00");
        window->CollectButton()->click();
    });
    EXPECT_EQ(result, kKassaCollected);
    EXPECT_EQ(printer.receiptJobs, 1);
    // One collection, as when nobody clicks twice.
    EXPECT_EQ(Counters(kassa)[kKassaRest], 1000);
    // 20350 + 1000 − 18050 = 3300: the total loses the income since the last collection and keeps
    // the 10.00 left in the till.
    EXPECT_EQ(Counters(kassa)[kKassaTotal], 20350 + 1000 - 18050);
}

TEST_F(CashWindow, CollectionModeShowsTheCountersAndBooksACollection) {
    // The 1234 passed to Open appears as the unclaimed amount 12.34.
    window->Open(KassaMode::kCollection, 1234);
    EXPECT_EQ(window->windowTitle(), "  Касса");
    EXPECT_EQ(window->Rows()->item(0, 0)->text(), "Аванс АПП :");
    EXPECT_EQ(window->Rows()->item(3, 1)->text(), "45.50");
    EXPECT_EQ(window->Rows()->item(7, 1)->text(), "203.50");
    EXPECT_EQ(window->UnclaimedAmount()->text(), "12.34");
    EXPECT_EQ(window->AmountField()->text(), "0.00");
    EXPECT_FALSE(window->CollectButton()->isHidden());
    EXPECT_TRUE(window->PrintButton()->isHidden());

    bool closedByCollect = false;
    bool readyToType = false;
    const int result = ExecWith(*window, [&] {
        // The field has the focus and its "0.00" is selected: the first key replaces it.
        readyToType = window->focusWidget() == window->AmountField() &&
                      window->AmountField()->selectedText() == "0.00";
        Press(window.get(), Qt::Key_F1);
        window->AmountField()->setText("10.00");
        window->CollectButton()->click();
        closedByCollect = !window->isVisible();
    });

    EXPECT_EQ(result, kKassaCollected);
    EXPECT_TRUE(readyToType);
    EXPECT_TRUE(closedByCollect);
    // F1 in collection mode asks for help topic 110.
    EXPECT_EQ(helpTopics, std::vector<int>{110});
    // The amounts were put to the operator before the collection was booked.
    ASSERT_EQ(prompt.Asked().size(), 1u);
    // 180.51 is refused as more than earned, so 180.50 is the most that can be collected. Leaving
    // 10.00, the question offers 180.50 − 10.00 = 170.50.
    EXPECT_EQ(prompt.Asked()[0].text, "Инкассировать 170.50?\nОставить в кассе - 10.00");
    EXPECT_EQ(printer.receiptJobs, 1);
    const std::array<int32_t, 8> after = Counters(kassa);
    EXPECT_EQ(after[kKassaRest], 1000);
    EXPECT_EQ(after[kKassaTotal], 20350 + 1000 - 18050);
    EXPECT_EQ(after[kKassaBoothCalls], 0);
}

// Each collection as the operator meets it: the message shown, whether the window stayed
// open after "Инкассировать", what it returned, and whether the till moved.
TEST_F(CashWindow, CollectionRefusalsReachTheOperator) {
    // One row per outcome; `asked` false means the amount was refused before any question was put.
    struct Case {
        const char* amount;
        bool printerWorks;
        bool administrator;
        const char* message;  // "" when none
        bool staysOpen;
        int result;
        bool confirmed = true;  // the answer to the amounts asked before the printout
        bool asked = true;      // whether they were asked
    };
    // Refused amounts close the window with 0 and no question. A failed print keeps the window
    // open and books nothing, unless the desk is an administrator's. Then the collection is booked
    // and the failure is reported.
    const Case cases[] = {
        {"180.51", true, false, "Денег введено больше,чем заработанно!", false, 0, true, false},
        {"-0.01", true, false, "Сумма не может быть отрицательной!", false, 0, true, false},
        {"99999999999", true, false, "Денег введено больше,чем заработанно!", false, 0, true,
         false},
        {"10", false, false, "Инкассация не произведена!!! Проверьте печать!\nout of paper", true,
         0},
        // The desk is read at the click: an administrator's collection is booked anyway.
        {"10", false, true, "Инкассация проведена, но не напечатана: out of paper", false, 2},
        {"abc", true, false, "", false, 2},  // reads as 0: everything is taken, once confirmed
        // A key typed after the field's "0.00": the window stays for the amount again.
        {"0.001", true, false, kAmountFinerThanKopeck, true, 0, true, false},
        // "No" to the amounts: nothing printed, nothing booked, the window stays.
        {"10", true, false, "", true, 0, false},
    };
    // Every case reloads kStart and uses a fresh scripted prompt, so a booked collection in one
    // case does not change the next. The model and the printer are shared.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        KassaData d;
        for (int i = 0; i < 8; ++i) {
            d.Set(i, kStart[i]);
        }
        kassa.Load(d);
        ScriptedPrompt fresh;
        if (c.asked) {
            fresh.Queue(c.confirmed ? PromptAnswer::Yes : PromptAnswer::No);
        }
        // The printer is shared across cases, so only an increase from this count shows a print in
        // this case.
        const int printed = printer.receiptJobs;
        printer.works = c.printerWorks;
        KassaWindow w(
            *model,
            [&] {
                return DeskState{c.administrator, false};
            },
            {}, printer, fresh);
        w.Open(KassaMode::kCollection, 0);

        bool openAfterCollect = false;
        const int result = ExecWith(w, [&] {
            w.AmountField()->setText(c.amount);
            w.CollectButton()->click();
            openAfterCollect = w.isVisible();
            // A window that the collect click left open is then closed by its close button, so its
            // result is that of closing without a collection.
            w.CloseButton()->click();
        });

        EXPECT_EQ(result, c.result);
        EXPECT_EQ(openAfterCollect, c.staysOpen);
        std::vector<PromptRequest> asked = fresh.Asked();
        ASSERT_GE(asked.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(asked[0].caption, "Инкассация");
            asked.erase(asked.begin());
        }
        // A receipt is printed only after the question was both asked and confirmed.
        EXPECT_EQ(printer.receiptJobs > printed, c.asked && c.confirmed);
        // An empty message means nothing further was put to the operator after the question.
        if (*c.message == '\0') {
            EXPECT_TRUE(asked.empty());
        } else {
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0].text, c.message);
            EXPECT_EQ(asked[0].icon, PromptIcon::Warning);
        }
        if (c.result == kKassaCollected) {
            EXPECT_NE(Counters(kassa), kStart);
        } else {
            EXPECT_EQ(Counters(kassa), kStart);
        }
    }
}

// With fiscal reports on and the fiscal device online, the view-mode print goes to the fiscal
// queue. The receipt count stays 0 through the whole test.
TEST_F(CashWindow, ViewModePrintsTheCashReportAndReturnsOneHoweverClosed) {
    config.Set(appcfg::kReportsToFiscal, true);
    config.Set(appcfg::kReceiptDevice, 1);
    desk.fiscalOnline = true;

    window->Open(KassaMode::kView, 0);
    EXPECT_TRUE(window->CollectButton()->isHidden());
    EXPECT_TRUE(window->AmountField()->isHidden());
    EXPECT_FALSE(window->PrintButton()->isHidden());
    int result = ExecWith(*window, [&] {
        window->PrintButton()->click();
        EXPECT_TRUE(window->isVisible());  // printing does not close the window
        Press(window.get(), Qt::Key_F1);
        window->CloseButton()->click();
    });
    EXPECT_EQ(result, kKassaViewClosed);
    EXPECT_EQ(printer.fiscalDocuments, 1);
    // F1 in view mode asks for topic 111, not collection mode's 110.
    EXPECT_EQ(helpTopics, std::vector<int>{111});

    window->Open(KassaMode::kView, 0);
    result = ExecWith(*window, [&] { Press(window.get(), Qt::Key_Escape); });
    EXPECT_EQ(result, kKassaViewClosed);

    // A collection window closed without a collection returns 0.
    window->Open(KassaMode::kCollection, 0);
    result = ExecWith(*window, [&] { window->CloseButton()->click(); });
    EXPECT_EQ(result, kKassaNotCollected);
    EXPECT_EQ(Counters(kassa), kStart);
    EXPECT_EQ(printer.receiptJobs, 0);
}

// Without Open, exec returns at once with kKassaNotCollected and the window is never shown.
TEST_F(CashWindow, NeverShownWithoutAnOpenModel) {
    EXPECT_EQ(window->exec(), kKassaNotCollected);
    EXPECT_FALSE(window->isVisible());
}

class TopUp : public ::testing::Test {
  protected:
    // Members are built in declaration order, so `app` exists before any widget and `dialog`,
    // declared last, gets a model, prompt and help list that are already built.
    TopUp() : dialog(model, prompt, [this](int topic) { helpTopics.push_back(topic); }) {}

    QApplication& app = App();  // before any widget
    TopUpDialogModel model;
    ScriptedPrompt prompt;
    std::vector<int> helpTopics;
    TopUpDialog dialog;
};

// Amounts are read into hundredths: "12.5" gives 1250, "0.29" gives 29. Zero, negative,
// non-numeric and oversized input each put the same error message and reject. Cancel and Escape
// reject silently.
TEST_F(TopUp, YieldsTheAmountOrNothing) {
    struct Case {
        const char* typed;
        std::function<void(TopUpDialog&)> finish;
        std::optional<int32_t> amount;
        bool message;
    };
    const auto enter = [](TopUpDialog& d) { Press(d.AmountField(), Qt::Key_Return); };
    const auto apply = [](TopUpDialog& d) { d.ApplyButton()->click(); };
    const auto cancel = [](TopUpDialog& d) { d.CancelButton()->click(); };
    const auto escape = [](TopUpDialog& d) { Press(d.AmountField(), Qt::Key_Escape); };
    const Case cases[] = {
        {"12.5", enter, 1250, false},          {"0.29", apply, 29, false},
        {"0.00", apply, std::nullopt, true},   {"-5", enter, std::nullopt, true},
        {"x", apply, std::nullopt, true},      {"99999999999", apply, std::nullopt, true},
        {"12.5", cancel, std::nullopt, false}, {"12.5", escape, std::nullopt, false},
    };
    // The prompt is shared by all cases, so its list of requests keeps growing; `messages` counts
    // the error messages expected so far.
    int messages = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The line shows the second argument of Open as the booth number.
        dialog.Open(2, 3);  // one dialog for the whole run, reused
        EXPECT_EQ(dialog.windowTitle(), " Доплата");
        EXPECT_EQ(dialog.BoothLine()->text(), "Кабина - 3");
        EXPECT_EQ(dialog.AmountField()->text(), "0.00");

        const int result = ExecWith(dialog, [&] {
            dialog.AmountField()->setText(c.typed);
            c.finish(dialog);
        });

        EXPECT_EQ(dialog.Amount(), c.amount);
        EXPECT_EQ(result, c.amount ? QDialog::Accepted : QDialog::Rejected);
        // After every run, accepted or not, the field is back at "0.00" for the next Open.
        EXPECT_EQ(dialog.AmountField()->text(), "0.00");
        const std::vector<PromptRequest> asked = prompt.Asked();
        if (c.message) {
            ++messages;
            ASSERT_EQ(asked.size(), std::size_t(messages));
            EXPECT_EQ(asked.back().text, "Доплата не внесена!\nВведите правильно сумму доплаты!");
            EXPECT_EQ(asked.back().caption, "Ошибка внесения доплаты");
        }
        EXPECT_EQ(asked.size(), std::size_t(messages));
    }
}

TEST_F(TopUp, F1AsksForItsHelpTopic) {
    dialog.Open(0, 1);
    ExecWith(dialog, [&] { Press(&dialog, Qt::Key_F1); });
    // F1 in the dialog asks for topic 105. The dialog then closes through ExecWith's reject, which
    // leaves no amount.
    EXPECT_EQ(helpTopics, std::vector<int>{105});
    EXPECT_EQ(dialog.Amount(), std::nullopt);
}

}  // namespace
}  // namespace miradel
