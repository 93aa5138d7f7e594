#pragma once
// PrintCheck, the Меркурий 130Ф worker.
//
// The worker keeps a copy of every record of the document it is printing. When the register
// refuses one, the worker cancels the check the register may have left open (retrying the
// cancel until the register takes it) and sends the document again from its first record,
// then goes on with the rest of it from the print queue. After kMaxDocumentTries refused
// tries the document is set aside, whole, in the print queue's list, and the documents behind
// it print. A close that fails as if the register had not answered may have printed: the
// register's document count decides (or the operator, when the count cannot tell) before
// anything is sent again. A document re-offered after the office stopped while it printed is
// checked the same way before it is printed.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "common/OperatorPrompt.h"
#include "printing/DataCheck.h"
#include "printing/FiscalDrivers.h"
#include "printing/FiscalWorker.h"

namespace miradel {

// Full tries of one document before it is set aside.
inline constexpr int kMaxDocumentTries = 5;

class PrintCheck final : public FiscalWorker {
  public:
    // Opens the connection on "COM - ККМ" + 1 and reads the serial number. When the register
    // cannot be reached: raises the link failure flag and throws FiscalStartError.
    PrintCheck(FiscalWorkerContext context, std::unique_ptr<M130Driver> driver,
               OperatorPrompt& prompt, int comPortSetting);
    ~PrintCheck() override;

    int64_t Step() override;
    void Finish() override;

    // Any thread: the exit question mentions an open connection.
    bool ConnectionOpen() const { return connectionOpen_; }

    int LastResult() const { return lastResult_; }
    int FailedTries() const { return tries_; }

  private:
    enum class Phase {
        kRun,          // take a record, then send it
        kVerifyClose,  // a close went unanswered: did the check print?
        kCancelCheck,  // cancel the open check before the document is sent again
    };
    enum class AfterCancel { kSendAgain, kSetAside };

    void Take();
    int64_t Execute();
    int64_t Resume();
    int64_t Send();
    int32_t Call(const DataCheck& record);
    int64_t Failed(int16_t command, int32_t driverCode);
    int64_t VerifyClose();
    int64_t FailedTry();
    int64_t CancelOpenCheck();
    void StartTry();
    void DocumentDone();
    void DocumentPrintedAnyway();
    void SetAsideDocument();
    CheckQueue WholeDocument();
    void WriteRow(int32_t ticket, int code, const std::string& text);
    int64_t Pause() const { return lastResult_ == 0 ? kCommandPauseMs : kFailurePauseMs; }

    FiscalWorkerContext context_;
    std::unique_ptr<M130Driver> driver_;
    OperatorPrompt& prompt_;
    std::atomic<bool> connectionOpen_{false};

    Phase phase_ = Phase::kRun;
    AfterCancel afterCancel_ = AfterCancel::kSendAgain;
    std::unique_ptr<DataCheck> current_;  // taken, not yet sent
    CheckQueue document_;                 // the document so far, every record as taken
    int64_t jobId_ = 0;                   // its print job
    bool resumeCheck_ = false;            // it was re-offered: did it print before the stop?
    bool documentEnded_ = false;          // document_ holds its end record
    CheckQueue replay_;                   // records to send before taking from the queue
    bool tryStarting_ = false;            // the next record sent begins a try
    std::optional<int32_t> countBefore_;  // the register's count when the try began
    int tries_ = 0;                       // failed tries of the document
    int failedCode_ = 0;                  // the last failure's result code
    bool checkOpen_ = false;              // a sale line went in and no close or cancel since
    int lastResult_ = -1;
    bool executeNext_ = false;  // the wake after a take runs the record
};

}  // namespace miradel
