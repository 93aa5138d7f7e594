#include "printing/ThreadPrintCheck.h"

#include <string>
#include <utility>

#include "printing/DocumentText.h"
#include "printing/DosCyrillic.h"
#include "printing/FiscalProtocolTexts.h"
#include "printing/InterruptedDocument.h"

namespace miradel {

namespace {

CheckQueue CopyOfAll(const CheckQueue& records) {
    CheckQueue copy;
    records.ForEach([&](const DataCheck& record) { copy.Push(CopyOf(record)); });
    return copy;
}

bool SentToRegister(int16_t command) {
    return command == kCheckText || command == kCheckSale || command == kCheckClose ||
           command == kCheckCancel;
}

// The register's answer to a cancel when it had no check open.
bool NothingToCancel(int32_t code) {
    return code == kM130EmptyCheck || code == kM130BadOperation;
}

// Only closed checks move the register's document count.
bool HoldsCheck(const CheckQueue& document) {
    bool check = false;
    document.ForEach(
        [&](const DataCheck& record) { check = check || record.command == kCheckClose; });
    return check;
}

}  // namespace

PrintCheck::PrintCheck(FiscalWorkerContext context, std::unique_ptr<M130Driver> driver,
                       OperatorPrompt& prompt, int comPortSetting)
    : context_(context), driver_(std::move(driver)), prompt_(prompt) {
    if (!driver_ || !driver_->Open(comPortSetting + 1)) {
        context_.flags.linkFailed = true;
        throw FiscalStartError(kPortOpenFailed);
    }
    const M130Driver::Answer serial = driver_->SerialNumber();
    lastResult_ = serial.code;
    if (serial.text.empty()) {
        // The connection is of no use; leaving it open would hold the port.
        driver_->Close();
        context_.flags.linkFailed = true;
        throw FiscalStartError(kNoSerialNumber);
    }
    connectionOpen_ = true;
    // A check left open by an office that stopped in the middle of it would take the lines of
    // whatever comes first. A check that did close moved the count and is judged by it when
    // re-offered; with nothing open the register just says so.
    driver_->CancelCheck();
}

PrintCheck::~PrintCheck() {
    if (driver_) {
        driver_->Close();
    }
}

int64_t PrintCheck::Step() {
    switch (phase_) {
        case Phase::kVerifyClose:
            return VerifyClose();
        case Phase::kCancelCheck:
            return CancelOpenCheck();
        case Phase::kRun:
            break;
    }
    if (executeNext_ && current_) {
        executeNext_ = false;
        return Execute();
    }
    Take();
    executeNext_ = true;
    return kTakePauseMs;
}

void PrintCheck::Take() {
    if (current_) {
        return;
    }
    if (!replay_.Empty()) {
        current_ = replay_.Pop();
        return;
    }
    current_ = context_.queue.ReportAndTake(lastResult_);
    if (!current_) {
        return;
    }
    if (document_.Empty()) {
        jobId_ = current_->jobId;
        resumeCheck_ = current_->resumed;
        tryStarting_ = true;
        tries_ = 0;
    }
    document_.Push(CopyOf(*current_));
    documentEnded_ = EndsDocument(*current_);
}

int64_t PrintCheck::Execute() {
    if (resumeCheck_) {
        resumeCheck_ = false;
        return Resume();
    }
    if (tryStarting_) {
        StartTry();
    }
    if (SentToRegister(current_->command)) {
        return Send();
    }
    const bool ends = EndsDocument(*current_);
    current_.reset();  // an end of document is done; other types are not for this register
    if (ends) {
        DocumentDone();
    }
    return Pause();
}

// The office stopped while this document was printing: the register's count says whether it
// printed; a text printout leaves no count, so the operator says.
int64_t PrintCheck::Resume() {
    CheckQueue rest = context_.queue.TakeRestOfDocument(*current_);
    rest.ForEach([&](const DataCheck& record) { document_.Push(CopyOf(record)); });
    documentEnded_ = true;
    replay_ = std::move(rest);

    std::optional<int32_t> before;
    if (current_->registerCountBefore >= 0 && HoldsCheck(document_)) {
        before = current_->registerCountBefore;
    }
    const std::optional<int32_t> now = before ? driver_->DocumentCount() : std::nullopt;
    const PromptRequest question =
        PrintedQuestion(Interruption::kOfficeStopped, DocumentReceipt(document_),
                        DocumentLines(document_, SaleCharge::kAmount));
    if (JudgePrinted(before, now, prompt_, question) == PrintedVerdict::kPrinted) {
        DocumentPrintedAnyway();
        return kCommandPauseMs;
    }
    // A check the stopped office left open would take this document's lines.
    driver_->CancelCheck();
    checkOpen_ = false;
    return Execute();
}

void PrintCheck::StartTry() {
    tryStarting_ = false;
    countBefore_ = driver_->DocumentCount();
    context_.queue.JobStarted(jobId_, countBefore_.value_or(-1));
}

int64_t PrintCheck::Send() {
    const int16_t command = current_->command;
    const int32_t ticket = current_->receiptNumber;
    const int32_t driverCode = Call(*current_);
    int code = driverCode;
    if (code != 0 && command == kCheckClose) {
        code = kM130CloseFailed;  // whatever the driver said
    }
    lastResult_ = code;
    const bool protocol = context_.flags.protocolOn;
    if (code != 0 && command != kCheckClose && protocol) {
        WriteRow(ticket, code, M130ProtocolText(code));
    }
    if ((command == kCheckClose || command == kCheckCancel) && protocol) {
        WriteRow(ticket, code, M130ProtocolText(code));
    }
    if (code != 0) {
        return Failed(command, driverCode);
    }
    if (command == kCheckSale) {
        checkOpen_ = true;
    } else if (command == kCheckClose || command == kCheckCancel) {
        checkOpen_ = false;
    }
    current_.reset();
    return Pause();
}

int32_t PrintCheck::Call(const DataCheck& record) {
    switch (record.command) {
        case kCheckText:
            return driver_->PrintText(M130Text(record.text));
        case kCheckSale:
            return driver_->SaleLine(M130Text(record.text), record.price, record.quantity,
                                     record.amount, static_cast<uint8_t>(record.argument));
        case kCheckClose:
            return driver_->CloseCheck(record.amount);
        default:
            return driver_->CancelCheck();
    }
}

int64_t PrintCheck::Failed(int16_t command, int32_t driverCode) {
    failedCode_ = lastResult_;
    current_.reset();  // document_ holds it; the document is sent again whole or set aside
    context_.queue.ReportStatus(lastResult_, true);
    if (command == kCheckClose && driverCode == kM130TransferError) {
        phase_ = Phase::kVerifyClose;  // the check may be out, and only its answer lost
        return kFailurePauseMs;
    }
    return FailedTry();
}

int64_t PrintCheck::VerifyClose() {
    phase_ = Phase::kRun;
    const std::optional<int32_t> now = countBefore_ ? driver_->DocumentCount() : std::nullopt;
    const PromptRequest question =
        PrintedQuestion(Interruption::kAnswerLost, DocumentReceipt(document_),
                        DocumentLines(document_, SaleCharge::kAmount));
    if (JudgePrinted(countBefore_, now, prompt_, question) == PrintedVerdict::kPrinted) {
        DocumentPrintedAnyway();
        return kCommandPauseMs;
    }
    return FailedTry();
}

int64_t PrintCheck::FailedTry() {
    ++tries_;
    afterCancel_ = tries_ >= kMaxDocumentTries ? AfterCancel::kSetAside : AfterCancel::kSendAgain;
    phase_ = Phase::kCancelCheck;
    return kFailurePauseMs;
}

// The register may hold the check open after a refusal; lines sent again would join it.
int64_t PrintCheck::CancelOpenCheck() {
    const int32_t code = driver_->CancelCheck();
    if (code != 0 && !NothingToCancel(code)) {
        lastResult_ = code;
        context_.queue.ReportStatus(lastResult_, true);
        return kFailurePauseMs;  // tried again before anything else is sent
    }
    checkOpen_ = false;
    phase_ = Phase::kRun;
    if (afterCancel_ == AfterCancel::kSetAside) {
        SetAsideDocument();
        return kCommandPauseMs;
    }
    replay_ = CopyOfAll(document_);
    tryStarting_ = true;
    return kCommandPauseMs;
}

void PrintCheck::DocumentDone() {
    context_.queue.JobDone(jobId_);
    document_.Clear();
    documentEnded_ = false;
    tries_ = 0;
}

void PrintCheck::DocumentPrintedAnyway() {
    WholeDocument();  // nothing of it is sent again
    replay_.Clear();
    current_.reset();
    checkOpen_ = false;
    lastResult_ = 0;
    context_.queue.JobDone(jobId_);
    tries_ = 0;
}

void PrintCheck::SetAsideDocument() {
    CheckQueue whole = WholeDocument();
    replay_.Clear();
    current_.reset();
    SetAsideNote note;
    note.code = failedCode_;
    note.error = kFiscalErrorPrefix + std::to_string(failedCode_) + " (" +
                 M130ProtocolText(failedCode_) + ")";
    note.when = context_.clock.Now();
    note.lines = DocumentLines(whole, SaleCharge::kAmount);
    if (context_.flags.protocolOn) {
        WriteRow(DocumentReceipt(whole), failedCode_, kSetAsideText);
    }
    context_.queue.SetAside(std::move(whole), std::move(note));
    tries_ = 0;
    lastResult_ = 0;  // the error stands on the status line while the document is set aside
}

// The document as taken so far and the rest of it still queued; document_ is left empty.
CheckQueue PrintCheck::WholeDocument() {
    CheckQueue whole = std::move(document_);  // leaves document_ empty
    if (!documentEnded_ && whole.Front() != nullptr) {
        whole.Append(context_.queue.TakeRestOfDocument(*whole.Front()));
    }
    documentEnded_ = false;
    return whole;
}

void PrintCheck::WriteRow(int32_t ticket, int code, const std::string& text) {
    FiscalProtocolRow row;
    row.ticket = ticket;
    row.flag = static_cast<int16_t>(code);
    row.desr = text;
    row.when = context_.clock.Now();
    context_.protocol.Append(row);
}

void PrintCheck::Finish() {
    // A check left open would take the next document's lines: it is cancelled, and the
    // document goes back whole, from its first record. Otherwise only what was not sent goes
    // back: the record in hand and the rest of a replay.
    const bool whole = phase_ != Phase::kRun || checkOpen_;
    if (checkOpen_ || phase_ == Phase::kCancelCheck) {
        driver_->CancelCheck();
    }
    CheckQueue back;
    if (whole) {
        back = std::move(document_);
    } else {
        if (current_) {
            back.Push(std::move(current_));
        }
        back.Append(std::move(replay_));
    }
    current_.reset();
    replay_.Clear();
    document_.Clear();
    phase_ = Phase::kRun;
    checkOpen_ = false;
    context_.queue.GiveBack(std::move(back));
    if (driver_) {
        driver_->Close();
    }
    connectionOpen_ = false;
}

}  // namespace miradel
