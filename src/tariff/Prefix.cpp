/*
 * Reads prefix.dat into an entry list in file order, then fills a first-match index keyed by each
 * entry's text. Each index entry carries the entry's zone-file number and the count of digits the
 * entry consumes. Fail keeps the first error for LoadFailure, while the atomic failure code always
 * holds the latest one.
 */
#include "tariff/Prefix.h"

#include <algorithm>

#include "common/RegularFile.h"
#include "tariff/TariffFiles.h"

namespace miradel {

int32_t ConsumedDigits(const Prefx& prefix) {
    const bool star = !prefix.text.empty() && prefix.text[0] == '*';
    // For example, "*49" and "49" both consume 2 digits, and "*" consumes 0.
    return std::max(0, star ? prefix.textLength - 1 : prefix.textLength);
}

std::string_view DigitsAfterPrefix(const Prefx& prefix, std::string_view digits) {
    // A "*x" text consumes digits it never compared, so the number may be shorter than that.
    return DigitsAfterRoute(PrefixRoute{prefix.zoneFile, ConsumedDigits(prefix)}, digits);
}

Prefix::Prefix(const std::filesystem::path& folder) : folder_(folder) {
    const std::filesystem::path path = folder / kPrefixFileName;
    const FileRead file = ReadRegularFile(path, kTariffFileBound);
    if (!file.Ok()) {
        Fail(MakeTariffError(kFailPrefixFile, file.message));
        return;
    }
    if (auto error = ReadPrefixTable(file.Text(), entries_)) {
        Fail(std::move(*error));
        return;
    }
    // Entries go into the index in list order, so FindPrefix's position is the entry's index in
    // entries_.
    for (const Prefx* p = entries_.Head(); p != nullptr; p = p->next) {
        index_.Add(p->text, PrefixRoute{p->zoneFile, ConsumedDigits(*p)});
    }
}

void Prefix::Fail(TariffError error) {
    SetFailureCode(error.code);
    if (!loadFailure_) {
        loadFailure_ = std::move(error);
    }
}

const Prefx* Prefix::FindPrefix(std::string_view digits) const {
    const int32_t position = index_.Find(digits);
    return position == FirstMatchIndex::kNone ? nullptr : &entries_[position];
}

}  // namespace miradel
