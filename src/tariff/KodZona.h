#pragma once
// The code tables: code file kz_N.dat for every zone-file number N the prefix table names.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

#include "tariff/FirstMatchIndex.h"
#include "tariff/Prefix.h"
#include "tariff/TariffEntries.h"

namespace miradel {

class KodZona : public Prefix {
  public:
    // The prefix entry of the number, then the first entry of its code file, in file order,
    // whose code begins with '*' or equals the digits after the prefix for the code's length.
    // None when either is missing. Allocates nothing.
    const KZona* FindCode(std::string_view digits) const;

    // Code list N in file order; an empty list for N outside 0..99.
    const EntryList<KZona>& Codes(int32_t zoneFile) const;

  protected:
    // Loads the prefix table, then each code file it names, once per zone-file number.
    explicit KodZona(const std::filesystem::path& folder);
    ~KodZona() = default;

    // Gives every code entry the tariff record recordOf finds for it (none allowed), held in
    // the code index beside the entry's code. Called once the tariff lists are read; as no list
    // changes afterwards, the records stay those the entries name. Day marks and hours are
    // applied at each lookup, never held here.
    void ResolveCodeRecords(const std::function<const ZonaTarif*(const KZona&)>& recordOf);

    // The tariff record resolved for the code entry FindCode gives; none when there is no such
    // entry or no record for it. Reads only the two indexes. Allocates nothing.
    const ZonaTarif* FindCodeRecord(std::string_view digits) const;

  private:
    using CodeIndex = BasicFirstMatchIndex<const ZonaTarif*>;

    // The code index's match for the number: its file N and the first matching entry.
    struct CodeMatch {
        int32_t zoneFile = -1;
        CodeIndex::Match match;
    };
    CodeMatch MatchCode(std::string_view digits) const;

    std::array<EntryList<KZona>, kZoneFiles> codes_;
    std::array<CodeIndex, kZoneFiles> codeIndex_;
};

}  // namespace miradel
