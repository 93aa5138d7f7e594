// miradel-remote driving the office's server as a script would.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

#include "RemoteRig.h"

namespace miradel::testing {
namespace {

// Status -1 stands both for a tool that could not be started and for one that did not exit
// normally, so a test expecting 0, 1 or 2 fails in either case; output holds stdout and stderr
// together.
struct ToolRun {
    int status = -1;
    std::string output;
};

// Runs the tool through the shell with the arguments appended, and merges stderr into the captured
// text so every failed expectation can print everything the tool said.
ToolRun RunTool(const std::string& arguments) {
    ToolRun run;
    const std::string command = std::string(MIRADEL_REMOTE_TOOL) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    char buffer[512];
    // fgets stops at a newline or after 511 characters, so a longer line arrives in pieces and is
    // appended whole.
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        run.output += buffer;
    }
    const int status = pclose(pipe);
    // A tool killed by a signal has no exit code and yields -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(RemoteTool, UploadsAListStartsTheRunAndLoadsASound) {
    RemoteRig rig;
    // The list keeps CRLF line ends, because the upload is later compared byte for byte with these
    // contents.
    std::ofstream(rig.dir / "list.txt") << "5550001\r\n5550002\r\n";
    std::ofstream(rig.dir / "msg.wav") << "RIFF";
    {
        // The inner scope closes the stream, so the script is complete on disk before the tool
        // reads it.
        std::ofstream commands(rig.dir / "commands.txt");
        commands << "# a run from a script\n"
                 << "upload " << (rig.dir / "list.txt").string() << "\n"
                 << "wait B:\n"
                 << "G msg.wav\n"
                 << "wait H:\n"
                 << "S\n"
                 << "wait 14.12.2026:\n";
    }
    // Both ports come from the running server, so the tool talks to this rig's office and not to a
    // fixed address.
    const ToolRun run = RunTool("--command-port " + std::to_string(rig.server->CommandPort()) +
                                " --stream-port " + std::to_string(rig.server->StreamPort()) +
                                " --commands " + (rig.dir / "commands.txt").string());
    EXPECT_EQ(run.status, 0) << run.output;
    // Every notice on a line of its own after its time of arrival.
    EXPECT_TRUE(std::regex_search(run.output, std::regex(R"(\d\d:\d\d:\d\d\.\d\d\d [^\n]*H:)")))
        << run.output;
    EXPECT_EQ(rig.UploadFile(), "5550001\r\n5550002\r\n");
    EXPECT_EQ(rig.OnEngine([&] { return rig.control.loaded; }),
              std::vector<std::string>{"msg.wav"});
    // Started by "S", and stopped when the tool, the registered client, left.
    ASSERT_TRUE(rig.WaitRegistered(false));
    // Two start/stop changes: one from "S", and one when the client disconnects.
    // WaitRegistered(false) above ensures the second has already happened before counting.
    EXPECT_EQ(rig.OnEngine([&] { return rig.control.startStops; }), 2);
}

TEST(RemoteTool, AnswersScriptsWithItsExitStatus) {
    RemoteRig rig;
    const std::string ports = "--command-port " + std::to_string(rig.server->CommandPort()) +
                              " --stream-port " + std::to_string(rig.server->StreamPort());
    struct Case {
        std::string arguments;
        int status;
    };
    // Exit status 1 means a wait ran out of time, 2 means unusable arguments or an unreachable
    // server, and 0 means the script ran to its end.
    const std::vector<Case> cases = {
        {ports + " --timeout 0.2 wait Q:", 1},  // nothing comes
        {ports + " bogus", 2},
        {ports + " upload " + (rig.dir / "missing.txt").string(), 2},
        {"--command-port 0", 2},
        {"--command-port 1 S", 2},  // nobody listens there
        {ports + " send G:none.wav wait H:", 0},
    };
    for (const Case& c : cases) {
        const ToolRun run = RunTool(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.output;
    }
}

}  // namespace
}  // namespace miradel::testing
