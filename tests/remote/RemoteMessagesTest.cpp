// The remote station's messages and settings as plain rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "remote/RemoteMessages.h"
#include "remote/RemoteServer.h"
#include "remote/RemoteSettings.h"
#include "support/TempDir.h"

namespace miradel::testing {
namespace {

// A read is a command only when it is exactly "S", or "G" followed by ':' or a blank and a file
// name. Lower case, extra or trailing bytes, a blank-only name, a line feed, a zero byte and bytes
// above ASCII all make it ignored.
TEST(RemoteMessages, ACommandIsOneWholeRead) {
    struct Case {
        std::string read;
        ClientCommandKind kind;
        std::string fileName;
    };
    // "G:" plus 62 letters is 64 bytes, which is taken; one more byte makes the command ignored.
    const std::string longest = "G:" + std::string(62, 'a');
    const std::vector<Case> cases = {
        {"S", ClientCommandKind::kStartOrStop, ""},
        {"s", ClientCommandKind::kIgnored, ""},
        {"S ", ClientCommandKind::kIgnored, ""},
        {"SS", ClientCommandKind::kIgnored, ""},
        {"", ClientCommandKind::kIgnored, ""},
        {"G:msg.wav", ClientCommandKind::kLoadSound, "msg.wav"},
        {"G msg one.wav", ClientCommandKind::kLoadSound, "msg one.wav"},
        {"Gx", ClientCommandKind::kIgnored, ""},
        {"G: ", ClientCommandKind::kIgnored, ""},
        {longest, ClientCommandKind::kLoadSound, longest.substr(2)},
        {longest + "a", ClientCommandKind::kIgnored, ""},
        {"G:a\nb", ClientCommandKind::kIgnored, ""},
        {std::string("G:a\0b", 5), ClientCommandKind::kIgnored, ""},
        {"G:\xd0\xb7\xd0\xb2.wav", ClientCommandKind::kIgnored, ""},
    };
    for (const Case& c : cases) {
        const ClientCommand command = ParseClientCommand(c.read);
        EXPECT_EQ(command.kind, c.kind) << c.read;
        EXPECT_EQ(command.fileName, c.fileName) << c.read;
    }
}

// FileInsideFolder gives a path only for a name that stays within the folder; a file need not
// exist yet. Absolute names and any name with a ".." part are refused, even "sounds/../a.wav",
// which would land inside. So are links that lead out ("out", and "up", which points to ".."), as
// well as the empty name and ".".
TEST(RemoteMessages, AFileNameStaysInsideTheFolder) {
    TempDir dir;
    TempDir outside;
    std::filesystem::create_directories(dir / "sounds");
    std::ofstream(dir / "sounds" / "a.wav") << "RIFF";
    std::filesystem::create_directory_symlink(outside.path(), dir / "out");
    std::filesystem::create_directory_symlink("..", dir / "up");
    struct Case {
        std::string name;
        bool inside;
    };
    const std::vector<Case> cases = {
        {"sounds/a.wav", true},
        {"new.wav", true},
        {"./sounds/a.wav", true},
        {"/etc/passwd", false},
        {"../a.wav", false},
        {"sounds/../../a.wav", false},
        {"sounds/../a.wav", false},
        {"out/a.wav", false},
        {"up/a.wav", false},
        {"", false},
        {".", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileInsideFolder(dir.path(), c.name).has_value(), c.inside) << c.name;
    }
}

// An empty or blank allowed address lets any peer in. Otherwise the peer must match it, and the
// IPv4-mapped IPv6 form counts as a match. An allowed value that is not an address lets nobody in,
// and a peer that cannot be parsed is refused.
TEST(RemoteMessages, ThePeerOfTheOptions) {
    struct Case {
        std::string allowed;
        std::string peer;
        bool let;
    };
    const std::vector<Case> cases = {
        {"", "10.0.0.7", true},
        {"  ", "10.0.0.7", true},
        {"10.0.0.7", "10.0.0.7", true},
        {"10.0.0.7", "10.0.0.8", false},
        {"10.0.0.7", "::ffff:10.0.0.7", true},  // IPv4 on a dual-stack socket
        {"office-pc", "10.0.0.7", false},       // not an address: nobody
        {"10.0.0.7", "garbage", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PeerAllowed(c.allowed, c.peer), c.let) << c.allowed << " / " << c.peer;
    }
}

TEST(RemoteSettings, EachLineSetsOneSettingAndABadOneKeepsTheDefault) {
    const RemoteSettings none = ParseRemoteSettings("");
    EXPECT_TRUE(none.enabled);
    EXPECT_EQ(none.commandPort, 1957);
    EXPECT_EQ(none.streamPort, 1966);
    EXPECT_EQ(none.bindAddress, "0.0.0.0");
    EXPECT_EQ(none.uploadIdleMs, 9000);

    const RemoteSettings s = ParseRemoteSettings(
        "# remote station\r\n"
        "command_port = 0\r\n"
        "stream_port=2966 # the list\r\n"
        "bind_address = 127.0.0.1\r\n"
        "upload_limit = 4096\r\n"
        "enabled = 0\r\n"
        "command_port = 70000\r\n"
        "upload_idle_ms = -5\r\n"
        "colour = green\r\n"
        "stream_port\r\n");
    EXPECT_EQ(s.commandPort, 0);
    EXPECT_EQ(s.streamPort, 2966);
    EXPECT_EQ(s.bindAddress, "127.0.0.1");
    EXPECT_EQ(s.uploadLimitBytes, 4096u);
    EXPECT_FALSE(s.enabled);
    EXPECT_EQ(s.uploadIdleMs, 9000);
    EXPECT_EQ(s.problems, (std::vector<std::string>{"remote.cfg, line 7: command_port = 70000",
                                                    "remote.cfg, line 8: upload_idle_ms = -5",
                                                    "remote.cfg, line 9: colour = green",
                                                    "remote.cfg, line 10: stream_port"}));
}

}  // namespace
}  // namespace miradel::testing
