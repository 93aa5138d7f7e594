// The whole tariff engine loaded from a working folder and pricing numbers. The input holds
// up to five parts cut at NUL bytes: prefix.dat, kz_1.dat, zt_1.dat, year.dat and the numbers
// to price, one a line (a missing part is an empty file).

#include <array>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "common/Clock.h"
#include "tariff/Trftor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace miradel;
    std::array<std::string, 5> parts;
    std::size_t part = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0 && part + 1 < parts.size()) {
            ++part;
        } else {
            parts[part].push_back(static_cast<char>(data[i]));
        }
    }
    const std::array<const char*, 4> names{"prefix.dat", "kz_1.dat", "zt_1.dat", "year.dat"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        fuzz::WriteFile(names[i], reinterpret_cast<const uint8_t*>(parts[i].data()),
                        parts[i].size());
    }
    const VirtualClock clock{{2009, 3, 5, 10, 0, 0}};
    const TariffLoad load = TRFTOR::Load(fuzz::Folder(), clock);
    if (!load.engine) {
        return 0;
    }
    const TRFTOR& engine = *load.engine;
    std::vector<std::string> numbers{"", "8", "84951234567", "81012025550100"};
    std::string line;
    for (const char c : parts[4] + "\n") {
        if (c == '\n') {
            numbers.push_back(line);
            line.clear();
        } else {
            line.push_back(c);
        }
    }
    for (const std::string& number : numbers) {
        (void)engine.TariffNow(number);
        for (const int hour : {-1, 0, 13, 23, 24}) {
            (void)engine.TariffAtHour(number, hour);
        }
    }
    (void)engine.DayMark();
    for (int month = 0; month <= 13; ++month) {
        (void)engine.YearRow(month);
        for (int day = 0; day <= 32; ++day) {
            (void)engine.MarkOf(month, day);
        }
    }
    for (const int32_t zoneFile : {-1, 0, 1, 99, 100}) {
        (void)engine.Tariffs(zoneFile).Size();
        for (int32_t zone = -1; zone < 12; ++zone) {
            (void)engine.FindTariff(zoneFile, zone);
        }
    }
    return 0;
}
