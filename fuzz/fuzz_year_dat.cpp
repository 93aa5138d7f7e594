// year.dat, the day-type table, as the parser cuts it into rows and as the tariff engine
// re-reads it from the working folder and marks each day.

#include <cstdlib>

#include "FuzzSupport.h"
#include "tariff/YearFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace miradel;
    const YearRows parsed = ParseYearRows(fuzz::Text(data, size));
    fuzz::WriteFile(std::string(kYearFileName), data, size);
    const YearRows read = ReadYearFile(fuzz::Folder());
    if (size <= kYearFileBound &&
        (parsed.error.has_value() != read.error.has_value() || parsed.rows != read.rows)) {
        std::abort();  // the file and its bytes are one table
    }
    return 0;
}
