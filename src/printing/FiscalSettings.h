#pragma once
// fiscal.cfg in the working folder: which driver plug-in serves each register model.
//
//   # comment
//   m130f = /opt/kkm/lib/m130-driver.so
//   m130f.options = text handed to the driver
//   m114f = lib/miradel-emu-m114f.so        (relative to the working folder)
//   m114f = miradel-emu-m114f.so            (a bare name: the working folder's file, else the
//                                            program's plug-in folder's)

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

// Where a library named in fiscal.cfg is: an absolute path as it is, a relative one in the
// working folder, and a bare file name that the working folder does not have in the plug-in
// folder (the program's own: ProgramLayout().plugins) when it is there.
std::filesystem::path DriverLibraryPath(const std::filesystem::path& workDir,
                                        const std::filesystem::path& library,
                                        const std::filesystem::path& pluginFolder);
std::filesystem::path DriverLibraryPath(const std::filesystem::path& workDir,
                                        const std::filesystem::path& library);

// The setting for one model; empty with `error` saying what is missing, or why fiscal.cfg
// cannot be read (no regular file, larger than kFiscalSettingsBound).
std::optional<FiscalDriverSetting> ReadFiscalDriverSetting(const std::filesystem::path& workDir,
                                                           std::string_view model,
                                                           std::string& error);

}  // namespace miradel
