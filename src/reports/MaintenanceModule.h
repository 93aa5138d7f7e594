#pragma once
// The data store's windows: the purge windows of the record tables (one model for all, each
// opened by its menu item after that item's guards), "Реиндексация базы данных" and "Ремонт
// таблиц базы данных"; and the headless office's "purge", "pack", "verify", "repair" and
// "reindex", which pass the same guards.
//
// A service that lands later with a purge window of its own registers its menu command
// after this module (the later registration wins) and opens the same PurgeWindowModel.
#include "module/Module.h"

namespace miradel {

class Table;

class MaintenanceModule final : public Module {
  public:
    std::string_view Name() const override { return "maintenance"; }
    std::optional<LoadError> Load(ModuleContext& context) override;
    void RegisterDesk(DeskRegistry& desk) override;

  private:
    Table* TableFor(std::string_view table);
    bool OpenPurgeWindow(std::string_view table, WindowOpener& dialogs);

    ModuleContext* context_ = nullptr;
};

}  // namespace miradel
