// The command channels of the office program: the control socket and one office per folder.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <map>
#include <thread>
#include <vector>

#include "app/channel/ControlSocket.h"
#include "app/channel/DescriptorLines.h"
#include "app/channel/LineBuffer.h"
#include "app/channel/QueuedLogin.h"
#include "app/channel/SingleInstance.h"
#include "support/TempDir.h"

namespace miradel {
namespace {

// Opens a stream connection to the Unix socket at path, with the path cut to fit sun_path; a
// failed connect is recorded as a test failure, but the descriptor is still returned.
int Connect(const std::filesystem::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    return fd;
}

// Reads one byte at a time so nothing past the count-th LF is taken from the socket; it stops
// early and returns what it has when recv gives 0 or an error.
std::string ReadLines(int fd, int count) {
    std::string text;
    char c;
    while (count > 0 && ::recv(fd, &c, 1, 0) == 1) {
        text += c;
        count -= c == '\n';
    }
    return text;
}

TEST(ControlSocket, LinesComeInOrderAndAnswersGoBackToTheirConnection) {
    testing::TempDir dir;
    const auto path = dir.path() / "control";
    // A plain file is written at the socket path before the first Listen.
    std::ofstream(path) << "not a socket";
    CommandQueue queue;
    {
        ControlSocket refused(queue);
        // Listen returns an empty string on success and a non-empty message when it fails.
        EXPECT_NE(refused.Listen(path), "");  // another file is never replaced
    }
    std::filesystem::remove(path);

    ControlSocket socket(queue);
    ASSERT_EQ(socket.Listen(path), "");
    const int a = Connect(path);
    // Traced: "show state" ends in CR LF and is queued without the CR; the empty line is never
    // queued; the 5000-byte line is over the 4096 limit, so only an error goes back; "wait 1"
    // still arrives after the first line.
    const std::string in = "show state\r\n\nwait 1\n" + std::string(5000, 'x') + "\n";
    ASSERT_EQ(::send(a, in.data(), in.size(), 0), ssize_t(in.size()));
    // The refusal is written straight to the client, before either queued line has been answered.
    EXPECT_EQ(ReadLines(a, 1), "error line longer than 4096\n");
    for (const char* expected : {"show state", "wait 1"}) {
        auto line = queue.Pop();
        ASSERT_TRUE(line);
        EXPECT_EQ(line->text, expected);
        // reply sends to the connection the line came from, here connection a.
        line->reply("ok " + line->text);
    }
    EXPECT_EQ(ReadLines(a, 2), "ok show state\nok wait 1\n");

    // A client that has gone away costs nothing but its answers.
    const int b = Connect(path);
    ASSERT_EQ(::send(b, "quit\n", 5, 0), 5);
    // The line is taken off the queue before b closes, so this reply targets a connection that is
    // already gone.
    auto line = queue.Pop();
    ::close(b);
    ASSERT_TRUE(line);
    line->reply("ok exit");

    // Many short clients, one after the other, as a script polling the office makes them.
    for (int i = 0; i < 20; ++i) {
        const int c = Connect(path);
        ASSERT_EQ(::send(c, "show state\n", 11, 0), 11);
        auto polled = queue.Pop();
        ASSERT_TRUE(polled);
        polled->reply("ok " + std::to_string(i));
        EXPECT_EQ(ReadLines(c, 1), "ok " + std::to_string(i) + "\n");
        ::close(c);
    }
    ::close(a);
    socket.Close();
    // Close removes the socket file that Listen created.
    EXPECT_FALSE(std::filesystem::exists(path));

    // After InputEnded, Pop on the empty queue returns an empty result instead of waiting.
    queue.InputEnded();
    EXPECT_FALSE(queue.Pop());
}

TEST(ControlSocket, AnswersGivenBeforeItClosesStillReachTheirClients) {
    // The office closes right after answering "quit": the answer must not be lost with the
    // connection.
    testing::TempDir dir;
    const auto path = dir.path() / "control";
    CommandQueue queue;
    ControlSocket socket(queue);
    ASSERT_EQ(socket.Listen(path), "");
    const int watcher = Connect(path);
    const int closer = Connect(path);
    // Both lines are queued before either is answered, and both answers are given just before
    // Close, so Close has to deliver them.
    ASSERT_EQ(::send(watcher, "show state\n", 11, 0), 11);
    auto shown = queue.Pop();
    ASSERT_TRUE(shown);
    ASSERT_EQ(::send(closer, "quit\n", 5, 0), 5);
    auto quit = queue.Pop();
    ASSERT_TRUE(quit);
    shown->reply("ok phase 255");
    quit->reply("ok exit");
    socket.Close();

    EXPECT_EQ(ReadLines(watcher, 1), "ok phase 255\n");
    EXPECT_EQ(ReadLines(closer, 1), "ok exit\n");
    char c;
    // recv returning 0 shows the office's end closed after the answer was sent.
    EXPECT_EQ(::recv(closer, &c, 1, 0), 0);  // and then the connection ends
    ::close(watcher);
    ::close(closer);
}

// Standard input goes through the same limit: an endless line costs no memory and is refused,
// the lines around it run, and the last line needs no LF.
TEST(DescriptorLines, StandardInputRefusesOverlongLinesAndEndsItsLastLine) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::thread writer([fd = fds[1]] {
        // The 100000-byte middle line is far beyond the 4096 limit; "quit" has no LF and arrives
        // only because the write end closes.
        const std::string text = "show state\r\n" + std::string(100'000, 'x') + "\nquit";
        // Loops on write because the pipe takes partial writes; the reader must drain the pipe at
        // the same time, hence the separate thread.
        for (std::size_t at = 0; at < text.size();) {
            const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
            if (n <= 0) {
                break;
            }
            at += static_cast<std::size_t>(n);
        }
        ::close(fd);
    });
    std::vector<std::string> seen;
    // Runs on this thread until the input ends, calling the first callback for each line and the
    // second for each refused one.
    ReadDescriptorLines(
        fds[0], 4096, [&](std::string line) { seen.push_back(line); },
        [&] { seen.push_back("<too long>"); });
    writer.join();
    ::close(fds[0]);
    EXPECT_EQ(seen, (std::vector<std::string>{"show state", "<too long>", "quit"}));
}

TEST(LineBuffer, CutsLinesAtLfAndRefusesOverlongOnes) {
    using Kind = LineBuffer::Kind;
    struct Case {
        const char* what;
        std::vector<std::string> chunks;
        std::vector<LineBuffer::Line> lines;
    };
    // The limit is 12 bytes, and the CR of a CR LF does not count toward it, as the "exactly the
    // limit" case shows.
    const std::string limit(12, 'x');
    const std::vector<Case> cases = {
        {"lf and cr lf",
         {"a\r\nb\n\n"},
         {{Kind::kLine, "a"}, {Kind::kLine, "b"}, {Kind::kLine, ""}}},
        {"split anywhere", {"sho", "w st", "ate\r", "\nx"}, {{Kind::kLine, "show state"}}},
        {"exactly the limit", {limit + "\r\n"}, {{Kind::kLine, limit}}},
        {"one byte over", {limit + "y\n", "ok\n"}, {{Kind::kTooLong, ""}, {Kind::kLine, "ok"}}},
        {"far over, in pieces",
         {limit, limit, limit, "\n", "next\n"},
         {{Kind::kTooLong, ""}, {Kind::kLine, "next"}}},
    };
    for (const Case& c : cases) {
        LineBuffer buffer(limit.size());
        std::vector<LineBuffer::Line> got;
        for (const std::string& chunk : c.chunks) {
            buffer.Append(chunk.data(), chunk.size());
            // Next is drained after every Append because one chunk may finish several lines.
            while (auto line = buffer.Next()) {
                got.push_back(*line);
            }
        }
        ASSERT_EQ(got.size(), c.lines.size()) << c.what;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].kind, c.lines[i].kind) << c.what;
            EXPECT_EQ(got[i].text, c.lines[i].text) << c.what;
        }
    }
}

