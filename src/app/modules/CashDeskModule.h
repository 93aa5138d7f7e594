#pragma once
// The cash desk: the cash window's model over the till (kassa.dat) and incass.cfg, its
// collection booked on the engine with the money journal, its printouts, and what the window
// and its headless commands reach (CashDeskServices, offered to them). A booked collection
// goes to the operator log, and with the 114.1Ф and "Инкассация + Z-отчет" a Z report follows.
#include <memory>

#include "cashdesk/CashDeskServices.h"
#include "cashdesk/KassaWindowModel.h"
#include "module/Module.h"

namespace miradel {

class CashDeskModule final : public Module, public CashDeskServices {
  public:
    std::string_view Name() const override { return "cashdesk"; }
    std::optional<LoadError> Load(ModuleContext& context) override;
    // "Касса" and "Инкассация" open the cash window over its model.
    void RegisterDesk(DeskRegistry& desk) override;

    // The cash window in `mode`, on the window route; its result (KassaResult), 0 when nothing
    // showed it.
    int OpenWindow(WindowOpener& dialogs, KassaMode mode);

    // A collection window closed with 2 ("Инкассация"): operator log event 4, the failed
    // printout kept for printing again, then the Z report when the options ask for it.
    void CollectionBooked();

    // CashDeskServices
    KassaWindowModel& Window() override { return *window_; }
    DeskState Desk() const override;
    LocalDateTime Now() const override;
    CollectionPrinter& Output() override;
    Money UnclaimedTotal() override;

  private:
    ModuleContext* context_ = nullptr;
    std::unique_ptr<KassaWindowModel> window_;
};

}  // namespace miradel
