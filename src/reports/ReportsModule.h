#pragma once
// The reports: "Сводка звонков АПП" and "Отчет АПП" over the booths' call records, their
// printouts and exports, "Протокол работы фискального принтера" over the register's protocol, and
// the headless office's "report" and "export". Their texts (rkabin.cfg, report.cfg, repstr.cfg) are
// read at start-up; a missing one stops it.
#include <memory>
#include <optional>
#include <vector>

#include "module/Module.h"
#include "reports/ReportFiles.h"
#include "reports/ReportServices.h"

namespace miradel {

class ReportsModule final : public Module {
  public:
    std::string_view Name() const override { return "reports"; }
    std::optional<LoadError> Load(ModuleContext& context) override;
    void RegisterDesk(DeskRegistry& desk) override;

  private:
    ReportServices Services();
    // The call records of a query, read on a connection of the report's own, so the booths'
    // writes never wait for a long report.
    std::vector<CallRecord> ReadCalls(const CallQuery& query);
    bool CallSummary(WindowOpener& dialogs);
    bool OfficeReport(WindowOpener& dialogs);
    std::vector<std::string> Headless(const std::vector<std::string>& args, bool exporting,
                                      HeadlessDesk& desk);

    ModuleContext* context_ = nullptr;
    ReportFilesLoad files_;
};

}  // namespace miradel
