// miradel-import's whole run on old offices made with pxlib's writer: every table of the
// catalogue with every field type it uses, Cyrillic texts, memos in and out of the .mb file;
// then the working folders it must refuse, and damaged and empty tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "OfficeImport.h"
#include "app/channel/SingleInstance.h"
#include "import/OldOffice.h"
#include "store/Connection.h"

namespace miradel {
namespace {

namespace fs = std::filesystem;
using import::ImportOffice;
using import::ImportOptions;
using import::ImportResult;
using import::UnpaidBalances;
using testing::At;
using testing::Day;
using testing::Int;
using testing::Null;
using testing::OldOffice;
using testing::Record;
using testing::Rows;
using testing::TempDir;
using testing::Text;

using RowsText = std::vector<std::vector<std::string>>;

struct Outcome {
    ImportResult result;
    std::vector<std::string> lines;
    bool Says(const std::string& text) const {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    std::string All() const {
        std::string all;
        for (const std::string& l : lines) {
            all += l + "\n";
        }
        return all;
    }
};

Outcome Import(const fs::path& from, const fs::path& to, bool append = false) {
    Outcome run;
    run.result = ImportOffice(ImportOptions{from, to, append},
                              [&](const std::string& line) { run.lines.push_back(line); });
    return run;
}

const import::TableCounts* Counts(const ImportResult& r, const std::string& table) {
    for (const auto& t : r.tables) {
        if (t.table == table) {
            return &t;
        }
    }
    return nullptr;
}

// A memo longer than its record's leading bytes lives in the .mb file.
const std::string kLongService = [] {
    std::string text;
    for (int i = 0; i < 12; ++i) {
        text += "Заказ разговора с Хабаровском; ";
    }
    return text;
}();

// An old office with a row or more in each of its fifteen tables, and its own files.
void WriteWholeOffice(OldOffice& old) {
    old.Table(
        "INFO",
        {{Int(5), Int(3), Int(2), Text("84951234567"), Int(1001), Text("01:05"), Text("3.50"),
          Text("3.79"), Int(1000), Text("6.21"), Day(2009, 3, 5), At(9, 5, 7, 450)},
         {Int(6), Int(-1), Int(32767), Text("0"), Int(2147483647), Text("00:00"), Text("0.00"),
          Text("0.00"), Int(-2147483647), Text("10.00"), Day(2008, 12, 31), At(23, 59, 59, 999)},
         {Int(9), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(),
          Null()}},
        "Info.DB");
    old.Table("PASSWORD", {{Text("секрет"), Int(7), Int(1), Text("Иванова А.П.")}});
    old.Table("RINGROUND", {{Int(4951234), Int(1), Int(0)}});
    old.Table("TABLEROUND", {{Int(4951234), Int(25), Day(2009, 1, 2), At(10, 0, 0)}});
    old.Table("ENTERFAX", {{Int(12), Int(3), Text("02:10"), Text("30.00"), Int(2), Day(2009, 2, 3),
                            At(11, 12, 13), Int(0)}});
    old.Table("REFER", {{Text("495"), Int(0), Text("Москва"), Text("1")}});
    old.Table("NS", {{Text("49677"), Text("495"), Text("Подольск")}}, "NS.DB");
    old.Table("FPRINT", {{Int(0), Int(1), Int(1001), Text("Чек напечатан"), Day(2009, 3, 5),
                          At(9, 6, 0), Int(0)}});
    old.Table("TPAY", {{Int(1), Text("Квартплата"), Int(150000), Int(2), Int(1), Int(0)}});
    old.Table("RETSUMMA",
              {{Int(1), Day(2009, 3, 5), At(9, 10, 0), Int(1001), Text("6.21"), Text("10.00"),
                Int(3), Int(2), Int(0), Null(), Null(), Null()},
               {Int(2), Day(2009, 3, 5), At(9, 20, 0), Int(1002), Text("1.05"), Text("5.00"),
                Int(4), Int(2), Int(1), Day(2009, 3, 6), At(8, 0, 0), Int(7)},
               {Int(3), Day(2009, 3, 6), At(10, 0, 0), Int(1003), Text("12.40"), Text("20.00"),
                Int(5), Int(7), Null(), Null(), Null(), Null()}});
    old.Table("REPORTPAY",
              {{Int(1), Int(2), Int(501), Text("Квартплата"), Int(150000), Int(1), Int(150000),
                Text("1500.00"), Int(7), Day(2009, 3, 5), At(12, 0, 0)}},
              "REPORTPAY.DB");
    old.Table("AVANSINFO",
              {{Int(1), Int(2), Int(1001), Text("10.00"), Int(-1), Day(2009, 3, 5), At(9, 10, 0)}});
    old.Table("ZService", {{Text("Срочный"), Int(150)}});
    // Memos: one in a block of small ones, one in its record, and two of blocks of their own,
    // the last one ending the file.
    const std::string memos[] = {kLongService, "Обычный", std::string(6000, 'm'),
                                 std::string(3000, 'n')};
    std::vector<Record> orders(4);
    for (int i = 0; i < 4; ++i) {
        const TableDef& def = *FindTableDef("ZAKAZ");
        for (const FieldDef& f : def.fields) {
            orders[i].push_back(f.type == FieldType::Str ? Text("x") : Int(i));
        }
        orders[i][def.FieldIndex("PUNKT")] = Text("Хабаровск");
        orders[i][def.FieldIndex("_DATE")] = Day(2009, 3, 5);
        orders[i][def.FieldIndex("_TIME")] = At(14, 0, 0);
        orders[i][def.FieldIndex("NAME_SERVICE")] = Text(memos[i]);
    }
    old.Table("ZAKAZ", orders);
    old.Table("ZRESULT", {{Int(1), Text("Разговор состоялся"), Int(450)}});

    old.File("APP.CFG", std::string(632, '\x01'));
    old.File("kabin.cfg", std::string(192, '\x02'));
    old.File("Kassa.dat", std::string(32, '\x03'));
    old.File("prefix.dat", "8\r\n");
    old.File("KZ_1.DAT", "495\r\n");
    old.File("readme.txt", "not the office's");
}

TEST(ImportTest, BringsEveryTableInTheStoresFormsAndCopiesTheOfficesFiles) {
    OldOffice old;
    WriteWholeOffice(old);
    const auto before = old.Snapshot();
    TempDir work;

    const Outcome run = Import(old.dir.path(), work.path());
    EXPECT_TRUE(run.result.Clean()) << run.All();
    for (const TableDef& def : TableCatalogue()) {
        const auto* counts = Counts(run.result, std::string(def.name));
        ASSERT_NE(counts, nullptr) << def.name;
        EXPECT_TRUE(counts->found) << def.name;
        EXPECT_EQ(counts->read, counts->written) << def.name;
        EXPECT_GE(counts->written, 1) << def.name;
    }

    // Every field type: AUTO kept, integers to their limits, empty fields empty, ISO dates
    // and times (milliseconds dropped).
    EXPECT_EQ(Rows(work.path(), "APPD.sqlite", "SELECT * FROM INFO ORDER BY AUTO"),
              (RowsText{{"5", "3", "2", "84951234567", "1001", "01:05", "3.50", "3.79", "1000",
                         "6.21", "2009-03-05", "09:05:07"},
                        {"6", "-1", "32767", "0", "2147483647", "00:00", "0.00", "0.00",
                         "-2147483647", "10.00", "2008-12-31", "23:59:59"},
                        {"9", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL",
                         "NULL", "NULL", "NULL"}}));
    // Windows-1251 texts arrive as UTF-8.
    EXPECT_EQ(Rows(work.path(), "APPD.sqlite", "SELECT NAME FROM REFER"), (RowsText{{"Москва"}}));
    EXPECT_EQ(Rows(work.path(), "APPD.sqlite", "SELECT NAME, KOD_TOWN FROM NS"),
              (RowsText{{"Подольск", "495"}}));
    EXPECT_EQ(Rows(work.path(), "APPD.sqlite", "SELECT PASSWORD, NAME_OPERATOR FROM PASSWORD"),
              (RowsText{{"секрет", "Иванова А.П."}}));
    // Memos from the record and from the .mb file, whole.
    EXPECT_EQ(Rows(work.path(), "APPZ.sqlite", "SELECT PUNKT, NAME_SERVICE FROM ZAKAZ"),
              (RowsText{{"Хабаровск", kLongService},
                        {"Хабаровск", "Обычный"},
                        {"Хабаровск", std::string(6000, 'm')},
                        {"Хабаровск", std::string(3000, 'n')}}));
    EXPECT_EQ(Rows(work.path(), "APPZ.sqlite", "SELECT * FROM ZRESULT"),
              (RowsText{{"1", "Разговор состоялся", "450"}}));

    // The unpaid balances: records 1 and 3 (FLAG 0 and empty), 6.21 + 12.40.
    EXPECT_EQ(run.result.unpaidOld, (UnpaidBalances{2, 1861}));
    EXPECT_EQ(run.result.unpaidBefore, (UnpaidBalances{0, 0}));
    EXPECT_EQ(run.result.unpaidAfter, (UnpaidBalances{2, 1861}));
    // Before the rows are written, as the old table is read, and after.
    for (const char* line : {"unpaid unclaimed balances here before the import: 0 for 0.00",
                             "RETSUMMA: unpaid unclaimed balances of the old office: 2 for 18.61",
                             "old office 2 for 18.61; this office before 0 for 0.00, after 2 for "
                             "18.61: all arrived"}) {
        EXPECT_TRUE(run.Says(line)) << line << "\n" << run.All();
    }

    // The office's files under the names it reads, byte for byte; nothing else.
    EXPECT_EQ(Rows(work.path(), "APPD.sqlite", "SELECT count(*) FROM MONEYSTATE"),
              (RowsText{{"0"}}));
    const std::map<std::string, std::string> copied = {{"app.cfg", "APP.CFG"},
                                                       {"kabin.cfg", "kabin.cfg"},
                                                       {"kassa.dat", "Kassa.dat"},
                                                       {"prefix.dat", "prefix.dat"},
                                                       {"kz_1.dat", "KZ_1.DAT"}};
    for (const auto& [name, from] : copied) {
        ASSERT_TRUE(fs::exists(work / name)) << name;
        std::ifstream in(work / name, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before.at(from).first)
            << name;
    }
    EXPECT_FALSE(fs::exists(work / "readme.txt"));
    // The old folder is as it was, to the byte and the time of change.
    EXPECT_EQ(old.Snapshot(), before);
    // The store opens as the office opens it.
    EXPECT_NO_THROW(Connection(work.path(), Alias::APPD, OpenMode::ExistingOnly));
}

// An office already in the folder is never written over; --append adds the old rows to its
// own, with autoincrement numbers of its own, and keeps its files.
TEST(ImportTest, AFolderWithAnOfficeIsRefusedUnlessAppending) {
    OldOffice old;
    WriteWholeOffice(old);
    TempDir work;
    ASSERT_TRUE(Import(old.dir.path(), work.path()).result.Clean());
    std::ofstream(work / "kassa.dat", std::ios::binary) << std::string(32, '\x09');

    const Outcome again = Import(old.dir.path(), work.path());
    EXPECT_TRUE(again.result.refused);
    EXPECT_TRUE(
        again.Says("APPD.sqlite already holds rows (AVANSINFO 1, ENTERFAX 1, FPRINT 1, "
                   "INFO 3,"))
        << again.All();
    EXPECT_TRUE(again.Says("kassa.dat is already there and differs")) << again.All();
    EXPECT_EQ(Rows(work.path(), "APPD.sqlite", "SELECT count(*) FROM INFO"), (RowsText{{"3"}}));

    const Outcome appended = Import(old.dir.path(), work.path(), true);
    EXPECT_TRUE(appended.result.Clean()) << appended.All();
    EXPECT_EQ(Rows(work.path(), "APPD.sqlite", "SELECT AUTO, DIAL_UP FROM INFO ORDER BY AUTO"),
              (RowsText{{"5", "84951234567"},
                        {"6", "0"},
                        {"9", "NULL"},
                        {"10", "84951234567"},
                        {"11", "0"},
                        {"12", "NULL"}}));
    EXPECT_EQ(appended.result.unpaidBefore, (UnpaidBalances{2, 1861}));
    EXPECT_EQ(appended.result.unpaidAfter, (UnpaidBalances{4, 3722}));
    std::ifstream kassa(work / "kassa.dat", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kassa), {}), std::string(32, '\x09'));
}

// Nothing is written while an office runs in the folder, nor into a folder whose own state
// files differ from the old office's.
TEST(ImportTest, RefusesWhileAnOfficeRunsOrItsOwnFilesDiffer) {
    OldOffice old;
    WriteWholeOffice(old);
    TempDir work;
    {
        SingleInstance office;
        ASSERT_EQ(office.ClaimFolder(work.path()), SingleInstance::Claim::kClaimed);
        const Outcome run = Import(old.dir.path(), work.path());
        EXPECT_TRUE(run.result.refused);
        EXPECT_TRUE(run.Says("an office runs in")) << run.All();
    }
    std::ofstream(work / "app.cfg", std::ios::binary) << std::string(632, '\0');
    const Outcome run = Import(old.dir.path(), work.path());
    EXPECT_TRUE(run.result.refused);
    EXPECT_TRUE(run.Says("app.cfg is already there and differs")) << run.All();
    EXPECT_FALSE(fs::exists(work / "APPD.sqlite"));
    EXPECT_FALSE(fs::exists(work / "kabin.cfg"));

    const Outcome same = Import(old.dir.path(), old.dir.path());
    EXPECT_TRUE(same.result.refused);
}

// Damaged, odd and empty tables: each record that cannot be brought is named with its reason and
// the rest still arrive; a table that cannot be read at all is named and the others arrive.
TEST(ImportTest, DamagedOddAndEmptyTablesAreReportedRecordByRecord) {
    OldOffice old;
    using paradox::Field;
    using paradox::FieldKind;
    // INFO as another program left it: a wider number field and a longer DIAL_UP, no REST,
    // and a field of its own.
    std::vector<Field> info = paradox::ParadoxFieldsOf(*FindTableDef("INFO"));
    info.erase(info.begin() + FindTableDef("INFO")->FieldIndex("REST"));
    info[1] = {"NUMBER", FieldKind::Long, 4};
    info[3] = {"DIAL_UP", FieldKind::Alpha, 30};
    info.push_back({"NOTE", FieldKind::Alpha, 10});
    auto call = [](int auto_, int64_t number, const std::string& dialled, testing::Value date,
                   testing::Value time) {
        return Record{Int(auto_),   Int(number),  Int(1),   Text(dialled), Int(7), Text("00:10"),
                      Text("1.00"), Text("0.17"), Int(100), date,          time,   Text("ок")};
    };
    old.Table(info,
              {call(1, 3, "8495", Day(2009, 3, 5), At(9, 0, 0)),
               call(2, 3, std::string(25, '7'), Day(2009, 3, 5), At(9, 0, 0)),
               call(3, 70000, "8495", Day(2009, 3, 5), At(9, 0, 0)),
               call(4, 3, "8495", Int(0), At(9, 0, 0)),
               call(5, 3, "8495", Day(2009, 3, 5), Int(86'400'000)),
               call(1, 4, "8812", Day(2009, 3, 6), At(9, 0, 0))},
              "INFO.db");
    old.File("AVANSINFO.db", std::string(1000, '\x5A'));
    std::vector<Field> round = paradox::ParadoxFieldsOf(*FindTableDef("TABLEROUND"));
    round[0] = {"NUMBER", FieldKind::Alpha, 12};
    old.Table(round, {{Text("4951234"), Int(1), Day(2009, 1, 1), At(1, 0, 0)}}, "TABLEROUND.db");
    old.Table("REFER", {});
    std::vector<Record> faxes;
    for (int i = 0; i < 300; ++i) {
        faxes.push_back({Int(i), Int(1), Text("01:00"), Text("15.00"), Int(1), Day(2009, 1, 1),
                         At(12, 0, 0), Int(0)});
    }
    old.Table("ENTERFAX", faxes);
    fs::resize_file(old.dir / "ENTERFAX.db", fs::file_size(old.dir / "ENTERFAX.db") / 2);
    std::vector<Record> orders = {{}, {}};
    const TableDef& zakaz = *FindTableDef("ZAKAZ");
    for (int i = 0; i < 2; ++i) {
        for (const FieldDef& f : zakaz.fields) {
            orders[i].push_back(f.type == FieldType::Str ? Text("x") : Int(i + 1));
        }
        orders[i][zakaz.FieldIndex("_DATE")] = Day(2009, 3, 5);
        orders[i][zakaz.FieldIndex("_TIME")] = At(14, 0, 0);
        orders[i][zakaz.FieldIndex("NAME_SERVICE")] = Text(i == 0 ? kLongService : "Обычный");
    }
    old.Table("ZAKAZ", orders);
    fs::remove(old.dir / "ZAKAZ.mb");
    old.Table("RETSUMMA", {{Int(1), Day(2009, 3, 5), At(9, 10, 0), Int(1001), Text("6.21"),
                            Text("10.00"), Int(3), Int(2), Int(0), Null(), Null(), Null()},
                           {Int(2), Int(0), At(9, 20, 0), Int(1002), Text("2.50"), Text("5.00"),
                            Int(4), Int(2), Int(0), Null(), Null(), Null()}});
    old.Table("NS", {{Text("1"), Text("2"), Text("3")}});
    fs::resize_file(old.dir / "NS.db", 50);
    // Chains of blocks gone wrong: the second block of TPAY leads back to the first, and the
    // first block of FPRINT counts more records than a block holds.
    std::vector<Record> kinds;
    std::vector<Record> printed;
    for (int i = 0; i < 200; ++i) {
        kinds.push_back({Int(i), Text("Платёж"), Int(100), Int(1), Int(1), Int(0)});
        printed.push_back(
            {Int(0), Int(i + 1), Int(i), Text("Чек"), Day(2009, 1, 1), At(12, 0, 0), Int(0)});
    }
    old.Table("TPAY", kinds);
    old.Table("FPRINT", printed);
    auto patch = [&](const std::string& file, auto edit) {
        std::fstream f(old.dir / file, std::ios::in | std::ios::out | std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(f)), {});
        const std::size_t header = uint8_t(bytes[2]) | uint8_t(bytes[3]) << 8;
        const std::size_t block = std::size_t(uint8_t(bytes[5])) * 1024;
        edit(bytes, header, block);
        f.seekp(0);
        f.write(bytes.data(), std::streamsize(bytes.size()));
    };
    // A field whose length does not fit its type (pxlib would copy ten bytes into eight).
    old.Table({{"NUMBER", FieldKind::Number, 8},
               {"BAD_ATTEMPT", FieldKind::Long, 4},
               {"GOOD_ATTEMPT", FieldKind::Long, 4}},
              {{testing::Real(4951234), Int(0), Int(0)}}, "RINGROUND.db");
    patch("RINGROUND.db", [](std::string& b, std::size_t header, std::size_t) {
        const std::size_t types = b.find(std::string("\x06\x08\x04\x04\x04\x04", 6));
        ASSERT_LT(types, header);
        b[types + 1] = 10;  // Number of 10 bytes, and the next field of 2
        b[types + 3] = 2;
    });
    patch("TPAY.db", [](std::string& b, std::size_t header, std::size_t block) {
        b[header + block] = 1;  // block 2's next block: block 1
        b[header + block + 1] = 0;
    });
    patch("FPRINT.db", [](std::string& b, std::size_t header, std::size_t) {
        b[header + 4] = '\xF0';  // block 1's last record at byte 0x7FF0
        b[header + 5] = '\x7F';
    });
    const auto before = old.Snapshot();

