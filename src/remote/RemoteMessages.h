#pragma once
// The remote station's messages: what a read from the client asks, which notices the send rule
// lets out, and where a sound file named by the client may be.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace miradel {

// The longest "G" message: the letter, one character and the file name, 64 in all.
inline constexpr std::size_t kLoadSoundMessageMax = 64;

enum class ClientCommandKind {
    kIgnored,      // not a command: anything else, garbage, binary, too long
    kStartOrStop,  // "S" exactly
    kLoadSound,    // "G", one character, a file name
};

struct ClientCommand {
    ClientCommandKind kind = ClientCommandKind::kIgnored;
    std::string fileName;  // kLoadSound: from the third character on
};

// What one read from the command channel asks. The client writes each message at once and
// with nothing after it, so one read is one message; a read that holds more (two messages run
// together, a line end) is not a message and is ignored.
ClientCommand ParseClientCommand(std::string_view read);

// The send rule: while the run goes every notice goes out; otherwise only "F:", "B:", "C:"
// and "Q:" exactly, and a notice holding an 'A' (the statistics) while a client is registered.
bool SendRuleLets(std::string_view notice, bool runGoing, bool clientRegistered);

// The sound file `name` inside the working folder, or nullopt when the name reaches outside
// it: an absolute path, a ".." step, or a symbolic link that leads out.
std::optional<std::filesystem::path> FileInsideFolder(const std::filesystem::path& folder,
                                                      std::string_view name);

}  // namespace miradel
