/*
 * Bills incoming faxes at the desk. Load sets context_, reads the receipt and report texts and
 * offers the module on the shelf, so it must run before any other method. List and Settle do their
 * work inside context_->onEngine and share settled_, the numbers paid in this run. List uses
 * settled_ to show those faxes as paid even where the table's FLAG is not yet updated. Settle
 * stages the FLAG update, bills the till, notes the movement, may queue a fiscal check, and leaves
 * the paper receipt until the ledger is durable. Report builds on List, and RegisterDesk wires the
 * two windows and the headless "fax" command to these methods.
 */
#include "services/fax/FaxModule.h"

#include "services/fax/FaxReportModel.h"
#include "services/fax/FaxWindowModel.h"

#include <limits>

#include <fmt/format.h>

#include "app/wiring/ledger/FiscalJobs.h"
#include "common/JournalRecord.h"
#include "common/Money.h"
#include "common/OperatorLogEvent.h"
#include "common/ServiceShelf.h"
#include "state/AppConfigFields.h"
#include "state/Kassa.h"
#include "store/BDEUtil.h"
#include "store/DateValue.h"

namespace miradel {

using namespace appcfg;

// Either text file failing stops loading before Offer, so a module without its texts is never put
// on the shelf.
std::optional<LoadError> FaxModule::Load(ModuleContext& context) {
    context_ = &context;
    if (auto error = LoadFaxReceiptTexts(context.workDir, texts_)) {
        return error;
    }
    if (auto error = LoadFaxReportTexts(context.workDir, reportTexts_)) {
        return error;
    }
    context.shelf.Offer<FaxModule>(*this);
    return std::nullopt;
}

void FaxModule::Shutdown(ModuleContext& context) {
    // Withdraws only when the shelf still holds this instance, so another FaxModule offered in its
    // place stays.
    if (context.shelf.Find<FaxModule>() == this) {
        context.shelf.Withdraw<FaxModule>();
    }
}

bool FaxModule::PrintReport(const std::string& from, const std::string& to,
                            const ReportFigures& f) {
    PrintJobQueue* printer = context_->ReceiptPrinter();
    // The sum is cast to Money below, so a figure above the int32 maximum is refused rather than
    // cut down; no receipt printer also means false.
    if (printer == nullptr || f.paidSum > std::numeric_limits<int32_t>::max()) {
        return false;
    }
    const ReceiptLayout layout = ReceiptLayout::From(context_->config.Copy());
    RawJob job;
    // Receipt text 15 is the organisation line that follows the title.
    job.lines = ComposeFaxReport(reportTexts_, context_->shelf.Need<ReceiptTexts>().Text(15), from,
                                 to, f.paid, static_cast<Money>(f.paidSum));
    // Form feed only when the layout is for a laser printer.
    job.settings.formFeed = layout.laserPrinter;
    printer->Submit(std::move(job));
    return true;
}

void FaxModule::PrintReceipt(const FaxRecord& fax, Money paid) {
    const AppConfigData config = context_->config.Copy();
    // With a fiscal register as the receipt device nothing is printed here, because Settle queues
    // a fiscal check for it instead.
    if (!config.Get(kPrintIncomingFax) || config.Get(kReceiptDevice) != kReceiptPrinter) {
        return;
    }
    SubmitReceipt(fax, paid);
}

// No configuration check here, so Reprint prints whatever kPrintIncomingFax says; false only when
// there is no receipt printer.
bool FaxModule::SubmitReceipt(const FaxRecord& fax, Money paid) {
    PrintJobQueue* printer = context_->ReceiptPrinter();
    if (printer == nullptr) {
        return false;
    }
    RawJob job;
    const ReceiptLayout layout = ReceiptLayout::From(context_->config.Copy());
    job.lines = ComposeFaxReceipt(texts_, fax, paid, layout);
    job.settings.formFeed = layout.laserPrinter;
    printer->Submit(std::move(job));
    return true;
}

bool FaxModule::ReceiptsOnPrinter() const {
    return context_->config.Get(kReceiptDevice) == kReceiptPrinter;
}

std::vector<FaxRecord> FaxModule::List(FaxView view) {
    std::vector<FaxRecord> shown;
    context_->onEngine([&] {
        for (FaxRecord& r : ReadFaxRecords(context_->store.APPD_MAIN())) {
            // A fax settled in this run gets flag 1 even while the table still carries its old
            // FLAG, so the filter below and callers treat it as paid.
            if (settled_.count(r.number) != 0) {
                r.flag = 1;
            }
            // kAll keeps every record; otherwise (view == kPaid) == Paid() keeps paid faxes for
            // kPaid and unpaid ones for kUnpaid.
            if (view == FaxView::kAll || (view == FaxView::kPaid) == r.Paid()) {
                shown.push_back(std::move(r));
            }
        }
    });
    return shown;
}

// The checks run in this order: already settled in this run, record missing, record already paid,
// amount too large. Each failure returns an "error" answer before anything is staged, so a fax is
// billed at most once.
std::string FaxModule::Settle(int32_t number) {
    std::string answer;
    context_->onEngine([&] {
        if (settled_.count(number) != 0) {
            answer = fmt::format("error fax {} is paid already", number);
            return;
        }
        const std::optional<FaxRecord> fax = FindFaxRecord(context_->store.APPD_MAIN(), number);
        if (!fax) {
            answer = fmt::format("error no fax {}", number);
            return;
        }
        if (fax->Paid()) {
            answer = fmt::format("error fax {} is paid already", number);
            return;
        }
        // The pages at today's price: the record keeps what it cost when it came in.
        const int64_t price = context_->config.Get(kFaxPagePrice);
        // Computed in int64 so that pages times price cannot overflow before the comparison. For
        // example, 3 pages at a price of 250 give 750 hundredths.
        const int64_t amount = int64_t{fax->pages} * price;
        if (fax->pages < 0 || price < 0 || amount > std::numeric_limits<int32_t>::max()) {
            answer = fmt::format("error fax {}: {} pages at {} do not fit in the till", number,
                                 fax->pages, MoneyReceiptText(static_cast<Money>(price)));
            return;
        }
        KassaImage& kassa = context_->shelf.Need<KassaImage>();
        // The FLAG update is staged first. If the ledger refuses it, the till, the money log and
        // settled_ are left untouched.
        if (!context_->ledger.Stage(JournalRecord::Update("ENTERFAX")
                                        .Set("FLAG", int64_t{1})
                                        .Where("NUMBER", int64_t{number}))) {
            answer = fmt::format("error fax {}: its record cannot be marked paid", number);
            return;
        }
        Kassa(kassa).BillIncomingFax(static_cast<Money>(amount));
        context_->ledger.Note({MoneyMoveKind::kFaxSettle, -1, 0, number, static_cast<Money>(amount),
                               context_->clock.Now()});
        // Recorded only after billing, so a second Settle in this run answers "paid already"
        // before the table shows FLAG 1.
        settled_.insert(number);
        // A fiscal check goes into the print-job journal with the movement, so it is printed
        // once, across crashes and register errors.
        const AppConfigData config = context_->config.Copy();
        const int device = config.Get(kReceiptDevice);
        // A fiscal check is queued only when incoming-fax printing is on and the device is not the
        // plain printer. If FiscalJobs is not on the shelf, no check is queued.
        if (config.Get(kPrintIncomingFax) && device != kReceiptPrinter) {
            if (FiscalJobs* jobs = context_->shelf.Find<FiscalJobs>()) {
                jobs->QueueWithMovement(
                    context_->ledger,
                    FaxCheckDocument(*fax, static_cast<Money>(amount), static_cast<Money>(price),
                                     config, context_->shelf.Need<ReceiptTexts>(), device));
            }
        }
        // Paper only for money that is kept.
        context_->ledger.AfterDurable([this, record = *fax, paid = static_cast<Money>(amount)] {
            PrintReceipt(record, paid);
        });
        answer = fmt::format("ok fax {} settled {}", number,
                             MoneyReceiptText(static_cast<Money>(amount)));
    });
    return answer;
}

namespace {

// SUMMA as units and hundredths split at the point; a text without a point counts 0.
int64_t SumOf(const std::string& text) {
    // A point at position 0 means no units. More than 9 unit digits are refused, which keeps stoll
    // and the product by 100 well inside int64.
    const std::size_t point = text.find('.');
    if (point == std::string::npos || point == 0 || point > 9) {
        return 0;
    }
    const std::string units = text.substr(0, point);
    // Only the first two digits after the point count. For example, "12.345" gives cents "34", so
    // the sum is 1234.
    std::string cents = text.substr(point + 1, 2);
    if (units.find_first_not_of("0123456789") != std::string::npos || cents.empty() ||
        cents.find_first_not_of("0123456789") != std::string::npos) {
        return 0;
    }
    // A single decimal digit is tenths. For example, "12.5" becomes cents "50", so the sum is 12 *
    // 100 + 50 = 1250; "12." has empty cents and gives 0.
    if (cents.size() == 1) {
        cents += '0';
    }
    return std::stoll(units) * 100 + std::stoll(cents);
}

}  // namespace

bool FaxModule::Reprint(const FaxRecord& fax) {
    // Uses the sum stored on the record, not the current page price.
    return SubmitReceipt(fax, static_cast<Money>(SumOf(fax.sum)));
}

std::optional<FaxModule::ReportFigures> FaxModule::Report(std::string_view from,
                                                          std::string_view to) {
    const std::optional<CalendarDate> begin = ParseDate(from);
    const std::optional<CalendarDate> end = ParseDate(to);
    // Either date failing to parse makes the whole report nullopt.
    if (!begin || !end) {
        return std::nullopt;
    }
    const std::string first = IsoText(*begin);
    const std::string last = IsoText(*end);
    ReportFigures figures;
    for (const FaxRecord& r : List(FaxView::kAll)) {
        // ISO texts of equal length compare like dates, so this string test keeps both end dates
        // inclusive.
        if (r.date < first || r.date > last) {
            continue;
        }
        ++figures.total;
        if (r.Paid()) {
            ++figures.paid;
            // The sum comes from each record's stored SUMMA text, read by SumOf; an unreadable
            // text adds 0.
            figures.paidSum += SumOf(r.sum);
        }
    }
    return figures;
}

void FaxModule::RegisterDesk(DeskRegistry& desk) {
    // Each window command opens a fresh model, runs the window, then closes the model, and returns
    // whether the window reported it applied.
    desk.Command(MenuCommand::kIncomingFax, [this](WindowOpener& windows) {
        FaxWindowModel model(*this);
        model.Open();
        const bool applied = windows.Open(model);
        model.Close();
        return applied;
    });
    desk.Command(MenuCommand::kIncomingFaxReport, [this](WindowOpener& windows) {
        FaxReportModel model(*this, context_->clock);
        model.Open();
        const bool applied = windows.Open(model);
        model.Close();
        return applied;
    });
    desk.Headless(
        "fax",
        [this](std::string_view, const std::vector<std::string>& args,
               HeadlessDesk&) -> std::vector<std::string> {
            const std::string usage =
                "error fax list [all|paid|unpaid] | fax settle NUMBER | fax report FROM TO [print]";
            try {
                // "list" takes at most one view word and defaults to unpaid; an unknown word or
                // extra arguments answer with the usage line.
                if (!args.empty() && args[0] == "list" && args.size() <= 2) {
                    const std::string which = args.size() == 2 ? args[1] : "unpaid";
                    FaxView view = FaxView::kUnpaid;
                    if (which == "all") {
                        view = FaxView::kAll;
                    } else if (which == "paid") {
                        view = FaxView::kPaid;
                    } else if (which != "unpaid") {
                        return {usage};
                    }
                    std::vector<std::string> lines;
                    for (const FaxRecord& r : List(view)) {
                        lines.push_back(fmt::format(
                            "fax {} operator {} pages {} duration {} sum {} date {} time {} {}",
                            r.number, r.operatorNumber, r.pages, r.duration, r.sum, r.date, r.time,
                            r.Paid() ? "paid" : "unpaid"));
                    }
                    // lines.size() is taken before the push, so it equals the number of faxes
                    // listed.
                    lines.push_back(fmt::format("ok {} faxes", lines.size()));
                    return lines;
                }
                const bool print = args.size() == 4 && args[3] == "print";
                // "report" takes exactly two dates, or two dates followed by "print".
                if ((args.size() == 3 || print) && args[0] == "report") {
                    const std::optional<ReportFigures> f = Report(args[1], args[2]);
                    if (!f) {
                        // The echoed dates are cut to 20 characters each.
                        return {"error dates as dd.mm.yyyy expected: " + args[1].substr(0, 20) +
                                " " + args[2].substr(0, 20)};
                    }
                    if (print && !PrintReport(args[1], args[2], *f)) {
                        return {"error the report cannot be printed"};
                    }
                    // Hundredths shown as units and two digits, so a paidSum of 1505 prints as
                    // "15.05".
                    return {fmt::format("ok faxes {} paid {} sum {}.{:02}{}", f->total, f->paid,
                                        f->paidSum / 100, f->paidSum % 100,
                                        print ? " printed" : "")};
                }
                if (args.size() == 2 && args[0] == "settle") {
                    const std::string& text = args[1];
                    int64_t number = -1;
                    // Only 1 to 10 digits are read, which keeps stoll inside int64. The int32
                    // range test then refuses larger numbers, and an empty or non-digit text stays
                    // -1.
                    if (!text.empty() && text.size() <= 10 &&
                        text.find_first_not_of("0123456789") == std::string::npos) {
                        number = std::stoll(text);
                    }
                    if (number < 0 || number > std::numeric_limits<int32_t>::max()) {
                        return {"error not a fax number: " + text.substr(0, 20)};
                    }
                    return {Settle(static_cast<int32_t>(number))};
                }
            } catch (const std::exception& e) {
                // Any exception thrown while handling the command becomes an "error" answer
                // instead of escaping the handler.
                return {std::string("error ") + e.what()};
            }
            return {usage};
        });
}

}  // namespace miradel
