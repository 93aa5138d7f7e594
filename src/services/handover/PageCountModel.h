#pragma once
// The dialog "Входящий факс" over a received fax: its number, the field "Количество принятых
// страниц - " holding "0". "Применить" (or Enter in the field) takes the typed count, which
// must be a whole number of pages whose sum fits in the till; "Отмена" gives 0 pages. A window
// closed by neither leaves the fax waiting.
#include <cstdint>
#include <optional>
#include <string>

#include "common/Money.h"
#include "common/OperatorPrompt.h"
#include "services/handover/PageCount.h"

namespace miradel {

inline constexpr const char* kPageCountCaption = "Входящий факс";
inline constexpr const char* kPageCountLabel = "Количество принятых страниц - ";

class PageCountModel {
  public:
    enum class Outcome { kOpen, kApplied, kCancelled };

    PageCountModel(int32_t faxNumber, Money pagePrice) : number_(faxNumber), price_(pagePrice) {}

    int32_t FaxNumber() const { return number_; }
    // "Номер входящего факса - 12"
    std::string NumberText() const;

    std::string pagesText = "0";

    // "Применить": nothing when the count is taken; otherwise the refusal to show, and the
    // dialog stays open with the field as typed.
    std::optional<PromptRequest> Apply();
    // "Отмена": a fax of 0 pages.
    void Cancel();
    // On closing the field goes back to "0".
    void Close() { pagesText = "0"; }

    Outcome Result() const { return outcome_; }
    // The pages taken (0 after "Отмена").
    const FaxPages& Pages() const { return pages_; }

  private:
    int32_t number_;
    Money price_;
    Outcome outcome_ = Outcome::kOpen;
    FaxPages pages_;
};

}  // namespace miradel
