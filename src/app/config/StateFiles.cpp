/*
 * Loads kassa.dat, kabin.cfg and app.cfg from a folder into their images and checks each file's
 * size. ApplySettings changes the settings and writes app.cfg at once. SaveTimer writes an image
 * with WriteFileAtomically and marks saved only the version it copied, all under one mutex.
 */
#include "app/config/StateFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include <fmt/format.h>

#include "common/AtomicFile.h"

namespace miradel {

namespace {

// Lays the file's first bytes over `base`: a shorter file keeps base's tail, and a longer one is
// cut. For example, 3 bytes into a 5-byte base fill bytes 0 to 2, while 3 and 4 stay as in base.
template <std::size_t N>
std::array<uint8_t, N> Prefix(const std::vector<uint8_t>& bytes, std::array<uint8_t, N> base) {
    std::copy_n(bytes.begin(), std::min(bytes.size(), N), base.begin());
    return base;
}

// Empty when the size matches, so callers can store the result as a warning without testing it.
std::string SizeWarning(const char* name, std::size_t have, std::size_t want) {
    if (have == want) {
        return {};
    }
    return fmt::format("{} holds {} bytes, {} expected", name, have, want);
}

// Takes ToBytes() when the data type has it, otherwise bytes().
template <class Data>
std::vector<uint8_t> BytesOf(const Data& data) {
    if constexpr (requires { data.ToBytes(); }) {
        const auto bytes = data.ToBytes();
        return {bytes.begin(), bytes.end()};
    } else {
        return {data.bytes().begin(), data.bytes().end()};
    }
}

}  // namespace

std::optional<LoadError> LoadKassa(const std::filesystem::path& folder, KassaImage& kassa) {
    const auto bytes = ReadWholeFile(folder / kKassaDatName);
    if (!bytes) {
        return LoadError{"Error open kassa.dat", "kassa.dat cannot be opened"};
    }
    // A short kassa.dat is refused rather than padded, and the image is left unloaded. A longer
    // one loads its first kSize bytes with no warning.
    if (bytes->size() < KassaData::kSize) {
        return LoadError{"Error open kassa.dat",
                         SizeWarning(kKassaDatName, bytes->size(), KassaData::kSize)};
    }
    kassa.Load(KassaData::FromBytes(Prefix(*bytes, KassaData::Bytes{})));
    return std::nullopt;
}

KabinLoad LoadKabin(const std::filesystem::path& folder, KabinImage& kabin) {
    KabinLoad result;
    const auto bytes = ReadWholeFile(folder / kKabinCfgName);
    // A missing kabin.cfg is not an error here: opened stays false and the image is not loaded.
    if (!bytes) {
        return result;
    }
    result.opened = true;
    result.warning = SizeWarning(kKabinCfgName, bytes->size(), KabinData::kSize);
    // Any size loads: missing bytes stay zero from the value-initialized array, and a mismatch is
    // only a warning.
    kabin.Load(KabinData::FromBytes(Prefix(*bytes, KabinData::Bytes{})));
    return result;
}

AppConfigLoad LoadAppConfig(const std::filesystem::path& folder, AppConfig& config) {
    AppConfigLoad result;
    const auto path = folder / kAppCfgName;
    const auto bytes = ReadWholeFile(path);
    // A missing app.cfg is created from the defaults, which are also loaded into the config.
    if (!bytes) {
        const AppConfigData defaults = AppConfigData::Defaults();
        config.Load(defaults);
        result.createdWithDefaults = true;
        result.writeError = WriteFileAtomically(
            path, std::vector<uint8_t>(defaults.bytes().begin(), defaults.bytes().end()));
        if (!result.writeError.empty()) {
            config.MarkDirty();  // the save timer keeps trying
        }
        return result;
    }
    // Missing bytes come from the defaults. A short file is marked dirty so the save timer writes
    // it back at full size, while a longer one only warns.
    config.Load(AppConfigData::FromBytes(Prefix(*bytes, AppConfigData::Defaults().bytes())));
    result.warning = SizeWarning(kAppCfgName, bytes->size(), AppConfigData::kSize);
    if (bytes->size() < AppConfigData::kSize) {
        config.MarkDirty();
    }
    return result;
}

bool ApplySettings(const std::filesystem::path& folder, AppConfig& config,
                   const std::function<void(AppConfigData&)>& change) {
    const auto path = folder / kAppCfgName;
    // The settings are saved only where app.cfg can be opened for reading and writing.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    // The copy carries the version it was taken at, so MarkSaved clears only that version; a
    // change made after the copy stays dirty.
    config.Modify(change);
    const auto copy = config.CopyForSave();
    const auto& bytes = copy.data.bytes();
    if (WriteFileAtomically(path, bytes.data(), bytes.size()).empty()) {
        config.MarkSaved(copy.version);
    }
    // A failed write leaves the flag raised: the save timer writes the image later.
    return true;
}

SaveTimer::SaveTimer(std::filesystem::path folder, AppConfig& config, KassaImage& kassa,
                     KabinImage& kabin)
    : folder_(std::move(folder)), config_(config), kassa_(kassa), kabin_(kabin) {}

// On failure lastError_ keeps the message, and the image stays dirty for the next try.
template <class Image>
bool SaveTimer::Save(Image& image, const char* name) {
    const auto copy = image.CopyForSave();
    const std::string error = WriteFileAtomically(folder_ / name, BytesOf(copy.data));
    if (!error.empty()) {
        lastError_ = error;
        return false;
    }
    image.MarkSaved(copy.version);
    return true;
}

// Writes only the dirty images, kabin.cfg among them.
void SaveTimer::Fire() {
    std::lock_guard lock(mutex_);
    if (config_.Dirty()) {
        Save(config_, kAppCfgName);
    }
    if (kassa_.Dirty()) {
        Save(kassa_, kKassaDatName);
    }
    if (kabin_.Dirty()) {
        Save(kabin_, kKabinCfgName);
    }
}

// Writes app.cfg and kassa.dat whether dirty or not, but never kabin.cfg. Both writes run even
// when the first fails, and the result is true only if both succeed.
bool SaveTimer::SaveAll() {
    std::lock_guard lock(mutex_);
    const bool app = Save(config_, kAppCfgName);
    const bool kassa = Save(kassa_, kKassaDatName);
    return app && kassa;
}

}  // namespace miradel
