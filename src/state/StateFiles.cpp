/*
 * Loads kassa.dat, kabin.cfg and app.cfg into their shared images at start-up, applies settings
 * changes to app.cfg, and writes dirty images through SaveTimer. Each loader reads with a size
 * bound, and each treats a missing or short file in its own way: an unreadable or short kassa.dat
 * is an error, a missing kabin.cfg is not an error and leaves its image as it was, and a missing
 * app.cfg is created from defaults. Saving follows the SharedImage rule: copy with its version
 * under the lock, write atomically, then MarkSaved only on success. SaveTimer serialises Fire and
 * SaveAll with its own mutex.
 */
#include "state/StateFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include <fmt/format.h>

#include "common/AtomicFile.h"
#include "common/RegularFile.h"
#include "state/AppConfigFields.h"

namespace miradel {

namespace {

template <std::size_t N>
std::array<uint8_t, N> Prefix(const std::vector<uint8_t>& bytes, std::array<uint8_t, N> base) {
    // Bytes beyond N are ignored; a shorter file keeps base's tail. For example, a 180-byte
    // kabin.cfg leaves the last 12 bytes zero, so its last record is all zeros, while a short
    // app.cfg takes its missing tail from the defaults.
    std::copy_n(bytes.begin(), std::min(bytes.size(), N), base.begin());
    return base;
}

std::string SizeWarning(const char* name, std::size_t have, std::size_t want) {
    // An empty string means no warning.
    if (have == want) {
        return {};
    }
    return fmt::format("{}: размер {} байт, нужно {}", name, have, want);
}

template <class Data>
std::vector<uint8_t> BytesOf(const Data& data) {
    // Chooses ToBytes for types that have it, and otherwise the type's raw bytes() array.
    if constexpr (requires { data.ToBytes(); }) {
        const auto bytes = data.ToBytes();
        return {bytes.begin(), bytes.end()};
    } else {
        return {data.bytes().begin(), data.bytes().end()};
    }
}

// The prices app.cfg holds: a negative one would pay the client out of the till.
std::optional<std::string> NegativePrice(const AppConfigData& data) {
    struct Price {
        appcfg::I32 field;
        const char* name;
    };
    // The first negative price found is the one reported.
    for (const Price& price : {Price{appcfg::kFaxPagePrice, "цена страницы факса"},
                               Price{appcfg::kExtraChargePrice, "стоимость доплаты"}}) {
        const int32_t value = data.Get(price.field);
        if (value < 0) {
            return fmt::format("{}, смещение {}: отрицательная {} {}", kAppCfgName,
                               price.field.offset, price.name, value);
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<LoadError> LoadKassa(const std::filesystem::path& folder, KassaImage& kassa,
                                   bool* cutShort) {
    const FileRead file = ReadRegularFile(folder / kKassaDatName, kStateFileBound);
    if (!file.Ok()) {
        return LoadError{kKassaDatError, file.message};
    }
    // Only a shorter file is refused; a longer one loads its first 32 bytes with no warning.
    if (file.bytes.size() < KassaData::kSize) {
        if (cutShort != nullptr) {
            *cutShort = true;
        }
        return LoadError{kKassaDatError,
                         SizeWarning(kKassaDatName, file.bytes.size(), KassaData::kSize)};
    }
    // Load leaves the flag clear, since the image now matches the file.
    kassa.Load(KassaData::FromBytes(Prefix(file.bytes, KassaData::Bytes{})));
    return std::nullopt;
}

KabinLoad LoadKabin(const std::filesystem::path& folder, KabinImage& kabin) {
    KabinLoad result;
    const FileRead file = ReadRegularFile(folder / kKabinCfgName, kStateFileBound);
    if (file.Missing()) {
        return result;
    }
    if (!file.Ok()) {
        result.error = LoadError{kKabinCfgError, file.message};
        return result;
    }
    result.opened = true;
    // Any size mismatch here is only a warning, never an error.
    result.warning = SizeWarning(kKabinCfgName, file.bytes.size(), KabinData::kSize);
    kabin.Load(KabinData::FromBytes(Prefix(file.bytes, KabinData::Bytes{})));
    return result;
}

AppConfigLoad LoadAppConfig(const std::filesystem::path& folder, AppConfig& config) {
    AppConfigLoad result;
    const auto path = folder / kAppCfgName;
    const FileRead file = ReadRegularFile(path, kStateFileBound);
    if (!file.Ok() && !file.Missing()) {
        result.error = LoadError{kAppCfgError, file.message};
        return result;
    }
    if (file.Missing()) {
        const AppConfigData defaults = AppConfigData::Defaults();
        // The defaults are loaded before the write, so the program runs on them even if the file
        // cannot be created.
        config.Load(defaults);
        result.createdWithDefaults = true;
        result.writeError = WriteFileAtomically(
            path, std::vector<uint8_t>(defaults.bytes().begin(), defaults.bytes().end()));
        if (!result.writeError.empty()) {
            config.MarkDirty();  // the save timer keeps trying
        }
        return result;
    }
    const AppConfigData data =
        AppConfigData::FromBytes(Prefix(file.bytes, AppConfigData::Defaults().bytes()));
    // The check comes before config.Load, so a refused file leaves config as it was.
    if (auto problem = NegativePrice(data)) {
        result.error = LoadError{kAppCfgError, std::move(*problem)};
        return result;
    }
    config.Load(data);
    result.warning = SizeWarning(kAppCfgName, file.bytes.size(), AppConfigData::kSize);
    // A short file is marked dirty so that the full-length image is written back; a longer one
    // only gets the warning.
    if (file.bytes.size() < AppConfigData::kSize) {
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
    config.Modify(change);
    // Another change may land between Modify and this copy; it is included in the copy, and the
    // version check in MarkSaved still keeps any later change dirty.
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

template <class Image>
bool SaveTimer::Save(Image& image, const char* name, FileSync sync) {
    const auto copy = image.CopyForSave();
    // On failure, lastError_ holds the latest message and the image's flag stays raised for the
    // next attempt.
    const std::string error = WriteFileAtomically(folder_ / name, BytesOf(copy.data), sync);
    if (!error.empty()) {
        lastError_ = error;
        return false;
    }
    image.MarkSaved(copy.version);
    return true;
}

void SaveTimer::Fire(bool exit) {
    std::lock_guard lock(mutex_);
    // Only kassa.dat and kabin.cfg get the exit-time disk sync; app.cfg is written with Save's
    // default sync.
    const FileSync journalled = exit ? FileSync::kToDisk : FileSync::kLeaveToSystem;
    if (config_.Dirty()) {
        Save(config_, kAppCfgName);
    }
    // At exit both are written whatever their flags: an image made at start-up with no file
    // behind it (a first start) is not dirty, yet the files must leave as the journal does.
    if (kassa_.Dirty() || exit) {
        Save(kassa_, kKassaDatName, journalled);
    }
    if (kabin_.Dirty() || exit) {
        Save(kabin_, kKabinCfgName, journalled);
    }
}

// Writes app.cfg and kassa.dat whatever their flags, but not kabin.cfg. Both saves run even when
// the first fails, and the result is true only if both succeed.
bool SaveTimer::SaveAll() {
    std::lock_guard lock(mutex_);
    const bool app = Save(config_, kAppCfgName);
    const bool kassa = Save(kassa_, kKassaDatName);
    return app && kassa;
}

}  // namespace miradel