TEST(QueuedLogin, EachAttemptIsAnsweredWhereItsPasswordWasTyped) {
    CommandQueue queue;
    std::map<std::string, std::vector<std::string>> heard;
    // Each pushed line's reply is recorded in heard under its source name, so the test can see
    // where each answer went.
    auto from = [&](const std::string& who, const std::string& text) {
        queue.Push({text, [&heard, who](const std::string& out) { heard[who].push_back(out); }});
    };
    // The second argument receives the answer when the last Ask found no line, as with "error
    // nobody" below.
    QueuedLogin login(queue, [&](const std::string& out) { heard["console"].push_back(out); });

    // Traced: Ask answers "show state" with the login prompt and skips it, then returns the
    // password from "login 1234"; the following Answer goes to socket 2.
    from("socket 1", "show state");
    from("socket 2", "login 1234");
    EXPECT_EQ(login.Ask(), "1234");
    login.Answer("error wrong");
    from("stdin", "login qzr");
    EXPECT_EQ(login.Ask(), "qzr");
    login.Answer("ok operator 99");
    // A "quit" line makes Ask return nothing, and the Answer after it goes back to socket 1.
    from("socket 1", "quit");
    EXPECT_EQ(login.Ask(), std::nullopt);
    login.Answer("error cancelled");
    EXPECT_FALSE(login.InputEnded());
    // Once the queue's input ends, Ask returns nothing and InputEnded reports true, so the answer
    // goes to the console callback.
    queue.InputEnded();
    EXPECT_EQ(login.Ask(), std::nullopt);
    EXPECT_TRUE(login.InputEnded());
    login.Answer("error nobody");

    using Lines = std::vector<std::string>;
    EXPECT_EQ(heard["socket 1"], (Lines{"error log in first: login PASSWORD", "error cancelled"}));
    EXPECT_EQ(heard["socket 2"], Lines{"error wrong"});
    EXPECT_EQ(heard["stdin"], Lines{"ok operator 99"});
    EXPECT_EQ(heard["console"], Lines{"error nobody"});
}

TEST(SingleInstance, ASecondStartAsksTheFirstToTheFront) {
    testing::TempDir dir;
    {
        SingleInstance first;
        ASSERT_EQ(first.ClaimFolder(dir.path()), SingleInstance::Claim::kClaimed);
        SingleInstance second;
        // dir / "." names the same folder, so the claim is matched on the folder rather than on
        // the path as spelled.
        EXPECT_EQ(second.ClaimFolder(dir.path() / "."), SingleInstance::Claim::kAlreadyRunning);
        // Gives the raise request from the second start time to arrive.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Reading the count resets it, so the second call finds none.
        EXPECT_EQ(first.RaiseRequests(), 1);
        EXPECT_EQ(first.RaiseRequests(), 0);
        testing::TempDir other;
        SingleInstance elsewhere;
        EXPECT_EQ(elsewhere.ClaimFolder(other.path()), SingleInstance::Claim::kClaimed);
    }
    // Leaving the block ends every instance in it, which frees the folder's claim.
    SingleInstance again;  // the first one has ended
    EXPECT_EQ(again.ClaimFolder(dir.path()), SingleInstance::Claim::kClaimed);
    // Claiming the folder leaves no file in it.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));  // nothing written in the folder
}

}  // namespace
}  // namespace miradel
