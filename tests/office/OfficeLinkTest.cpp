// miradel-ctl's side of the control socket: one command out, every line of its answer back up
// to the result line, against the office's own ControlSocket.
#include "OfficeLink.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "app/channel/ControlSocket.h"
#include "office/ControlClient.h"
#include "support/TempDir.h"

namespace miradel {
namespace {

using ctl::Answer;
using ctl::IsResultLine;
using ctl::OfficeLink;
using testing::FakeOffice;

TEST(OfficeLinkTest, ResultLinesAreOkOrErrorAsAWord) {
    struct Case {
        const char* line;
        bool result;
    };
    for (const Case& c : {Case{"ok", true}, Case{"ok panel 1 state 2", true}, Case{"error", true},
                          Case{"error Одна из кабин активна!", true}, Case{"okay", false},
                          Case{"errors 3", false}, Case{"note: ok", false}, Case{" ok", false},
                          Case{"", false}, Case{"panel 1 ok", false}}) {
        EXPECT_EQ(IsResultLine(c.line), c.result) << '"' << c.line << '"';
    }
}

// Rows come before the result line and are all kept, in order; the next command on the same
// connection starts after the result.
TEST(OfficeLinkTest, ReadsEveryLineUpToTheResult) {
    testing::TempDir dir;
    CommandQueue queue;
    ControlSocket control(queue);
    ASSERT_EQ(control.Listen(dir / "control"), "");
    FakeOffice office(queue, [](const CommandLine& line) {
        if (line.text == "show booths") {
            line.reply("panel 1 kind 1");
            line.reply("panel 2 kind 0");
            line.reply("ok");
        } else {
            line.reply("error неизвестная команда " + line.text);
        }
    });
    OfficeLink link;
    ASSERT_EQ(link.Connect(dir / "control"), "");
    std::vector<std::string> shown;
    const Answer rows = link.Exchange("show booths", std::chrono::milliseconds(0),
                                      [&](const std::string& line) { shown.push_back(line); });
    EXPECT_TRUE(rows.complete);
    EXPECT_TRUE(rows.ok);
    EXPECT_EQ(rows.lines, (std::vector<std::string>{"panel 1 kind 1", "panel 2 kind 0", "ok"}));
    EXPECT_EQ(shown, rows.lines);

    const Answer refused = link.Exchange("fly", std::chrono::milliseconds(0));
    EXPECT_TRUE(refused.complete);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.lines, (std::vector<std::string>{"error неизвестная команда fly"}));
}

// An office that ends mid-answer, or never answers within the time given, is a failure with a
// reason, never a hang or an "ok".
TEST(OfficeLinkTest, AnOfficeThatGoesOrNeverAnswersIsAFailure) {
    testing::TempDir dir;
    const std::string path = (dir / "raw").string();
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(server, 4), 0);

    // The first client gets one row and then the connection ends.
    std::thread goes([server] {
        const int client = ::accept(server, nullptr, nullptr);
        // Read the command first: a close before it arrives would fail the send instead.
        char command[64];
        (void)::recv(client, command, sizeof(command), 0);
        const char row[] = "panel 1 kind 1\n";
        (void)::send(client, row, sizeof(row) - 1, MSG_NOSIGNAL);
        ::close(client);
    });
    {
        OfficeLink link;
        ASSERT_EQ(link.Connect(path), "");
        const Answer answer = link.Exchange("show booths", std::chrono::milliseconds(0));
        EXPECT_FALSE(answer.complete);
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(answer.lines, (std::vector<std::string>{"panel 1 kind 1"}));
        EXPECT_NE(answer.failure.find("closed"), std::string::npos) << answer.failure;
    }
    goes.join();

    // The second is accepted by the backlog and never answered.
    OfficeLink silent;
    ASSERT_EQ(silent.Connect(path), "");
    const Answer none = silent.Exchange("show state", std::chrono::milliseconds(50));
    EXPECT_FALSE(none.complete);
    EXPECT_FALSE(none.failure.empty());
    ::close(server);

    OfficeLink nobody;
    EXPECT_NE(nobody.Connect(dir / "none"), "");
}

}  // namespace
}  // namespace miradel
