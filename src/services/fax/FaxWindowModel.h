#pragma once
// The window " Факс" ("Просмотр и расчет входящих факсов."): the faxes of the chosen view,
// "Расчитать" on the selected one (only in the view of unpaid faxes), "Печать чека" (only when
// receipts go to the plain printer) and "Печать списка". Closing goes back to the unpaid view.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "common/OperatorPrompt.h"
#include "services/fax/FaxModule.h"

namespace miradel {

inline constexpr const char* kFaxWindowCaption = " Факс";
inline constexpr const char* kFaxWindowHeading = "Просмотр и расчет входящих факсов.";
inline constexpr std::array<const char*, 3> kFaxViewNames = {
    "Только нерасчитанные факсы", "Только расчитанные факсы", "Все факсы"};
inline constexpr std::array<const char*, 7> kFaxColumns = {
    "Квитанция", "Оператор", "К-во страниц", "Продолж.", "Стоимость", "Дата", "Время"};

class FaxWindowModel {
  public:
    explicit FaxWindowModel(FaxModule& faxes) : faxes_(faxes) {}

    // Opening: the unpaid view, its faxes, the first one selected; "Печать чека" as the
    // receipt device is now.
    void Open();
    void Close();

    FaxView View() const { return view_; }
    void ChooseView(FaxView view);
    void Refresh();

    const std::vector<FaxRecord>& Rows() const { return rows_; }
    // A row's cells in the columns' order.
    static std::array<std::string, 7> Cells(const FaxRecord& fax);
    int selected = -1;  // the row the operator chose; -1 with none

    bool SettleEnabled() const { return view_ == FaxView::kUnpaid; }
    bool ReceiptEnabled() const { return receiptEnabled_; }

    // "Расчитать": the selected fax paid once; what to show when it was refused. Nothing
    // happens without a selected fax, or outside the unpaid view.
    std::optional<PromptRequest> Settle();
    // "Печать чека": the selected fax's receipt again.
    std::optional<PromptRequest> PrintReceipt();
    // "Печать списка": one receipt per fax of the view, each a job of its own.
    std::optional<PromptRequest> PrintList();

  private:
    const FaxRecord* Selected() const;

    FaxModule& faxes_;
    FaxView view_ = FaxView::kUnpaid;
    std::vector<FaxRecord> rows_;
    bool receiptEnabled_ = false;
};

}  // namespace miradel
