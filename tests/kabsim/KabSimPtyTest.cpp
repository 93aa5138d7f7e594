// The simulator in real time on a pseudo-terminal: once in this process against a
// LinuxSerialPort, and as the miradel-kabsim program. Every wait is bounded by a generous
// deadline; no test depends on how fast the machine is.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "KabSim.h"
#include "PseudoTerminal.h"
#include "common/Scheduler.h"
#include "controller/ControllerFrames.h"
#include "controller/FrameReceiver.h"
#include "controller/HexBytes.h"
#include "controller/LinuxSerialPort.h"
#include "support/TempDir.h"

// Declared here so posix_spawn can hand the child this process's environment.
extern char** environ;

namespace miradel::kabsim {
namespace {

using miradel::testing::HexFrame;
using miradel::testing::HexText;
using ::testing::HasSubstr;

// Every wait below gives up only after this long without the awaited result, so a slow machine
// delays a test but does not fail it.
constexpr auto kDeadline = std::chrono::seconds(5);

// The PC end: sends frames and waits for what comes back.
class PcSide {
  public:
    explicit PcSide(SerialPort& port) : port_(port) {}

    // A fatal assertion in this void helper returns from the helper only, not from the calling
    // test.
    void Send(const Frame& frame) { ASSERT_TRUE(port_.Write(frame.Bytes())) << port_.LastError(); }

