/*
 * Finds the driver library and options for one register model. ReadFiscalDriverSetting reads
 * fiscal.cfg from the working folder as key = value lines, keeps the model's library and options
 * keys, and resolves the library through DriverLibraryPath, whose two-argument form supplies the
 * program's plug-in folder.
 */
#include "printing/FiscalSettings.h"

#include <string>
#include <system_error>

#include "common/InstallLayout.h"
#include "common/RegularFile.h"
#include "common/TextTrim.h"

namespace miradel {

namespace {

std::string Trimmed(std::string_view text) {
    return std::string(TrimBlanks(text));
}

}  // namespace

std::filesystem::path DriverLibraryPath(const std::filesystem::path& workDir,
                                        const std::filesystem::path& library,
                                        const std::filesystem::path& pluginFolder) {
    if (library.is_absolute()) {
        return library;
    }
    const std::filesystem::path inWorkDir = workDir / library;
    // exists with an error code returns false instead of throwing, so an entry that cannot be
    // checked counts as absent.
    std::error_code ec;
    // A bare file name that the working folder does not have is one of the program's own.
    if (!std::filesystem::exists(inWorkDir, ec) && library == library.filename()) {
        const std::filesystem::path own = pluginFolder / library;
        if (std::filesystem::exists(own, ec)) {
            return own;
        }
    }
    // Example: "lib/x.so" is not a bare name, so it resolves to workDir/lib/x.so whether or not
    // that file exists.
    return inWorkDir;
}

std::filesystem::path DriverLibraryPath(const std::filesystem::path& workDir,
                                        const std::filesystem::path& library) {
    return DriverLibraryPath(workDir, library, ProgramLayout().plugins);
}

std::optional<FiscalDriverSetting> ReadFiscalDriverSetting(const std::filesystem::path& workDir,
                                                           std::string_view model,
                                                           std::string& error) {
    const std::filesystem::path file = workDir / kFiscalSettingsFile;
    const FileRead read = ReadRegularFile(file, kFiscalSettingsBound);
    if (!read.Ok()) {
        error = "Не найден файл настроек драйвера ККМ: " + file.string();
        // A missing file gets only the path; any other read failure also gets the reader's
        // message.
        if (!read.Missing()) {
            error += "\n" + read.message;
        }
        return std::nullopt;
    }
    const std::string optionsKey = std::string(model) + ".options";
    std::optional<std::string> library;
    std::string options;
    std::string_view rest = read.Text();
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string text = Trimmed(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const auto eq = text.find('=');
        // Blank lines, lines starting with # or ;, and lines without '=' are skipped; only the
        // first '=' splits, so a value may contain more.
        if (text.empty() || text[0] == '#' || text[0] == ';' || eq == std::string::npos) {
            continue;
        }
        const std::string key = Trimmed(std::string_view(text).substr(0, eq));
        const std::string value = Trimmed(std::string_view(text).substr(eq + 1));
        // A key seen twice keeps its last value; options default to empty when their key is
        // absent.
        if (key == model) {
            library = value;
        } else if (key == optionsKey) {
            options = value;
        }
    }
    // A line like "m130f =" with nothing after it counts as not set.
    if (!library || library->empty()) {
        error = "Не задан драйвер ККМ \"" + std::string(model) + "\" в " + file.string();
        return std::nullopt;
    }
    return FiscalDriverSetting{DriverLibraryPath(workDir, *library), options};
}

}  // namespace miradel
