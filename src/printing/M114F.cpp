#include "printing/M114F.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "common/Cp1251.h"
#include "printing/DocumentText.h"
#include "printing/FiscalDriverAbi.h"
#include "printing/FiscalProtocolTexts.h"
#include "printing/InterruptedDocument.h"

namespace miradel {

namespace {

constexpr int32_t kBaudRate = 9600;
constexpr int32_t kHeaderColumn = 31;
constexpr int32_t kFeedLinesForCut = 6;
constexpr int32_t kCutterCanCut = 2;

// The whole part of a producer's number, kept inside int32 whatever the float holds.
int32_t WholePart(float value) {
    if (!std::isfinite(value)) {
        return 0;
    }
    const double whole = std::trunc(static_cast<double>(value));
    if (whole > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    if (whole < std::numeric_limits<int32_t>::min()) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(whole);
}

// Currency units to the component's fixed-point currency.
int64_t Currency(float units) {
    if (!std::isfinite(units) || std::fabs(units) > 1e12f) {
        return 0;
    }
    return std::llround(static_cast<double>(units) * MIRADEL_M114_CURRENCY_SCALE);
}

std::string LineOf(const std::string& utf8) {
    return Utf8ToCp1251(utf8) + "\r\n";
}

// The operations after which a document is out of the register.
bool CompletesDocument(int16_t command) {
    return command == kCheckClose || command == kCheckCloseNonFiscal || command == kCheckOpenDay ||
           command == kCheckXReport || command == kCheckZReport || command == kCheckCopyLast;
}

}  // namespace

M114F::M114F(FiscalWorkerContext context, std::unique_ptr<M114Component> component,
             OperatorPrompt& prompt, int comPortSetting, const std::string& passwordUtf8)
    : context_(context), component_(std::move(component)), prompt_(prompt) {
    try {
        if (!component_) {
            throw M114Error(0, 0);
        }
        component_->SetListener(this);
        component_->SetPortNum(comPortSetting + 1);
        component_->SetBaudRate(kBaudRate);
        component_->SetPassword(Utf8ToCp1251(passwordUtf8));
        component_->Open();
    } catch (const M114Error&) {
        context_.flags.linkFailed = true;
        component_.reset();
        throw FiscalStartError(kPortOpenFailed);
    }
    // A fiscal document left open by an office that stopped in the middle of it would refuse
    // whatever comes first (the operator's registration at the login, before the document is
    // re-offered). A check that did close moved the count and is judged by it when re-offered.
    CancelDocument();
}

M114F::~M114F() = default;

int64_t M114F::Step() {
    if (!executeNext_) {
        Take();
        executeNext_ = true;
        return kTakePauseMs;
    }
    executeNext_ = false;
    if (context_.flags.cancelRequested.exchange(false)) {
        CancelRequested();
    } else if (current_) {
        Run();
    }
    if (!stopping_) {
        current_.reset();  // a record the stop cut short goes back with the rest (Finish)
    }
    return IsError() ? kFailurePauseMs : kCommandPauseMs;
}

void M114F::Take() {
    if (!rest_.Empty()) {
        current_ = rest_.Pop();
        return;
    }
    current_ = context_.queue.ReportAndTake(lastResult_);
    if (!current_) {
        return;
    }
    if (document_.Empty()) {
        jobId_ = current_->jobId;
        resumeCheck_ = current_->resumed;
        documentStarting_ = true;
    }
    document_.Push(CopyOf(*current_));
    documentEnded_ = EndsDocument(*current_);
}

void M114F::Run() {
    if (resumeCheck_) {
        resumeCheck_ = false;
        if (!Resume()) {
            return;
        }
    }
    if (documentStarting_) {
        StartDocument();
    }
    try {
        Execute(*current_);
        retrying_.reset();  // the register took it: a later failure is asked about anew
        if (EndsDocument(*current_)) {
            DocumentDone();
        }
    } catch (const M114Error& error) {
        Failed(error, *current_);
    }
}

// The office stopped while this document was printing: the register's count says whether it
// printed, or the operator does. False when it did: nothing of it is run.
bool M114F::Resume() {
    CheckQueue more = context_.queue.TakeRestOfDocument(*current_);
    more.ForEach([&](const DataCheck& record) { document_.Push(CopyOf(record)); });
    documentEnded_ = true;
    rest_ = std::move(more);

    std::optional<int32_t> before;
    if (current_->registerCountBefore >= 0) {
        before = current_->registerCountBefore;
    }
    const std::optional<int32_t> now = before ? component_->DocumentCount() : std::nullopt;
    const PromptRequest question =
        PrintedQuestion(Interruption::kOfficeStopped, DocumentReceipt(document_),
                        DocumentLines(document_, SaleCharge::kPrice));
    if (JudgePrinted(before, now, prompt_, question) == PrintedVerdict::kPrinted) {
        DocumentPrintedAnyway();
        return false;
    }
    CancelDocument();  // a check the stopped office left open would refuse this one
    return true;
}

void M114F::StartDocument() {
    documentStarting_ = false;
    countBefore_ = component_->DocumentCount();
    context_.queue.JobStarted(jobId_, countBefore_.value_or(-1));
}

void M114F::Execute(const DataCheck& record) {
    M114Component& c = *component_;
    switch (record.command) {
        case kCheckOpenFiscal:
            OpenSale();
            break;
        case kCheckSale:
            c.AddCustom(Utf8ToCp1251(record.text), line_, 0);
            ++line_;
            c.AddItem(MIRADEL_M114_ITEM_GOODS, Currency(record.price), WholePart(record.amount),
                      record.argument, WholePart(record.quantity), line_);
            ++line_;
            break;
        case kCheckClose:
            c.AddTotal(line_, 0);
            ++line_;
            c.AddPay(MIRADEL_M114_PAY_CASH, Currency(record.amount), line_, 0);
            ++line_;
            c.AddChange(line_, 0);
            ++line_;
            if (c.Model() == MIRADEL_M114_MODEL_114_1FMD) {
                c.AddRegNumber(line_, 0);
            }
            c.CloseFiscalDoc();
            fiscalOpen_ = false;
            break;
        case kCheckOpenNonFiscal:
            nonFiscalOpen_ = true;
            c.PrintNonFiscal(LineOf(record.text), MIRADEL_M114_NONFISCAL_FIRST);
            break;
        case kCheckText:
            c.PrintNonFiscal(LineOf(record.text), 0);
            break;
        case kCheckCloseNonFiscal:
            c.PrintNonFiscal(LineOf(record.text), MIRADEL_M114_NONFISCAL_LAST);
            nonFiscalOpen_ = false;
            break;
        case kCheckCancel:
            c.CancelFiscalDoc();
            fiscalOpen_ = false;
            break;
        case kCheckFeedAndCut:
            if (c.Cutter() >= kCutterCanCut) {
                c.FeedAndCut(kFeedLinesForCut);
            }
            break;
        case kCheckOpenDay:
            c.OpenDay(record.argument);
            if (context_.flags.protocolOn) {
                WriteRow(&record, kM114DayOpened, M114ProtocolText(kM114DayOpened));
            }
            break;
        case kCheckXReport:
            c.XReport();
            break;
        case kCheckZReport:
            c.ZReport();
            break;
        case kCheckDrawer:
            c.ExternalPulse(1, 2, 2, 2);
            break;
        case kCheckSetClock:
            c.SynchronizeEcrDateTime(context_.clock.Now());
            break;
        case kCheckCopyLast:
            if (c.CheckEcrStatus() & MIRADEL_M114_STATUS_LAST_DOC) {
                c.CopyFiscalDoc();
            } else {
                prompt_.Ask(
                    {kNoLastCheck, kNoLastCheckCaption, PromptButtons::Ok, PromptIcon::Warning});
            }
            break;
        case kCheckEndOfDocument:
            if (record.feedAndCut && c.Cutter() >= kCutterCanCut) {
                c.FeedAndCut(record.argument);
            }
            ClearResult();
            // Whatever happened to its lines, a document ends here; a non-fiscal one left
            // marked open would stop every later failure from cancelling its check.
            nonFiscalOpen_ = false;
            if (context_.flags.protocolOn) {
                WriteRow(&record, 0, M114ProtocolText(0));
            }
            return;
        default:
            return;  // not a command of this register: discarded
    }
    ClearResult();
}

void M114F::OpenSale() {
    M114Component& c = *component_;
    c.OpenFiscalDoc(MIRADEL_M114_DOC_SALE);
    fiscalOpen_ = true;
    line_ = 0;
    for (int32_t header = 1; header <= 4; ++header) {
        c.AddHeaderLine(header, header - 1, 0);
    }
    c.AddSerialNumber(4, 0);
    c.AddDocNumber(4, kHeaderColumn);
    c.AddTaxPayerNumber(5, 0);
    c.AddDateTime(6, 0);
    c.AddReceiptNumber(6, kHeaderColumn);
    c.AddOperInfo(MIRADEL_M114_OPER_NUMBER | MIRADEL_M114_OPER_NAME, 7, 0);
    line_ = 8;
}

void M114F::Failed(const M114Error& error, const DataCheck& record) {
    if (stopping_) {
        return;  // not the register's failure: the stop cut a retry's pause short
    }
    lastResult_ = error.code();
    extended_ = error.extended();
    if (context_.flags.protocolOn) {
        WriteRow(&record, lastResult_, M114ComponentErrorText(lastResult_),
                 static_cast<int16_t>(extended_));
    }
    context_.queue.ReportStatus(lastResult_, true);
    if (record.command == kCheckEndOfDocument) {
        DocumentDone();  // everything of it is out; only its feed or cut failed
        return;
    }
    // The count moving on means the document is out, whatever the error said. Without a count
    // only an unanswered closing operation leaves the question open.
    const std::optional<int32_t> now = countBefore_ ? component_->DocumentCount() : std::nullopt;
    const bool maybeOut = lastResult_ == kM114NoAnswer && CompletesDocument(record.command);
    if ((countBefore_ && now) || maybeOut) {
        const PromptRequest question =
            PrintedQuestion(Interruption::kAnswerLost, DocumentReceipt(document_),
                            DocumentLines(document_, SaleCharge::kPrice));
        if (JudgePrinted(countBefore_, now, prompt_, question) == PrintedVerdict::kPrinted) {
            DocumentPrintedAnyway();
            return;
        }
    }
    if (!nonFiscalOpen_) {
        CancelDocument();
    }
    SetAsideDocument(kFiscalErrorPrefix + std::to_string(lastResult_) + " (" +
                     M114ComponentErrorText(lastResult_) + ")");
}

// "Отменить транзакцию": the register's open fiscal document is cancelled and the document in
// hand, if any, is set aside whole rather than printed in part.
void M114F::CancelRequested() {
    const bool inHand = !document_.Empty();
    if (!nonFiscalOpen_ && (IsError() || fiscalOpen_ || inHand)) {
        CancelDocument();
    }
    if (inHand) {
        SetAsideDocument(kCancelledByOperator);
    }
    ClearResult();
}

void M114F::CancelDocument() {
    try {
        component_->CancelFiscalDoc();
    } catch (const M114Error&) {
        // Nothing open, or the register is gone: the error already shown stands.
    }
    fiscalOpen_ = false;
}

void M114F::DocumentDone() {
    context_.queue.JobDone(jobId_);
    document_.Clear();
    documentEnded_ = false;
}

void M114F::DocumentPrintedAnyway() {
    WholeDocument();  // nothing more of it is run
    rest_.Clear();
    current_.reset();
    nonFiscalOpen_ = false;
    fiscalOpen_ = false;
    ClearResult();
    context_.queue.JobDone(jobId_);
}

void M114F::SetAsideDocument(const std::string& why) {
    CheckQueue whole = WholeDocument();
    rest_.Clear();
    SetAsideNote note;
    note.code = lastResult_ == -1 ? 0 : lastResult_;
    note.error = why;
    note.when = context_.clock.Now();
    note.lines = DocumentLines(whole, SaleCharge::kPrice);
    if (context_.flags.protocolOn) {
        FiscalProtocolRow row;
        row.ticket = DocumentReceipt(whole);
        row.flag = static_cast<int16_t>(note.code);
        row.desr = kSetAsideText;
        row.when = note.when;
        row.exflag = static_cast<int16_t>(extended_);
        context_.protocol.Append(row);
    }
    context_.queue.SetAside(std::move(whole), std::move(note));
    // As the document's end would: a non-fiscal document left marked open would stop every
    // later failure from cancelling its check.
    nonFiscalOpen_ = false;
    line_ = 0;
    ClearResult();
}

// The document as taken so far and the rest of it still queued; document_ is left empty.
CheckQueue M114F::WholeDocument() {
    CheckQueue whole = std::move(document_);  // leaves document_ empty
    if (!documentEnded_ && whole.Front() != nullptr) {
        whole.Append(context_.queue.TakeRestOfDocument(*whole.Front()));
    }
    documentEnded_ = false;
    return whole;
}

void M114F::ClearResult() {
    lastResult_ = 0;
    extended_ = 0;
}

void M114F::WriteRow(const DataCheck* record, int code, const std::string& text,
                     std::optional<int16_t> extended) {
    FiscalProtocolRow row;
    if (record) {
        row.ticket = record->receiptNumber;
    }
    row.flag = static_cast<int16_t>(code);
    row.desr = text;
    row.when = context_.clock.Now();
    row.exflag = extended.value_or(0);
    context_.protocol.Append(row);
}

void M114F::OnPrinterError(int32_t code, int32_t extended) {
    const int64_t now = context_.clock.MonotonicMs();
    if (retrying_ && retrying_->code == code && retrying_->extended == extended &&
        now < retrying_->askAgainAtMs) {
        // Retried a moment ago and refused the same way: tried again after a pause, unasked.
        const int64_t pause = retrying_->pauseMs;
        retrying_->pauseMs = std::min(pause * 2, kLongestRetryPauseMs);
        if (!context_.pause) {
            return;  // no way to wait here: the operation fails
        }
        if (!context_.pause(pause)) {
            stopping_ = true;  // the office stops: the document goes back whole (Finish)
            return;
        }
        component_->SetRetryOperation(true);
        return;
    }
    questionShowing_ = true;
    const PromptAnswer answer =
        prompt_.Ask({kRetryQuestion, kRetryCaption, PromptButtons::OkCancel, PromptIcon::Error});
    questionShowing_ = false;
    if (answer != PromptAnswer::Ok) {
        retrying_.reset();
        return;
    }
    const bool again = retrying_ && retrying_->code == code && retrying_->extended == extended;
    retrying_ = Retrying{code, extended, context_.clock.MonotonicMs() + kAskAgainAfterMs,
                         again ? retrying_->pauseMs : kFirstRetryPauseMs};
    component_->SetRetryOperation(true);
}

int32_t M114F::OnStatusUpdate(int32_t status) {
    if (!current_) {
        return status;
    }
    if (current_->command == kCheckOpenDay && status > 0) {
        if (context_.flags.protocolOn) {
            WriteRow(current_.get(), kM114DayWasOpen, M114ProtocolText(kM114DayWasOpen));
        }
        return status;
    }
    if (status < 0 && current_->command == kCheckZReport) {
        if (context_.flags.protocolOn) {
            WriteRow(current_.get(), kM114DayClosed, M114ProtocolText(kM114DayClosed));
        }
        return 0;
    }
    return status;
}

void M114F::Finish() {
    // A sale document left open would take the next document's lines: it is cancelled and
    // the document goes back whole. Otherwise only what was not run goes back.
    CheckQueue back;
    if (fiscalOpen_) {
        CancelDocument();
        back = std::move(document_);
    } else {
        if (current_) {
            back.Push(std::move(current_));
        }
        back.Append(std::move(rest_));
    }
    current_.reset();
    rest_.Clear();
    document_.Clear();
    context_.queue.GiveBack(std::move(back));
    component_.reset();
}

}  // namespace miradel
