/*
 * Parses one read from the remote client into a command, decides which notices the send rule lets
 * out, and resolves a sound file named by the client within the working folder. Within compares
 * two paths element by element and is used only by FileInsideFolder, after both paths were made
 * canonical.
 */
#include "remote/RemoteMessages.h"

#include <algorithm>
#include <system_error>

namespace miradel {

namespace {

bool PrintableAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

// Each element of the folder must equal the path's element at the same place; the empty last
// element that a trailing separator gives is skipped, so folder "/w/" contains "/w/a.wav".
bool Within(const std::filesystem::path& folder, const std::filesystem::path& path) {
    auto f = folder.begin();
    auto p = path.begin();
    for (; f != folder.end(); ++f, ++p) {
        if (f->empty() && std::next(f) == folder.end()) {
            break;  // the trailing separator of a folder's path
        }
        if (p == path.end() || *f != *p) {
            return false;
        }
    }
    return true;
}

}  // namespace

ClientCommand ParseClientCommand(std::string_view read) {
    if (read == "S") {
        return {ClientCommandKind::kStartOrStop, {}};
    }
    // A read "G x.wav" gives the name "x.wav"; the second character is not checked, and any byte
    // outside printable ASCII, or a read longer than 64, makes the whole read ignored.
    if (read.size() >= 3 && read.size() <= kLoadSoundMessageMax && read[0] == 'G' &&
        PrintableAscii(read)) {
        std::string_view name = read.substr(2);
        // A name of spaces only is no command; other spaces, leading ones included, stay in the
        // name.
        if (name.find_first_not_of(' ') != std::string_view::npos) {
            return {ClientCommandKind::kLoadSound, std::string(name)};
        }
    }
    return {};
}

bool SendRuleLets(std::string_view notice, bool runGoing, bool clientRegistered) {
    if (runGoing) {
        return true;
    }
    if (notice == "F:" || notice == "B:" || notice == "C:" || notice == "Q:") {
        return true;
    }
    // Outside the run, a notice holding an 'A' anywhere passes only while a client is registered.
    return clientRegistered && notice.find('A') != std::string_view::npos;
}

std::optional<std::filesystem::path> FileInsideFolder(const std::filesystem::path& folder,
                                                      std::string_view name) {
    // An embedded NUL is refused, since it would end the name early once the path is handed to the
    // system.
    if (name.empty() || name.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    const std::filesystem::path relative(name);
    if (relative.has_root_name() || relative.has_root_directory()) {
        return std::nullopt;
    }
    for (const auto& step : relative) {
        if (step == "..") {
            return std::nullopt;
        }
    }
    std::error_code error;
    const std::filesystem::path base = std::filesystem::weakly_canonical(folder, error);
    if (error) {
        return std::nullopt;
    }
    // The links on the way are followed: one that leads out of the folder is refused.
    const std::filesystem::path resolved =
        std::filesystem::weakly_canonical(base / relative, error);
    // The equality test refuses a name that resolves to the folder itself, such as ".".
    if (error || !Within(base, resolved) || resolved == base) {
        return std::nullopt;
    }
    return resolved;
}

}  // namespace miradel