    // The next acknowledgement or frame, as hex; empty when nothing came in time.
    std::string Next() {
        // Reads one byte at a time and sleeps 1 ms after a read that returns nothing; bytes go
        // through the receiver until it completes an acknowledgement or a frame, and any other
        // outcome is passed over.
        const auto deadline = std::chrono::steady_clock::now() + kDeadline;
        while (std::chrono::steady_clock::now() < deadline) {
            uint8_t byte = 0;
            if (port_.Read(std::span<uint8_t>(&byte, 1)) == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            const ReceiveOutcome outcome = receiver_.FeedByte(byte);
            if (outcome.kind == ReceiveKind::kAcknowledgement ||
                outcome.kind == ReceiveKind::kFrame) {
                return HexText(outcome.bytes.Bytes());
            }
        }
        return {};
    }

  private:
    SerialPort& port_;
    // Kept across calls, so a frame that is only partly read when Next returns is completed by the
    // next call.
    FrameReceiver receiver_;
};

TEST(KabSimPtyTest, TalksToALinuxSerialPortInRealTime) {
    PseudoTerminal pty;
    ASSERT_TRUE(pty.Create()) << pty.Error();
    std::unique_ptr<LinuxSerialPort> master = pty.TakeMasterPort();
    ASSERT_TRUE(master->Open(kPtyMasterSettings)) << master->LastError();
    LinuxSerialPort pcPort(pty.SlavePath());
    ASSERT_TRUE(pcPort.Open(kControllerLineSettings)) << pcPort.LastError();
    PcSide pc(pcPort);

    RealScheduler scheduler;
    KabSim sim(*master, scheduler);
    scheduler.Post([&] {
        sim.SetCondition(6, LineCondition::kHandsetUp);
        sim.Start();
    });
    scheduler.Start();

    pc.Send(StartFrame());
    // Every frame from the PC is first acknowledged with 7E 02 40 42; the answer to AskLine(6) is
    // a separate frame that the PC confirms.
    EXPECT_EQ(pc.Next(), "7E 02 40 42");
    pc.Send(EncodeCommand(ControllerCommand::AskLine(6)));
    EXPECT_EQ(pc.Next(), "7E 02 40 42");
    EXPECT_EQ(pc.Next(), "7E 04 45 06 01 50");
    pc.Send(ConfirmationFrame());

    scheduler.Post([&] { sim.Inductor(9); });
    EXPECT_EQ(pc.Next(), "7E 03 46 09 52");
    pc.Send(ConfirmationFrame());

    // Read the counters on the scheduler's thread once both confirmations are in.
    std::optional<KabCounters> counters;
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (std::chrono::steady_clock::now() < deadline) {
        // A fresh promise each round, as a promise can be fulfilled only once; future.get blocks
        // until the posted task has read the counters.
        std::promise<KabCounters> promise;
        std::future<KabCounters> future = promise.get_future();
        scheduler.Post([&] { promise.set_value(sim.Counters()); });
        counters = future.get();
        if (counters->messagesConfirmed == 2) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Stopped before any ASSERT can leave the test early, so the scheduler's thread no longer runs
    // tasks when sim, declared after it, is destroyed first.
    scheduler.Stop();
    ASSERT_TRUE(counters);
    EXPECT_EQ(counters->messagesConfirmed, 2);
    EXPECT_EQ(counters->acksSent, 2);
    // Four frames in: the start, the question and the two confirmations; only the first two are
    // acknowledged.
    EXPECT_EQ(counters->framesIn, 4);
    EXPECT_EQ(counters->repeatsSent, 0);
}

TEST(KabSimPtyTest, ThePcEndOpensTheLineAgainAndTheSimulatorStillAnswers) {
    // A restored link or a restarted office opens the pseudo-terminal again while the
    // simulator holds it.
    PseudoTerminal pty;
    ASSERT_TRUE(pty.Create()) << pty.Error();
    std::unique_ptr<LinuxSerialPort> master = pty.TakeMasterPort();
    ASSERT_TRUE(master->Open(kPtyMasterSettings)) << master->LastError();
    RealScheduler scheduler;
    KabSim sim(*master, scheduler);
    scheduler.Post([&] { sim.Start(); });
    scheduler.Start();

    // Each pass opens the slave side with a new port that is closed when the pass ends, while the
    // master stays with the simulator; every new opening must still get its start frame
    // acknowledged.
    for (int open = 0; open < 3; ++open) {
        LinuxSerialPort pcPort(pty.SlavePath());
        ASSERT_TRUE(pcPort.Open(kControllerLineSettings))
            << "open " << open << ": " << pcPort.LastError();
        PcSide pc(pcPort);
        pc.Send(StartFrame());
        EXPECT_EQ(pc.Next(), "7E 02 40 42") << "open " << open;
    }
    scheduler.Stop();
}

// miradel-kabsim as a child process with its output and errors on pipes.
class Program {
  public:
    explicit Program(std::vector<std::string> args) {
        int out[2];
        int err[2];
        // On a pipe failure the object keeps pid_ at -1, so Started reports false.
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The pipes are close-on-exec, so only these duplicated ends reach the child, as its
        // standard output and error.
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        // The program path becomes argv[0]; argv points into the strings of args, which outlive
        // the spawn.
        args.insert(args.begin(), KABSIM_PROGRAM);
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, KABSIM_PROGRAM, &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(err[1]);
        out_ = out[0];
        err_ = err[0];
    }
    ~Program() {
        // A child still running, or not yet reaped by Wait, is killed and reaped here.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(out_);
        ::close(err_);
    }

    bool Started() const { return pid_ > 0; }
    void Signal(int signal) { ::kill(pid_, signal); }

    // The first line of its output, without the newline.
    std::string FirstLine() {
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + kDeadline;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd poller{out_, POLLIN, 20};
            // Waits up to 20 ms per round; reading a single byte at a time consumes nothing past
            // the newline, and end of file or an error ends the line.
            if (::poll(&poller, 1, 20) <= 0) {
                continue;
            }
            char c = 0;
            if (::read(out_, &c, 1) != 1 || c == '\n') {
                break;
            }
            line += c;
        }
        return line;
    }

    // The exit status, or -1 when it did not end in time.
    int Wait() {
        const auto deadline = std::chrono::steady_clock::now() + kDeadline;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                // Like a shell: the exit code, or 128 plus the signal that ended the child.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return -1;
    }

    std::string Errors() {
        std::string text;
        char buffer[512];
        ssize_t n = 0;
        // Reads until end of file, which comes once the child has closed its error output, as it
        // does on exit.
        while ((n = ::read(err_, buffer, sizeof buffer)) > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
        }
        return text;
    }

  private:
    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
};

TEST(KabSimProgramTest, RunsTheScriptOnAPseudoTerminalAndEndsWhenAllIsConfirmed) {
    testing::TempDir folder;
    const std::string script = (folder / "call.kab").string();
    std::ofstream(script) << "line 1 lift\nline 1 dial 7 pace 0.01\n";
    Program program({"--pty", "--script", script, "--ack-delay", "1"});
    ASSERT_TRUE(program.Started());
    const std::string first = program.FirstLine();
    ASSERT_THAT(first, ::testing::StartsWith("PTY /dev/"));

    LinuxSerialPort port(first.substr(4));
    ASSERT_TRUE(port.Open(kControllerLineSettings)) << port.LastError();
    PcSide pc(port);
    pc.Send(StartFrame());
    // The lift may have gone out before we opened the port; its repeat comes anyway.
    std::vector<std::string> seen;
    // At most three reads: acknowledgements are skipped, every other frame is recorded and
    // confirmed, and the loop ends at the frame for the dialled 7.
    for (int i = 0; i < 3 && seen.size() < 3; ++i) {
        const std::string next = pc.Next();
        if (next.empty()) {
            break;
        }
        if (next != "7E 02 40 42") {
            seen.push_back(next);
            pc.Send(ConfirmationFrame());
        }
        if (next == "7E 04 43 01 07 4F") {
            break;
        }
    }
    EXPECT_THAT(seen, ::testing::ElementsAre("7E 03 41 01 45", "7E 04 43 01 07 4F"));
    // With both messages confirmed and its script done, the program is expected to exit with
    // status 0.
    EXPECT_EQ(program.Wait(), 0) << program.Errors();
}

TEST(KabSimProgramTest, WithoutAScriptItAcknowledgesUntilTerminated) {
    Program program({"--pty"});
    ASSERT_TRUE(program.Started());
    const std::string first = program.FirstLine();
    ASSERT_THAT(first, ::testing::StartsWith("PTY /dev/"));
    LinuxSerialPort port(first.substr(4));
    ASSERT_TRUE(port.Open(kControllerLineSettings)) << port.LastError();
    PcSide pc(port);
    pc.Send(KeepAliveFrame());
    // With no script the program only acknowledges; SIGTERM must end it with status 0.
    EXPECT_EQ(pc.Next(), "7E 02 40 42");
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(), 0);
}

TEST(KabSimProgramTest, ABadScriptOrUsageIsRefusedBeforeAnythingRuns) {
    testing::TempDir folder;
    const std::string script = (folder / "bad.kab").string();
    std::ofstream(script) << "line 1 lift\n\nline 99 lift\n";
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    const Case cases[] = {
        {{"--pty", "--script", script}, "bad.kab: line 3: \"99\" is not a line number"},
        {{"--pty", "--script", (folder / "missing.kab").string()}, "cannot read"},
        {{"--script", script}, "give either --pty or --device PATH"},
        {{"--pty", "--ack-delay", "soon"}, "--ack-delay takes milliseconds"},
        {{"--pty", "--bogus"}, "unknown argument \"--bogus\""},
    };
    for (const Case& c : cases) {
        Program program(c.args);
        ASSERT_TRUE(program.Started());
        // Every refused script or argument ends with status 2 before any pseudo-terminal line is
        // printed; FirstLine returns empty as the output closes at exit.
        EXPECT_EQ(program.Wait(), 2);
        EXPECT_THAT(program.Errors(), HasSubstr(c.error));
        EXPECT_EQ(program.FirstLine(), "") << "nothing was opened";
    }
    Program missing({"--device", "/dev/miradel-no-such-port"});
    // A device that cannot be opened ends with status 1, and the error names its path.
    EXPECT_EQ(missing.Wait(), 1);
    EXPECT_THAT(missing.Errors(), HasSubstr("/dev/miradel-no-such-port"));
}

}  // namespace
}  // namespace miradel::kabsim
