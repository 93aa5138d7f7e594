/*
 * Builds the three folder paths the program reads its plug-ins, help and demo files from.
 * ProgramLayout finds the running binary's folder once through /proc/self/exe and hands it to
 * LayoutBeside, which starts from the installed layout and swaps in the build tree's path for each
 * folder that is not there, one folder at a time.
 */
#include "common/InstallLayout.h"

#include <system_error>

#include "InstallPaths.h"

namespace miradel {

InstallLayout InstalledLayout(const std::filesystem::path& programFolder) {
    return {(programFolder / MIRADEL_INSTALLED_PLUGINS).lexically_normal(),
            (programFolder / MIRADEL_INSTALLED_HELP).lexically_normal(),
            (programFolder / MIRADEL_INSTALLED_DEMO).lexically_normal()};
}

InstallLayout BuildTreeLayout() {
    return {MIRADEL_BUILD_PLUGINS, MIRADEL_SOURCE_HELP, MIRADEL_SOURCE_DEMO};
}

InstallLayout LayoutBeside(const std::filesystem::path& programFolder) {
    InstallLayout layout = InstalledLayout(programFolder);
    const InstallLayout build = BuildTreeLayout();
    auto choose = [](std::filesystem::path& installed, const std::filesystem::path& fallback) {
        std::error_code ec;
        // The error_code form never throws: a folder that cannot be examined (no permission, a
        // broken link) counts as absent and takes the build tree's path.
        if (!std::filesystem::is_directory(installed, ec)) {
            installed = fallback;
        }
    };
    choose(layout.plugins, build.plugins);
    choose(layout.help, build.help);
    choose(layout.demo, build.demo);
    return layout;
}

const InstallLayout& ProgramLayout() {
    // A function-local static, so the lookup runs on the first call only, and C++ makes that first
    // initialisation thread-safe.
    static const InstallLayout layout = [] {
        std::error_code ec;
        const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
        // Without /proc only the build tree's folders are known.
        return ec ? BuildTreeLayout() : LayoutBeside(program.parent_path());
    }();
    return layout;
}

std::string ProgramVersion() {
    return MIRADEL_VERSION;
}

}  // namespace miradel
