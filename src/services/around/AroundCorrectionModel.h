#pragma once
// "База данных автодозвона", the list's correction: the numbers with their unsuccessful and
// successful attempts, a search for one number, and the deletion of the current one.

#include <optional>
#include <string>
#include <vector>

#include "common/OperatorPrompt.h"
#include "store/DialAroundTables.h"

namespace miradel {

class AroundCorrectionModel {
  public:
    static constexpr const char* kTitle = "База данных автодозвона";
    static constexpr const char* kColumns[3] = {"Номер", "Неуспешно", "Успешно"};

    explicit AroundCorrectionModel(TDMInfo& store);

    const std::vector<RingRoundRow>& Rows() const { return rows_; }
    int Current() const { return current_; }  // -1: none
    void SetCurrent(int row);

    std::string numberText;  // "Введите номер телефона"
    // "Поиск" or Enter: the record with exactly that number becomes current; an empty field
    // does nothing; an unknown number is told.
    std::optional<PromptRequest> Search();
    // "Удалить": the current record goes at once.
    void Delete();
    // "Закрыть".
    void Close() { numberText.clear(); }

  private:
    TDMInfo& store_;
    std::vector<RingRoundRow> rows_;
    int current_ = -1;
};

}  // namespace miradel
