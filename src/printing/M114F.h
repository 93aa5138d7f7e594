#pragma once
// M114F, the Меркурий 114.1Ф worker.
//
// Every record is executed once and released. A failing operation first asks the operator
// whether to retry it (through the component's printer error event); the same failure coming
// back at once is retried after a pause that grows (1 s, 2 s … 30 s), without the question,
// until a minute has passed since it was asked, so a register that keeps refusing and an
// operator (or a console) answering "retry" at once cannot spin; when it still fails the
// error goes to the status line and the document is never printed in part: the open fiscal
// document is cancelled, the rest of the document is skipped and the whole of it is set aside
// in the print queue's list. A failure that may have come after the document was out (its
// closing operation unanswered) is first checked against the register's document count, or
// put to the operator when the count cannot tell. A document re-offered after the office
// stopped while it printed is checked the same way before it is printed.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "common/OperatorPrompt.h"
#include "printing/DataCheck.h"
#include "printing/FiscalDrivers.h"
#include "printing/FiscalWorker.h"

namespace miradel {

inline constexpr const char* kRetryQuestion = "Ошибка печати ККМ!\nПовторить или отменить?";
inline constexpr const char* kRetryCaption = "Ошибка ККМ!";
inline constexpr const char* kNoLastCheck = "В буфере нет данных чека!";
inline constexpr const char* kNoLastCheckCaption = "Копия чека";
inline constexpr const char* kCancelledByOperator = "Отменено оператором";

// The pacing of a failure the operator chose to retry.
inline constexpr int64_t kFirstRetryPauseMs = 1000;
inline constexpr int64_t kLongestRetryPauseMs = 30000;
inline constexpr int64_t kAskAgainAfterMs = 60000;

class M114F final : public FiscalWorker, private M114Listener {
  public:
    // Sets the port ("COM - ККМ" + 1), 9600 baud and the password, then opens the component.
    // When it cannot open: raises the link failure flag, releases the component and throws
    // FiscalStartError.
    M114F(FiscalWorkerContext context, std::unique_ptr<M114Component> component,
          OperatorPrompt& prompt, int comPortSetting, const std::string& passwordUtf8);
    ~M114F() override;

    int64_t Step() override;
    void Finish() override;

    int LastResult() const { return lastResult_; }
    int ExtendedCode() const { return extended_; }
    int LineCounter() const { return line_; }
    bool NonFiscalOpen() const { return nonFiscalOpen_; }
    bool QuestionShowing() const { return questionShowing_; }

  private:
    void Take();
    void Run();
    bool Resume();
    void StartDocument();
    void Execute(const DataCheck& record);
    void OpenSale();
    void Failed(const M114Error& error, const DataCheck& record);
    void CancelRequested();
    void CancelDocument();
    void DocumentDone();
    void DocumentPrintedAnyway();
    void SetAsideDocument(const std::string& why);
    CheckQueue WholeDocument();
    void ClearResult();
    void WriteRow(const DataCheck* record, int code, const std::string& text,
                  std::optional<int16_t> extended = std::nullopt);
    bool IsError() const { return lastResult_ != 0 && lastResult_ != -1; }

    void OnPrinterError(int32_t code, int32_t extended) override;
    int32_t OnStatusUpdate(int32_t status) override;

    FiscalWorkerContext context_;
    std::unique_ptr<M114Component> component_;
    OperatorPrompt& prompt_;

    std::unique_ptr<DataCheck> current_;
    CheckQueue document_;                 // the document so far, every record as taken
    bool documentEnded_ = false;          // document_ holds its end record
    CheckQueue rest_;                     // the rest of a re-offered document, to run next
    int64_t jobId_ = 0;                   // the document's print job
    bool resumeCheck_ = false;            // it was re-offered: did it print before the stop?
    bool documentStarting_ = false;       // its first record is still to run
    std::optional<int32_t> countBefore_;  // the register's count before the document
    bool fiscalOpen_ = false;             // this worker opened a sale document not yet closed
    int lastResult_ = -1;
    int extended_ = 0;
    int line_ = 0;
    bool nonFiscalOpen_ = false;
    std::atomic<bool> questionShowing_{false};
    bool executeNext_ = false;
    // The failure the operator last chose to retry, while it keeps coming back.
    struct Retrying {
        int32_t code = 0;
        int32_t extended = 0;
        int64_t askAgainAtMs = 0;
        int64_t pauseMs = kFirstRetryPauseMs;
    };
    std::optional<Retrying> retrying_;
    bool stopping_ = false;  // a stop ended a retry's pause
};

}  // namespace miradel
