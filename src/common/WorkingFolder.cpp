#include "common/WorkingFolder.h"

#include <cstdlib>
#include <string_view>

namespace miradel {

namespace {

std::string_view Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string_view(value) : std::string_view();
}

}  // namespace

std::filesystem::path UserDataFolder() {
    // The XDG base directory rules: a relative XDG_DATA_HOME is ignored.
    const std::string_view xdg = Environment("XDG_DATA_HOME");
    if (!xdg.empty() && xdg.front() == '/') {
        return std::filesystem::path(xdg) / "miradel";
    }
    const std::string_view home = Environment("HOME");
    return std::filesystem::path(home.empty() ? std::string_view(".") : home) / ".local" / "share" /
           "miradel";
}

std::filesystem::path DefaultOfficeFolder() {
    // systemd lists the folders of StateDirectory= separated by colons; the office has one.
    const std::string_view state = Environment("STATE_DIRECTORY");
    const std::string_view first = state.substr(0, state.find(':'));
    if (!first.empty()) {
        return std::filesystem::path(first);
    }
    return UserDataFolder() / "office";
}

}  // namespace miradel
