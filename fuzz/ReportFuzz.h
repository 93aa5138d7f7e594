#pragma once
// The reports' three text files: one of them is the input, the other two are sound ones; each
// is loaded as at start-up and used by every printout and export the reports make of it.

#include "FuzzSupport.h"
#include "reports/CallSummaryModel.h"
#include "reports/OfficeReport.h"
#include "reports/ReportFiles.h"

namespace miradel::fuzz {

inline int RunReportFiles(const char* fuzzed, const uint8_t* data, std::size_t size) {
    WriteFile(kRkabinCfgName, reinterpret_cast<const uint8_t*>("HEAD\n----\nOp %s\n"), 16);
    WriteFile(kReportCfgName, reinterpret_cast<const uint8_t*>("8 Long\n* Rest\n"), 14);
    WriteFile(kRepstrCfgName, reinterpret_cast<const uint8_t*>("%s %s\nB %s\nH\nT\nO %s\n"), 20);
    WriteFile(fuzzed, data, size);
    const ReportFilesLoad load = LoadReportFiles(Folder());
    if (load.error) {
        return 0;
    }
    std::vector<CallRecord> calls(3);
    calls[0].dialled = "84951234567";
    calls[0].duration = "12:07";
    calls[0].charge = "7.05";
    calls[1].dialled = "2345";
    calls[2].dialled = "";
    (void)CallSummaryListing(load.summary, "Org", calls, std::string("7"));
    const DirectionTotals totals = TotalByDirection(load.directions, calls);
    const std::vector<OfficeReportRow> rows = OfficeReportRows(load.directions, totals);
    const OfficeReportHeading heading{"01.05.2009", "02.05.2009", std::string("3"),
                                      std::string("7")};
    (void)OfficeReportListing(load.report, "Org", heading, rows, totals.grand);
    (void)OfficeReportExportLines(load.report, rows, totals.grand);
    for (const ReportRegister model :
         {ReportRegister::kMercury130F, ReportRegister::kMercury1141F}) {
        (void)OfficeReportFiscalText(model, load.report, heading, rows, totals.grand);
    }
    return 0;
}

}  // namespace miradel::fuzz
