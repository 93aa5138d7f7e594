#pragma once
// The working folder an office takes when none is named. Under systemd the service's state
// folder (StateDirectory=, which systemd passes as STATE_DIRECTORY: /var/lib/miradel); for a
// desktop user a folder of the XDG data folder ($XDG_DATA_HOME/miradel/office, by default
// ~/.local/share/miradel/office), so that starting the program from the menu never depends on
// the current directory.
#include <filesystem>

namespace miradel {

// $XDG_DATA_HOME/miradel, or ~/.local/share/miradel when XDG_DATA_HOME is unset or not absolute.
std::filesystem::path UserDataFolder();

// STATE_DIRECTORY's first folder when it is set, else UserDataFolder() / "office".
std::filesystem::path DefaultOfficeFolder();

}  // namespace miradel
