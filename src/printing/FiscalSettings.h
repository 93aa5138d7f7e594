#pragma once
// fiscal.cfg in the working folder: which driver plug-in serves each register model.
//
//   # comment
//   m130f = /usr/local/lib/miradel/miradel-emu-m130f.so
//   m130f.options = text handed to the driver
//   m114f = lib/miradel-emu-m114f.so        (relative to the working folder)

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace miradel {

inline constexpr const char* kFiscalSettingsFile = "fiscal.cfg";
inline constexpr const char* kM130Key = "m130f";
inline constexpr const char* kM114Key = "m114f";
// Two drivers with their options; a larger file is not a driver setting.
inline constexpr std::size_t kFiscalSettingsBound = 64 * 1024;

struct FiscalDriverSetting {
    std::filesystem::path library;
    std::string options;
};

// The setting for one model; empty with `error` saying what is missing, or why fiscal.cfg
// cannot be read (no regular file, larger than kFiscalSettingsBound).
std::optional<FiscalDriverSetting> ReadFiscalDriverSetting(const std::filesystem::path& workDir,
                                                           std::string_view model,
                                                           std::string& error);

}  // namespace miradel
