#pragma once
// "Сводка по автодозвону": the delivered messages of a span of days, optionally of one number,
// and their printout on the plain printer headed by hround.cfg.

#include <optional>
#include <string>
#include <vector>

#include "common/Clock.h"
#include "common/OperatorPrompt.h"
#include "printing/raw/PrintJobQueue.h"
#include "store/DialAroundTables.h"

namespace miradel {

// hround.cfg: up to 15 heading lines of the printout.
inline constexpr std::size_t kHroundLines = 15;
inline constexpr const char* kHroundCfgName = "hround.cfg";
inline constexpr const char* kHroundCfgError = "Error open hround.cfg";

class AroundReportModel {
  public:
    static constexpr const char* kTitle = "Сводка по автодозвону";
    static constexpr const char* kColumns[4] = {"Номер", "Продолж.", "Время", "Дата"};

    AroundReportModel(TDMInfo& store, const Clock& clock, std::vector<std::string> heading,
                      PrintJobQueue* printer = nullptr, bool formFeed = false);

    std::string fromText;    // "Начальная дата чч.мм.гг", today on opening
    std::string toText;      // "Конечная дата чч.мм.гг"
    bool byNumber = false;   // "Включить поиск по номеру"
    std::string numberText;  // "Ввести номер", enabled with the box

    // "Поиск" (and on opening, and Enter in the number field): the view anew; a date or
    // number that cannot be read is told and leaves the view as it was.
    std::optional<PromptRequest> Search();
    // Clearing the box searches by the dates alone again.
    void SetByNumber(bool on);
    const std::vector<RoundResultRow>& Rows() const { return rows_; }
    // One grid row: number, seconds, time, date.
    static std::vector<std::string> Cells(const RoundResultRow& row);

    // "Печать": the whole job's lines (heading line 1 with today's date, the other heading
    // lines, a line per result, three empty lines).
    std::vector<std::string> PrintLines() const;
    // "Печать": the job handed to the plain printer; false when the office has none.
    bool Print();
    // "Закрыть": box cleared, number emptied.
    void Close();

  private:
    TDMInfo& store_;
    const Clock& clock_;
    std::vector<std::string> heading_;
    PrintJobQueue* printer_;
    bool formFeed_;
    std::vector<RoundResultRow> rows_;
};

}  // namespace miradel
