/*
 * Drives one raw print document through a TPrintRaw on a backend and turns each printer exception
 * or short write into a kept error text. Begin must succeed before PrintLine does anything. End
 * closes the document and is also run by the destructor. RunPrintJob strings the three together
 * and counts the lines that went through.
 */
#include "printing/raw/RawPrintJob.h"

namespace miradel {

RawPrintJob::RawPrintJob(RawPrinterBackend& backend, RawJobSettings settings)
    : backend_(backend), settings_(settings) {}

RawPrintJob::~RawPrintJob() {
    End();
}

// Only the first error text is kept, so the message names the cause and not a later failure while
// ending the job; failed_ is set on every call.
void RawPrintJob::Fail(std::string text) {
    failed_ = true;
    if (error_.empty()) {
        error_ = std::move(text);
    }
}

bool RawPrintJob::Begin(std::string_view title) {
    // A second Begin on the same object, or one after a failure, is refused; failed_ is never
    // cleared, so a failure lasts for the object's life.
    if (raw_ || failed_) {
        return false;
    }
    const PrinterLookup printer = backend_.CurrentPrinter();
    if (!printer.error.empty()) {
        Fail(printer.error);
        return false;
    }
    auto raw = std::make_unique<TPrintRaw>(backend_);
    try {
        raw->SetTitle(title);
        raw->SetPrinterName(printer.name);
        raw->BeginDoc();
    } catch (const EPrinter& e) {
        Fail(e.what());
        return false;
    }
    // raw_ is set only once the document began, so End never ends a document that did not start.
    raw_ = std::move(raw);
    return true;
}

bool RawPrintJob::PrintLine(std::string_view utf8) {
    if (!raw_ || failed_) {
        return false;
    }
    try {
        // A WriteLine result of 0 counts as the whole line written; any other value is reported as
        // a short write.
        if (raw_->WriteLine(EncodeForPrinter(utf8, settings_.encoding)) == 0) {
            return true;
        }
        Fail("Принтер принял строку не полностью");
    } catch (const EPrinter& e) {
        Fail(e.what());
    }
    return false;
}

bool RawPrintJob::End() {
    if (!raw_) {
        return false;
    }
    // ok starts false after a failed line, yet the form feed and EndDoc below still run.
    bool ok = !failed_;
    // The form feed also follows a printout cut short, so a laser printer ejects what it
    // got; a device already let go is not asked.
    if (settings_.formFeed && backend_.JobOpen()) {
        try {
            if (raw_->NewPage() != 0) {
                Fail("Принтер не принял перевод страницы");
                ok = false;
            }
        } catch (const EPrinter& e) {
            Fail(e.what());
            ok = false;
        }
    }
    try {
        raw_->EndDoc();
    } catch (const EPrinter& e) {
        Fail(e.what());
        ok = false;
    }
    // With raw_ reset, a second End, the destructor's included, returns false without touching the
    // printer.
    raw_.reset();
    return ok;
}

PrintOutcome RunPrintJob(RawPrinterBackend& backend, const RawJob& job) {
    PrintOutcome outcome;
    RawPrintJob print(backend, job.settings);
    if (!print.Begin(job.title)) {
        outcome.error = print.Error();
        return outcome;
    }
    for (const std::string& line : job.lines) {
        if (!print.PrintLine(line)) {
            break;
        }
        ++outcome.linesPrinted;
    }
    outcome.ok = print.End();
    outcome.error = print.Error();
    return outcome;
}

}  // namespace miradel
