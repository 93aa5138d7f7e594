#pragma once
// The purge windows, one model for all eight ("Очистка базы...", "Очистка базы протокола",
// "Очистка базы невостребованных", "Очистка базы платежей", "Очистка базы аванса"): what differs
// between them comes from the store's table of purge windows. "Очистка" deletes the records
// dated up to the typed day inclusive, "Упаковка" gives the space of deleted records back.
#include <cstdint>
#include <optional>
#include <string>

#include "common/Clock.h"
#include "common/OperatorLogSink.h"
#include "common/OperatorPrompt.h"
#include "store/BDEUtil.h"
#include "store/Table.h"

namespace miradel {

// The purge window of a table ("INFO", "FPRINT" ...); nullptr for a table without one.
const PurgeWindow* PurgeWindowOf(std::string_view table);

class PurgeWindowModel {
  public:
    PurgeWindowModel(const PurgeWindow& window, Table& table, const Clock& clock,
                     OperatorLogSink& operatorLog);

    const PurgeWindow& Window() const { return window_; }
    // The date input becomes today ("05.03.09"), the status line "Готовность".
    void Open();

    std::string dateText;
    PurgeChoice choice = PurgeChoice::All;  // "Выбор типа", where the window has it

    const std::string& Status() const { return status_; }
    // "Очистка": the date read back as the table reads it goes into the input, then "База
    // очищена!" and the window's log event. A text that is no date, or a store that fails,
    // gives the message to show; nothing is deleted then.
    std::optional<PromptRequest> Purge();
    int64_t Deleted() const { return deleted_; }
    // "Упаковка": "Упаковано!" or "Ошибка!", and the window's log event.
    bool Pack();
    const std::string& PackDetail() const { return packDetail_; }
    // Closing: the status line back to "Готовность".
    void Close() { status_ = std::string(kPurgeReady); }

  private:
    void Log(int event);

    const PurgeWindow& window_;
    Table& table_;
    const Clock& clock_;
    OperatorLogSink& operatorLog_;
    std::string status_{kPurgeReady};
    int64_t deleted_ = 0;
    std::string packDetail_;
};

}  // namespace miradel
