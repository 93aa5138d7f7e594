#pragma once
// Where the program's own files are: the fiscal driver plug-ins, the help pages and the
// demonstration office's example files. An installed program finds them beside itself, as
// `cmake --install` and the Debian package lay them out (<prefix>/bin/miradel,
// <prefix>/lib/<arch>/miradel, <prefix>/share/miradel/help and …/demo), so the same binary works
// under /usr, /usr/local or any prefix. A program run from its build folder has none of those
// beside it and uses the build's plug-ins and the source tree's help and demo files instead.
#include <filesystem>
#include <string>

namespace miradel {

struct InstallLayout {
    std::filesystem::path plugins;  // the fiscal driver plug-ins (*.so)
    std::filesystem::path help;     // the help pages (index.html, <topic>.html)
    std::filesystem::path demo;     // the demonstration office's example files
};

// Where an installed program in `programFolder` has its folders, whether they are there or not.
InstallLayout InstalledLayout(const std::filesystem::path& programFolder);
// The build tree's folders.
InstallLayout BuildTreeLayout();
// The layout for a program in `programFolder`: each folder of InstalledLayout when it is
// there, else the build tree's.
InstallLayout LayoutBeside(const std::filesystem::path& programFolder);

// The layout of the running program (its folder read from /proc/self/exe), found once.
const InstallLayout& ProgramLayout();

// The version of the project ("0.1").
std::string ProgramVersion();

}  // namespace miradel
