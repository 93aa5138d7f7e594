#pragma once
// The window models of "Протокол работы фискального принтера" (the FPRINT grid, and the
// documents the worker set aside with the operator's two actions on them) and of
// "Очистка базы протокола" (its purge and pack). The Qt windows render these.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Clock.h"
#include "common/OperatorLogSink.h"
#include "common/PurgeTexts.h"
#include "printing/FiscalProtocolLog.h"
#include "printing/PrintQueue.h"

namespace miradel {

inline constexpr const char* kProtocolViewerCaption = "Протокол работы фискального принтера";
inline constexpr const char* kProtocolFromLabel = "Начальная дата чч.мм.гг.";
inline constexpr const char* kProtocolToLabel = "Конечная дата чч.мм.гг.";
inline constexpr std::array<std::string_view, 6> kProtocolColumns = {
    "Квитанция", "Результат операции", "Дата", "Время", "Код", "Доп. код"};

inline constexpr std::array<std::string_view, 5> kSetAsideColumns = {"№", "Квитанция", "Дата",
                                                                     "Время", "Ошибка"};

inline constexpr const char* kProtocolPurgeCaption = "Очистка базы протокола";

// "dd.mm.yy" (years 00..99 are 2000..2099) or "dd.mm.yyyy"; empty when not a calendar date.
std::optional<FiscalDate> ParseFieldDate(std::string_view text);
// The date fields' form, "dd.mm.yy".
std::string FieldDateText(const FiscalDate& date);

class FiscalProtocolViewerModel {
  public:
    struct Row {
        std::array<std::string, 6> cells;  // in the order of kProtocolColumns
        bool red = false;                  // FLAG is not 0
    };

    // A document set aside by the worker, kept whole in the print queue.
    struct SetAsideRow {
        int64_t id = 0;
        std::array<std::string, 5> cells;  // in the order of kSetAsideColumns
        std::vector<std::string> lines;    // the document's text, shown for the selected row
    };

    // `queue` may be null: the window then lists no set-aside documents.
    FiscalProtocolViewerModel(FiscalProtocolLog& log, const Clock& clock,
                              PrintQueue* queue = nullptr);

    // Both date fields become today; then a search and the set-aside list.
    void Open();
    void SetFromText(std::string text) { fromText_ = std::move(text); }
    void SetToText(std::string text) { toText_ = std::move(text); }
    const std::string& FromText() const { return fromText_; }
    const std::string& ToText() const { return toText_; }
    // "Поиск": rows with from <= _DATE <= to. False, and the grid left as it was, when a date
    // field does not hold a date.
    bool Search();
    // The filter the table is searched with: "_DATE >= %s AND _DATE <= %s" of the two texts.
    std::string FilterText() const;
    const std::vector<Row>& Rows() const { return rows_; }

    // The set-aside documents, oldest first, as the print queue holds them now.
    void RefreshSetAside();
    const std::vector<SetAsideRow>& SetAsideRows() const { return setAside_; }
    // "Повторить": the document goes back to the front of the print queue.
    // "Удалить": it is given up. Both refresh the list; false when the id is no longer there.
    bool RetrySetAside(int64_t id);
    bool DropSetAside(int64_t id);

  private:
    FiscalProtocolLog& log_;
    const Clock& clock_;
    PrintQueue* queue_;
    std::vector<SetAsideRow> setAside_;
    std::string fromText_;
    std::string toText_;
    std::vector<Row> rows_;
};

class FiscalProtocolPurgeModel {
  public:
    FiscalProtocolPurgeModel(FiscalProtocolLog& table, const Clock& clock,
                             OperatorLogSink& operatorLog);

    // The date input becomes today, the status line "Готовность".
    void Open();
    void SetDateText(std::string text) { dateText_ = std::move(text); }
    const std::string& DateText() const { return dateText_; }
    const std::string& Status() const { return status_; }
    // "Очистка": removes the rows up to and including the date, shows the date as the table
    // reads it back, "База очищена!", and logs event 11. False when the input is no date.
    bool Purge();
    // "Упаковка": "Упаковано!" or "Ошибка!", and event 30.
    bool Pack();
    // Closing the window: the status line goes back to "Готовность".
    void Close() { status_ = kPurgeReady; }

  private:
    FiscalProtocolLog& table_;
    const Clock& clock_;
    OperatorLogSink& operatorLog_;
    std::string dateText_;
    std::string status_ = kPurgeReady;
};

}  // namespace miradel
