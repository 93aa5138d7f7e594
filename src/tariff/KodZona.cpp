/*
 * Loads one code list for each zone-file number the prefix entries name, and builds a first-match
 * index over each list's codes. The prefix table comes first, from the base constructor. A lookup
 * goes from the prefix index to a route, checks the route's zone-file number, then searches that
 * number's code index with the digits left after the route's consumed part. Each index leaf gets
 * its tariff record through ResolveCodeRecords, which the engine calls once its tariff lists are
 * read; after that, FindCodeRecord reads only the two indexes. Loading stops at the first bad
 * file, and Fail keeps that error.
 */
#include "tariff/KodZona.h"

#include <fmt/format.h>

#include "common/RegularFile.h"
#include "tariff/TariffFiles.h"

namespace miradel {

KodZona::KodZona(const std::filesystem::path& folder) : Prefix(folder) {
    // If the prefix table failed, its failure stays as the first one and every code list stays
    // empty.
    if (LoadFailure()) {
        return;
    }
    // Each file is read once, even an empty one, however many prefix entries share its N.
    std::array<bool, kZoneFiles> read{};
    const EntryList<Prefx>& prefixes = Prefixes();
    for (std::size_t i = 0; i < prefixes.Size(); ++i) {
        const int32_t n = prefixes[i].zoneFile;  // 0..99, checked when prefix.dat was read
        if (read[n]) {
            continue;
        }
        read[n] = true;
        const std::string name = CodeFileName(n);
        const FileRead file = ReadRegularFile(folder / name, kTariffFileBound);
        if (!file.Ok()) {
            Fail(MakeTariffError(
                kFailCodeFile, fmt::format("{} (зональный файл {} из {}, строка {})", file.message,
                                           n, kPrefixFileName, prefixes.LineOf(i))));
            return;
        }
        // ReadCodeFile appends straight into codes_[n], so on a malformed line the entries before
        // it remain, but the constructor stops there.
        if (auto error = ReadCodeFile(name, file.Text(), n, codes_[n])) {
            Fail(std::move(*error));
            return;
        }
        // Codes are added in list order because FindCode reads the matched position straight back
        // out of codes_[n].
        for (const KZona* k = codes_[n].Head(); k != nullptr; k = k->next) {
            codeIndex_[n].Add(k->code);
        }
    }
}

KodZona::CodeMatch KodZona::MatchCode(std::string_view digits) const {
    const PrefixRoute* route = FindRoute(digits);
    if (route == nullptr) {
        return {};
    }
    const int32_t n = route->zoneFile;
    // A route outside 0..99 sets failure code 4 and matches nothing rather than indexing past the
    // arrays.
    if (n < 0 || n >= kZoneFiles) {
        SetFailureCode(kFailZoneFileRange);
        return {};
    }
    // For example, prefix "8" consumes one digit, so "84951234567" is matched in code index n as
    // "4951234567".
    return {n, codeIndex_[n].FindMatch(DigitsAfterRoute(*route, digits))};
}

const KZona* KodZona::FindCode(std::string_view digits) const {
    const CodeMatch code = MatchCode(digits);
    return code.match.leaf == nullptr ? nullptr : &codes_[code.zoneFile][code.match.position];
}

const ZonaTarif* KodZona::FindCodeRecord(std::string_view digits) const {
    const CodeIndex::Match match = MatchCode(digits).match;
    // A null leaf means no code entry matched; the leaf may still hold a null record when
    // ResolveCodeRecords found none.
    return match.leaf == nullptr ? nullptr : *match.leaf;
}

void KodZona::ResolveCodeRecords(const std::function<const ZonaTarif*(const KZona&)>& recordOf) {
    for (int32_t n = 0; n < kZoneFiles; ++n) {
        codeIndex_[n].ResolveLeaves(
            [&](int32_t position) { return recordOf(codes_[n][position]); });
    }
}

const EntryList<KZona>& KodZona::Codes(int32_t zoneFile) const {
    // The function-local empty list gives a reference that outlives the call for numbers out of
    // range.
    static const EntryList<KZona> kEmpty;
    return zoneFile >= 0 && zoneFile < kZoneFiles ? codes_[zoneFile] : kEmpty;
}

}  // namespace miradel
