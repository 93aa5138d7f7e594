#pragma once
// Incoming fax billing at the desk: the faxes of ENTERFAX listed by whether they are paid,
// and a fax settled by its pages at the current page price, as one money movement: the till's
// fax and cash totals, the record's FLAG and the movement in the money log, durable together.
// A fax is paid once, however often or from wherever its settlement is asked for. Its receipt
// is printed only once the settlement is durable. entfax.cfg, the receipt's texts, must be
// there at start-up, and repfax.cfg, the report's templates.
// (Old faxes are purged through the shared purge window, which keeps every unpaid one.)
//
// Headless: "fax list [all|paid|unpaid]", "fax settle NUMBER", "fax report FROM TO [print]".

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "module/Module.h"
#include "services/fax/FaxReceipt.h"
#include "store/FaxRecords.h"

namespace miradel {

enum class FaxView { kUnpaid, kPaid, kAll };  // "Только нерасчитанные факсы" …

class FaxModule final : public Module {
  public:
    std::string_view Name() const override { return "fax"; }
    std::optional<LoadError> Load(ModuleContext& context) override;
    void RegisterDesk(DeskRegistry& desk) override;
    void Shutdown(ModuleContext& context) override;

    std::vector<FaxRecord> List(FaxView view);
    // "ok fax N settled S" or "error …".
    std::string Settle(int32_t number);
    // "Отчет по входящим факсам": the faxes received from one date to another (both
    // included), and of them the paid ones and their sum.
    struct ReportFigures {
        int total = 0;
        int paid = 0;
        int64_t paidSum = 0;  // hundredths
    };
    std::optional<ReportFigures> Report(std::string_view from, std::string_view to);
    // "Печать": the report as one job on the plain printer; false without one (or with a sum
    // too large to print).
    bool PrintReport(const std::string& from, const std::string& to, const ReportFigures& f);
    // Whether receipts go to the plain printer ("Чеки и отчеты на " "Принтер").
    bool ReceiptsOnPrinter() const;
    // The fax's receipt again on the plain printer, with its stored sum; false without one.
    bool Reprint(const FaxRecord& fax);

  private:
    // With "Печать вх. факса" on and the plain printer chosen, once the settlement is durable.
    void PrintReceipt(const FaxRecord& fax, Money paid);
    bool SubmitReceipt(const FaxRecord& fax, Money paid);

    ModuleContext* context_ = nullptr;
    FaxReceiptTexts texts_;
    FaxReportTexts reportTexts_;
    std::set<int32_t> settled_;  // engine thread: paid in this run, whatever the table shows yet
};

}  // namespace miradel
