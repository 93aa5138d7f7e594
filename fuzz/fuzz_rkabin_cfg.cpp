// rkabin.cfg, one of the reports' text files, loaded and used by every report printout and export.

#include "ReportFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    return miradel::fuzz::RunReportFiles(miradel::kRkabinCfgName, data, size);
}
