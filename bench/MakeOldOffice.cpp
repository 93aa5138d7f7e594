// bench_make_old_office FOLDER [INFO_ROWS]: an old office's folder to measure miradel-import
// on, written with pxlib's writer in the catalogue's layouts: INFO_ROWS call records (default
// 1,000,000) over a year, 20,000 unclaimed balances (one in four unpaid), 40,000 advance log
// rows, the code reference with Cyrillic names, and the state files. It prints the unpaid
// balances' count and sum, which the import must show arriving.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

#include "ParadoxWriter.h"
#include "RowConversion.h"
#include "common/Cp1251.h"
#include "common/Money.h"

namespace {

using namespace miradel;
using paradox::Value;

Value Int(int64_t n) {
    return {Value::Kind::Integer, n, 0, {}};
}
// Converts UTF-8 to Windows-1251 bytes, so the Cyrillic names below are stored in the tables'
// single-byte encoding.
Value Text(const std::string& utf8) {
    return {Value::Kind::Bytes, 0, 0, Utf8ToCp1251(utf8)};
}

// Built in memory: a table of `rows` records takes about twice their bytes in blocks.
std::unique_ptr<paradox::Writer> Open(const std::filesystem::path& folder, const char* table,
                                      long rows) {
    std::string error;
    std::size_t recordSize = 0;
    // Sums the field lengths from the catalogue's definition of the table, so `table` must name a
    // table the catalogue defines.
    const auto fields = paradox::ParadoxFieldsOf(*FindTableDef(table));
    for (const auto& field : fields) {
        recordSize += std::size_t(field.length);
    }
    // The last argument is twice the records' bytes plus 1 MiB; for example, 100-byte records over
    // 1,000,000 rows give 200,000,000 + 1,048,576.
    auto writer = paradox::Writer::Create(folder / (std::string(table) + ".db"), fields, error,
                                          2 * recordSize * std::size_t(rows) + (1 << 20));
    // A writer that cannot be created prints its error and ends the whole program with status 1.
    if (!writer) {
        std::cerr << error << "\n";
        std::exit(1);
    }
    return writer;
}

}  // namespace

int main(int argc, char** argv) {
    // Takes exactly one or two arguments; anything else prints the usage and returns 2.
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: bench_make_old_office FOLDER [INFO_ROWS]\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const long rows = argc == 3 ? std::atol(argv[2]) : 1'000'000;
    std::filesystem::create_directories(folder);
    // A fixed seed makes every run write the same tables and print the same sum.
    std::mt19937 random(33);
    const int64_t firstDay = import::ParadoxDay(2008, 1, 1);
    {
        auto info = Open(folder, "INFO", rows);
        for (long i = 0; i < rows; ++i) {
            // Seconds run from 5 to 904 and tariffs from 50 to 1049, so charge =
            // tariff*seconds/60; for example, 120 and 90 give 180. Advance adds 0 to 4900 in
            // hundreds, so advance - charge is never negative.
            const int seconds = 5 + int(random() % 900);
            const int tariff = 50 + int(random() % 1000);
            const int charge = tariff * seconds / 60;
            const int advance = charge + 100 * int(random() % 50);
            std::string number = "8495";
            for (int d = 0; d < 7; ++d) {
                number += char('0' + random() % 10);
            }
            // Booth fields cycle 1..16 and 1..5, and every three consecutive records share one
            // 100000-based value. Days spread the rows over 366 days: with 1,000,000 rows, row
            // 500,000 lands on day 183.
            if (!info->Append(
                    {Int(i + 1), Int(1 + i % 16), Int(1 + i % 5), Text(number), Int(100000 + i / 3),
                     Text(TalkTimeText(seconds).substr(0, 2) + ":" +
                          TalkTimeText(seconds).substr(5, 2)),
                     Text(MoneyFieldText(tariff)), Text(MoneyFieldText(charge)), Int(advance),
                     Text(MoneyFieldText(advance - charge)), Int(firstDay + i * 366 / rows),
                     Int(int64_t(random() % 86'400'000))})) {
                // Only INFO's appends are checked: a refused record stops the run with status 1.
                std::cerr << "INFO: a record was refused\n";
                return 1;
            }
        }
    }
    int64_t unpaid = 0;
    int64_t unpaidSum = 0;
    {
        auto balances = Open(folder, "RETSUMMA", 20000);
        for (int i = 0; i < 20'000; ++i) {
            const int amount = 1 + int(random() % 5000);
            // Every fourth balance (i = 0, 4, 8, …) is unpaid, which makes 5,000 of the 20,000.
            const bool paid = i % 4 != 0;
            if (!paid) {
                ++unpaid;
                unpaidSum += amount;
            }
            // The day advances every 60 rows. Paid balances get the next day and two more values,
            // while unpaid ones leave those three fields empty.
            balances->Append({Int(i + 1), Int(firstDay + i / 60), Int(36'000'000), Int(100000 + i),
                              Text(MoneyFieldText(amount)), Text(MoneyFieldText(amount + 500)),
                              Int(1 + i % 16), Int(1 + i % 5), Int(paid ? 1 : 0),
                              paid ? Int(firstDay + i / 60 + 1) : Value{},
                              paid ? Int(40'000'000) : Value{}, paid ? Int(1) : Value{}});
        }
    }
    {
        auto advances = Open(folder, "AVANSINFO", 40000);
        for (int i = 0; i < 40'000; ++i) {
            // Amounts run from 100 to 5000 in hundreds, the fifth field cycles -1, -2, -3, and the
            // day advances every 120 rows.
            advances->Append({Int(i + 1), Int(1 + i % 5), Int(100000 + i),
                              Text(MoneyFieldText(100 * (1 + i % 50))), Int(-1 - i % 3),
                              Int(firstDay + i / 120), Int(int64_t(random() % 86'400'000))});
        }
    }
    {
        auto refer = Open(folder, "REFER", 5000);
        const char* names[] = {"Москва", "Санкт-Петербург", "Новосибирск", "Екатеринбург",
                               "Хабаровск"};
        for (int i = 0; i < 5000; ++i) {
            // Codes run from "300" to "5299" as text, with the five city names taken in turn and
            // numbered by the index.
            refer->Append({Text(std::to_string(300 + i)), Int(i % 3),
                           Text(std::string(names[i % 5]) + " " + std::to_string(i)),
                           Text(std::to_string(i % 100))});
        }
    }
    // The state files are written as zero bytes of fixed sizes.
    std::ofstream(folder / "app.cfg", std::ios::binary) << std::string(632, '\0');
    std::ofstream(folder / "kabin.cfg", std::ios::binary) << std::string(192, '\0');
    std::ofstream(folder / "kassa.dat", std::ios::binary) << std::string(32, '\0');
    std::cout << "INFO " << rows << " rows; unpaid unclaimed balances " << unpaid << " for "
              << MoneyReceiptText(static_cast<Money>(unpaidSum)) << "\n";
    return 0;
}
