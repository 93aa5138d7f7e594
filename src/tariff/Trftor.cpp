/*
 * Builds the tariff engine in a fixed order. KodZona's constructor first reads the prefix table
 * and code files; this constructor then reads one tariff file per zone-file number, resolves each
 * code entry to its tariff record, and loads the day marks of year.dat. Load returns either the
 * engine or the first failure, with the collected notes in both cases. Pricing finds a number's
 * record through the code index, takes the day mark for the clock's date, and passes record, hour
 * and mark to PriceFor. Day marks sit in atomic cells read and written with relaxed order.
 */
#include "tariff/Trftor.h"

#include <fmt/format.h>

#include "common/RegularFile.h"
#include "tariff/TariffFiles.h"

namespace miradel {

TariffLoad TRFTOR::Load(const std::filesystem::path& folder, const Clock& clock) {
    std::unique_ptr<TRFTOR> engine(new TRFTOR(folder, clock));
    TariffLoad result;
    // Notes are copied before the failure check, so a failed load still reports them.
    result.notes = engine->notes_;
    if (engine->LoadFailure()) {
        result.error = engine->LoadFailure();
        return result;
    }
    result.engine = std::move(engine);
    return result;
}

TRFTOR::TRFTOR(const std::filesystem::path& folder, const Clock& clock)
    : KodZona(folder), clock_(clock) {
    if (LoadFailure()) {
        return;
    }
    LoadTariffs();
    if (LoadFailure()) {
        return;
    }
    // Pricing reads each number's tariff record straight from the code index. No list changes
    // after this, so those records stay the ones the walk of the lists would find.
    ResolveCodeRecords([this](const KZona& code) { return FindTariff(code.zoneFile, code.zone); });
    // year.dat is read last, after every table pricing depends on; its failure is kept through
    // Fail like the others.
    if (auto error = LoadYear()) {
        Fail(std::move(*error));
    }
}

void TRFTOR::LoadTariffs() {
    std::array<bool, kZoneFiles> read{};
    const EntryList<Prefx>& prefixes = Prefixes();
    for (std::size_t i = 0; i < prefixes.Size(); ++i) {
        const int32_t n = prefixes[i].zoneFile;
        // Like KodZona's loop, each zone-file number is read once; n was range-checked when
        // prefix.dat was read.
        if (read[n]) {
            continue;
        }
        read[n] = true;
        const std::string name = TariffFileName(n);
        const FileRead file = ReadRegularFile(Folder() / name, kTariffFileBound);
        if (!file.Ok()) {
            Fail(
                MakeTariffError(kFailTariffFile,
                                fmt::format("{} (зональный файл {} из {}, строка {})", file.message,
                                            n, kPrefixFileName, prefixes.LineOf(i))));
            return;
        }
        if (auto error = ReadTariffFile(name, file.Text(), tariffs_[n], notes_)) {
            Fail(std::move(*error));
            return;
        }
        for (const ZonaTarif* t = tariffs_[n].Head(); t != nullptr; t = t->next) {
            // Zones are added in list order because FindTariff reads the matched position straight
            // back out of tariffs_[n]. Seal follows the last Add of each index.
            tariffIndex_[n].Add(t->zone);
        }
        tariffIndex_[n].Seal();
    }
}

std::optional<TariffError> TRFTOR::LoadYear() {
    YearRows year = ReadYearFile(Folder());
    if (year.error) {
        // A failed year.dat gives code 6 when it cannot be read, or 7 when its lines are
        // malformed.
        SetFailureCode(year.error->code);
        return std::move(year.error);
    }
    for (int m = 0; m < kMonths; ++m) {
        // Held as text mode reads it: a CR LF line end becomes one new-line.
        std::string row = std::move(year.rows[m]);
        if (row.ends_with("\r\n")) {
            // Erasing one character at size-2 drops only the '\r', turning "...0\r\n" into
            // "...0\n".
            row.erase(row.size() - 2, 1);
        }
        auto& cells = yearRows_[m];
        for (std::size_t i = 0; i < kYearRowSize; ++i) {
            // Cells past the row's end hold '\0', which YearRow takes as the row's end.
            cells[i].store(i < row.size() ? row[i] : '\0', std::memory_order_relaxed);
        }
    }
    return std::nullopt;
}

char TRFTOR::MarkOf(int month, int day) const {
    // A date out of range reads as the ordinary mark '0'; day 31 of a shorter month still reads
    // that line's 31st character.
    if (month < 1 || month > kMonths || day < 1 || day > static_cast<int>(kYearDays)) {
        return '0';
    }
    return yearRows_[month - 1][day - 1].load(std::memory_order_relaxed);
}

std::string TRFTOR::YearRow(int month) const {
    std::string row;
    if (month < 1 || month > kMonths) {
        return row;
    }
    for (const auto& cell : yearRows_[month - 1]) {
        const char c = cell.load(std::memory_order_relaxed);
        // The row returned stops at the first '\0' and keeps a stored line end.
        if (c == '\0') {
            break;
        }
        row += c;
    }
    return row;
}

char TRFTOR::DayMark() const {
    const LocalDateTime now = clock_.Now();
    return MarkOf(now.month, now.day);
}

const ZonaTarif* TRFTOR::FindTariff(int32_t zoneFile, int32_t zone) const {
    if (zoneFile < 0 || zoneFile >= kZoneFiles) {
        return nullptr;
    }
    const int32_t position = tariffIndex_[zoneFile].Find(zone);
    return position == ZoneIndex::kNone ? nullptr : &tariffs_[zoneFile][position];
}

int32_t TRFTOR::TariffNow(std::string_view digits) const {
    const ZonaTarif* record = FindCodeRecord(digits);
    if (record == nullptr) {
        return -1;
    }
    const LocalDateTime now = clock_.Now();
    // Returns -1 for no record or a clock hour out of range, where TariffAtHour returns 0 for the
    // same cases.
    if (now.hour < 0 || now.hour >= kHours) {
        return -1;
    }
    return PriceFor(*record, now.hour, MarkOf(now.month, now.day));
}

int32_t TRFTOR::TariffAtHour(std::string_view digits, int hour) const {
    if (hour < 0 || hour >= kHours) {
        return 0;
    }
    const ZonaTarif* record = FindCodeRecord(digits);
    if (record == nullptr) {
        return 0;
    }
    const LocalDateTime now = clock_.Now();
    // The price is for the hour given, but the day mark is always today's.
    return PriceFor(*record, hour, MarkOf(now.month, now.day));
}

const EntryList<ZonaTarif>& TRFTOR::Tariffs(int32_t zoneFile) const {
    static const EntryList<ZonaTarif> kEmpty;
    return zoneFile >= 0 && zoneFile < kZoneFiles ? tariffs_[zoneFile] : kEmpty;
}

}  // namespace miradel
