// An old office's Paradox table as miradel-import reads it: the header checks, the walk of the
// block chain, each record's fields and memos, and their conversion into INFO's and ZAKAZ's
// forms. The input's first four bytes (little-endian) give the length of the .db part; the
// rest is its .mb memo file.

#include <cstring>
#include <optional>

#include "FuzzSupport.h"
#include "ParadoxTable.h"
#include "RowConversion.h"
#include "store/TableCatalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace miradel;
    if (size < 4) {
        return 0;
    }
    uint32_t dbSize = 0;
    std::memcpy(&dbSize, data, 4);
    dbSize = std::min<uint32_t>(dbSize, static_cast<uint32_t>(size - 4));
    fuzz::WriteFile("T.db", data + 4, dbSize);
    fuzz::WriteFile("T.mb", data + 4 + dbSize, size - 4 - dbSize);
    std::string error;
    auto table = paradox::Table::Open(fuzz::Folder() / "T.db", fuzz::Folder() / "T.mb", error);
    if (!table) {
        return 0;
    }
    const import::TablePlan info = import::PlanTable(*FindTableDef("INFO"), table->Fields());
    const import::TablePlan zakaz = import::PlanTable(*FindTableDef("ZAKAZ"), table->Fields());
    std::vector<paradox::Value> values;
    for (int64_t i = 0; i < table->Records(); ++i) {
        if (!table->ReadNext(values, error)) {
            continue;
        }
        std::string problem;
        if (info.refusal.empty()) {
            (void)import::ConvertRow(info, values, problem);
        }
        if (zakaz.refusal.empty()) {
            (void)import::ConvertRow(zakaz, values, problem);
        }
    }
    return 0;
}