    TempDir work;
    const Outcome run = Import(old.dir.path(), work.path());
    for (const char* line : {
             "INFO: no field REST: left empty",
             "INFO: field NOTE is not the office's: left behind",
             "INFO record 2: DIAL_UP: \"7777777777777777777777777\" has 25 characters, the field "
             "holds 20",
             "INFO record 3: NUMBER: 70000 does not fit a 16-bit integer",
             "INFO record 4: _DATE: day 0 is not a date of years 1..9999",
             "INFO record 5: _TIME: 86400000 ms is not a time of day",
             "INFO record 6: the store refuses it: UNIQUE constraint failed: INFO.AUTO",
             "INFO: 6 read, 1 written",
             "AVANSINFO: not brought: AVANSINFO.db does not have a Paradox table's header",
             "TABLEROUND: not brought: TABLEROUND.db: field NUMBER is Alpha, the office keeps it "
             "as a 32-bit integer",
             "REFER: 0 read, 0 written",
             "ENTERFAX: the header counts 300 records, its blocks hold",
             "ZAKAZ record 1: NAME_SERVICE: memo of 372 bytes is in the .mb file, which is missing",
             "ZAKAZ: 1 read, 1 written",
             "RETSUMMA record 2: _DATE: day 0 is not a date",
             "NS: not brought: NS.db is too short for a Paradox table",
             "TPAY: the chain of blocks comes back to block 1",
             "RINGROUND: not brought: RINGROUND.db: field NUMBER is Number of 10 bytes, not 8",
             "FPRINT: block 1 cannot hold the records it counts (last at byte 32752); they are "
             "left out",
             "old office 2 for 8.71; this office before 0 for 0.00, after 1 for 6.21: NOT ALL "
             "ARRIVED",
         }) {
        EXPECT_TRUE(run.Says(line)) << line << "\n" << run.All();
    }
    EXPECT_FALSE(run.result.Clean());
    EXPECT_FALSE(run.result.refused);
    EXPECT_EQ(Rows(work.path(), "APPD.sqlite", "SELECT AUTO, NUMBER, DIAL_UP, REST FROM INFO"),
              (RowsText{{"1", "3", "8495", "NULL"}}));
    const auto* faxCounts = Counts(run.result, "ENTERFAX");
    ASSERT_NE(faxCounts, nullptr);
    EXPECT_GT(faxCounts->written, 0);
    EXPECT_LT(faxCounts->written, 300);
    EXPECT_EQ(Rows(work.path(), "APPD.sqlite",
                   "SELECT min(NUMBER), max(NUMBER), count(*) FROM "
                   "ENTERFAX"),
              (RowsText{{"0", std::to_string(faxCounts->written - 1),
                         std::to_string(faxCounts->written)}}));
    // Every problem line is counted, and the old folder is untouched.
    const auto problems = std::count_if(run.lines.begin(), run.lines.end(), [](const auto& l) {
        return l.find(" record ") != std::string::npos ||
               l.find("not brought") != std::string::npos ||
               l.find("header counts") != std::string::npos || l.find("block") != std::string::npos;
    });
    EXPECT_EQ(run.result.problems, problems) << run.All();
    EXPECT_EQ(old.Snapshot(), before);
}

}  // namespace
}  // namespace miradel
