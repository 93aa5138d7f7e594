// The remote station over real sockets on 127.0.0.1: registration, commands, uploads, notices
// and the rules that keep a stranger or a broken client from harming the office.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

#include "RemoteRig.h"

namespace miradel::testing {
namespace {

// The byte counts add up over all connections: the second's "S" is 1, the first's "S" is 2, the
// third's "x" is 3, and the first's later "S" is 4.
TEST(RemoteServer, OnlyTheFirstClientIsRegisteredAndAnyClientsErrorUnregistersIt) {
    RemoteRig rig;
    auto first = rig.Connect();
    ASSERT_TRUE(rig.WaitRegistered(true));
    // The ASSERT above guarantees a registration to dereference.
    const ConnectionId firstId = *rig.OnEngine([&] { return rig.station->Registered(); });
    EXPECT_EQ(rig.label.Latest().colour, RemoteLabelColour::kGreen);
    EXPECT_EQ(rig.label.Latest().status, "Connect");

    {
        auto second = rig.Connect();
        ASSERT_TRUE(second.Send("S"));
        ASSERT_TRUE(rig.WaitBytesRead(1));
        // The second client's "S" was read but not acted on, because only the registered client's
        // commands are taken.
        EXPECT_EQ(rig.OnEngine([&] { return rig.control.startStops; }), 0);  // not registered
    }  // the second leaves: nothing changes
    ASSERT_TRUE(first.Send("S"));
    // The registered client's "S" starts the run and is answered with the statistics message.
    EXPECT_NE(ReadUntil(first, "A:3:1:0:0:14.12.2026:").find("A:3:1:0:0:14.12.2026:"),
              std::string::npos);
    EXPECT_EQ(rig.OnEngine([&] { return rig.station->Registered(); }), firstId);
    EXPECT_EQ(rig.label.Latest().colour, RemoteLabelColour::kGreen);
    EXPECT_TRUE(rig.OnEngine([&] { return rig.control.runGoing; }));

    // A third breaks off (reset): the first is unregistered and the run stops.
    auto third = rig.Connect();
    ASSERT_TRUE(third.Send("x"));
    ASSERT_TRUE(rig.WaitBytesRead(3));
    {
        // Linger on with a zero time makes the close reset the connection instead of ending it
        // normally.
        const linger hard{1, 0};
        // The reset reaches the office as an error on that connection.
        ASSERT_EQ(setsockopt(third.Descriptor(), SOL_SOCKET, SO_LINGER, &hard, sizeof hard), 0);
    }
    third.Abandon();
    ASSERT_TRUE(rig.WaitRegistered(false));
    EXPECT_EQ(rig.label.Latest().colour, RemoteLabelColour::kRed);
    // Any client's error, not only the registered one's, unregisters it, turns the label red and
    // stops the run.
    EXPECT_EQ(rig.label.Latest().status, "Error Socket");
    EXPECT_FALSE(rig.OnEngine([&] { return rig.control.runGoing; }));
    // The first's commands are no longer taken.
    ASSERT_TRUE(first.Send("S"));
    ASSERT_TRUE(rig.WaitBytesRead(4));
    // The two are the first client's start and the stop caused by the error; the later "S" adds
    // none.
    EXPECT_EQ(rig.OnEngine([&] { return rig.control.startStops; }), 2);
}

// A normal close of the registered client unregisters it with the status "Disconnect", and the run
// stops unless kKeepAroundOnDisconnect is set.
TEST(RemoteServer, TheRegisteredClientLeavingStopsTheRunUnlessTheOptionsKeepIt) {
    for (const bool keep : {false, true}) {
        RemoteRig rig;
        rig.config.Modify([&](AppConfigData& d) { d.Set(appcfg::kKeepAroundOnDisconnect, keep); });
        {
            auto client = rig.Connect();
            ASSERT_TRUE(client.Send("S"));
            // Waiting for the reply makes sure the run was started before the check.
            ReadUntil(client, "A:");
            ASSERT_TRUE(rig.OnEngine([&] { return rig.control.runGoing; }));
        }
        ASSERT_TRUE(rig.WaitRegistered(false));
        EXPECT_EQ(rig.label.Latest().colour, RemoteLabelColour::kRed);
        EXPECT_EQ(rig.label.Latest().status, "Disconnect");
        EXPECT_EQ(rig.OnEngine([&] { return rig.control.runGoing; }), keep) << keep;
    }
}

TEST(RemoteServer, OnlyAnExactCommandInOneReadIsTaken) {
    RemoteRig rig;
    auto client = rig.Connect();
    const std::vector<std::string> ignored = {
        "s",
        "S ",
        " S",
        "S\n",
        "SS",
        "G:",
        "G:   ",
        std::string("S\0", 2),
        "\x01\x02\xff",
        "g:msg.wav",
        "G" + std::string(70, 'a'),
        "G:msg\x01.wav",
        std::string(1500, 'Z'),       // longer than one read: its tail is not taken either
        std::string(512, 'Z') + "S",  // a tail that looks like a command
        std::string(512, 'Z') + "G:msg.wav",
    };
    uint64_t sent = 0;
    // Waiting until each send's bytes are counted keeps separate sends from merging into one read,
    // which would change what gets parsed.
    for (const std::string& read : ignored) {
        ASSERT_TRUE(client.Send(read));
        sent += read.size();
        ASSERT_TRUE(rig.WaitBytesRead(sent)) << read;
    }
    EXPECT_EQ(rig.OnEngine([&] { return rig.control.startStops; }), 0);
    EXPECT_TRUE(rig.OnEngine([&] { return rig.control.loaded; }).empty());
    // The office is still listening to it.
    ASSERT_TRUE(client.Send("G:msg.wav"));
    // An exact "H:" shows that none of the ignored reads produced any reply.
    EXPECT_EQ(ReadUntil(client, "H:"), "H:");
}

// Names are checked against the working folder after links are followed. The control receives the
// name as sent, for example "alias.wav", and refused names never reach it.
TEST(RemoteServer, ASoundFileIsLoadedOnlyFromInsideTheWorkingFolder) {
    RemoteRig rig;
    std::filesystem::create_directories(rig.dir / "sounds");
    std::ofstream(rig.dir / "sounds" / "msg.wav") << "RIFF";
    TempDir outside;
    std::ofstream(outside / "secret.wav") << "RIFF";
    std::filesystem::create_directory_symlink(outside.path(), rig.dir / "out");
    std::filesystem::create_symlink(rig.dir / "sounds" / "msg.wav", rig.dir / "alias.wav");
    struct Case {
        std::string message;
        std::string answer;
    };
    const std::vector<Case> cases = {
        {"G:sounds/msg.wav", "H:"},
        {"G alias.wav", "H:"},  // a link that stays inside
        {"G:" + (outside / "secret.wav").string(), "I:"},
        {"G:../secret.wav", "I:"},
        {"G:sounds/../../secret.wav", "I:"},
        {"G:out/secret.wav", "I:"},  // a link that leads out
    };
    auto client = rig.Connect();
    for (const Case& c : cases) {
        ASSERT_TRUE(client.Send(c.message));
        EXPECT_EQ(ReadUntil(client, ":"), c.answer) << c.message;
    }
    EXPECT_EQ(rig.OnEngine([&] { return rig.control.loaded; }),
              (std::vector<std::string>{"sounds/msg.wav", "alias.wav"}));
    // A file the dial-around cannot load is answered "I:" too.
    rig.OnEngine([&] { return rig.control.soundLoads = false; });
    ASSERT_TRUE(client.Send("G:sounds/msg.wav"));
    EXPECT_EQ(ReadUntil(client, ":"), "I:");
}

// Each case has a fresh rig, so tmp.dat and rebuiltFrom start clean. The upload is always saved,
// and the rebuild is tried once with its text. The client hears "B:" and the statistics message
// when the rebuild succeeds, and "C:" when it is refused.
TEST(RemoteServer, AnUploadIsSavedAsTheListFileAndAnsweredByTheRebuild) {
    struct Case {
        const char* name;
        bool runGoing;
        std::string list;
        std::string answer;  // what the client hears after the upload
    };
    const std::vector<Case> cases = {
        {"loaded", false, "5550001\r\n5550002\r\n", "B:A:3:1:0:0:14.12.2026:"},
        {"while the run goes", true, "5550003\r\n", "C:"},
        {"no numbers", false, "no numbers here\r\n", "C:"},
        {"empty", false, "", "C:"},
    };
    for (const Case& c : cases) {
        RemoteRig rig;
        rig.WriteUploadFile("old list\r\n");
        auto client = rig.Connect();
        ASSERT_TRUE(rig.WaitRegistered(true));
        rig.OnEngine([&] { return rig.control.runGoing = c.runGoing; });
        ASSERT_EQ(rig.Upload(c.list), "") << c.name;
        // For "B:" the wait runs to the end of the statistics message, so that the whole answer is
        // compared.
        const std::string heard = ReadUntil(client, c.answer.substr(0, 2) == "B:" ? "2026:" : "C:");
        EXPECT_EQ(heard, c.answer) << c.name;
        // tmp.dat holds the upload whether or not the list was rebuilt from it.
        EXPECT_EQ(rig.UploadFile(), c.list) << c.name;
        EXPECT_EQ(rig.OnEngine([&] { return rig.control.rebuiltFrom; }),
                  std::vector<std::string>{c.list})
            << c.name;
    }
}

// With remote mode off, the label still follows the client, but "S" is not acted on, the upload is
// neither saved nor rebuilt, and "F:" and the statistics notice are dropped. Remote mode is looked
// at for each notice, so "Q:" sent after it is turned on is the first thing the client reads.
TEST(RemoteServer, WithRemoteModeOffNothingIsTakenAndNothingSent) {
    RemoteRig rig;
    rig.WriteUploadFile("old list\r\n");
    rig.OnEngine([&] { return rig.control.remoteMode = false; });
    auto client = rig.Connect();
    ASSERT_TRUE(rig.WaitRegistered(true));  // the label still follows the client
    EXPECT_EQ(rig.label.Latest().colour, RemoteLabelColour::kGreen);
    ASSERT_TRUE(client.Send("S"));
    ASSERT_TRUE(rig.WaitBytesRead(1));
    ASSERT_EQ(rig.Upload("5550001\r\n"), "");
    rig.OnEngine([&] {
        rig.station->Notice("F:");
        rig.station->Notice("A:1:1:1:1:x:");
        rig.control.remoteMode = true;
        rig.station->Notice("Q:");
        return 0;
    });
    EXPECT_EQ(ReadUntil(client, "Q:"), "Q:");  // nothing came before it
    EXPECT_EQ(rig.UploadFile(), "old list\r\n");
    EXPECT_EQ(rig.OnEngine([&] { return rig.control.startStops; }), 0);
    EXPECT_TRUE(rig.OnEngine([&] { return rig.control.rebuiltFrom; }).empty());
}

// Without a control, "S" raises the prompt, which has been shown by the time its byte is counted,
// and the client gets nothing. "G:" is answered "I:" and an upload "C:".
TEST(RemoteServer, WithoutADialAroundTheCommandsAreAnsweredAsRefused) {
    RemoteRig rig({}, /*withControl=*/false);
    auto client = rig.Connect();
    ASSERT_TRUE(client.Send("S"));
    ASSERT_TRUE(rig.WaitBytesRead(1));
    ASSERT_EQ(rig.prompt.Asked().size(), 1u);
    EXPECT_EQ(rig.prompt.Asked()[0].text, "Кабина обзвона отсутствует в системе!");
    EXPECT_EQ(rig.prompt.Asked()[0].caption, "Error Around");
    ASSERT_TRUE(client.Send("G:msg.wav"));
    EXPECT_EQ(ReadUntil(client, ":"), "I:");  // nothing came for "S"
    ASSERT_EQ(rig.Upload("5550001\r\n"), "");
    EXPECT_EQ(ReadUntil(client, ":"), "C:");
}

// Checked case by case: "Q:" and "B:" pass with nobody registered, "F:" and "C:" pass with a
// client registered, and the statistics notice is refused when nobody is registered. "D:" and "5:"
// are refused outside a run, while "D:" passes during one. A notice with extra trailing text is
// refused.
TEST(RemoteServer, TheSendRuleOutsideARun) {
    struct Case {
        std::string notice;
        bool registered;
        bool runGoing;
        bool sent;
    };
    const std::vector<Case> cases = {
        {"F:", true, false, true},           {"Q:", false, false, true},
        {"B:", false, false, true},          {"C:", true, false, true},
        {"D:", true, false, false},          {"5:", true, false, false},
        {"A:1:2:3:4:d:", true, false, true}, {"A:1:2:3:4:d:", false, false, false},
        {"D:", false, true, true},           {"F: ", true, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SendRuleLets(c.notice, c.runGoing, c.registered), c.sent)
            << c.notice << " registered " << c.registered << " run " << c.runGoing;
    }
    // Through the server: to the first connection only, "H:"/"I:" past the rule.
    RemoteRig rig;
    auto first = rig.Connect();
    ASSERT_TRUE(rig.WaitRegistered(true));
    auto second = rig.Connect();
    ASSERT_TRUE(second.Send("x"));
    ASSERT_TRUE(rig.WaitBytesRead(1));
    rig.OnEngine([&] {
        rig.station->Notice("D:");  // not outside a run
        rig.station->Notice("F:");
        return 0;
    });
    // An exact "F:" shows that the "D:" before it was dropped.
    EXPECT_EQ(ReadUntil(first, "F:"), "F:");
    first.Abandon();
    ASSERT_TRUE(rig.WaitRegistered(false));
    rig.OnEngine([&] {
        rig.station->Notice("A:1:2:3:4:d:");  // nobody registered
        rig.station->Notice("Q:");
        return 0;
    });
    // Once the first is gone, "Q:" still reaches the second connection even though nobody is
    // registered.
    EXPECT_EQ(ReadUntil(second, "Q:"), "Q:");
}

// With another loopback address allowed, the command connection is closed at once, unread. The
// upload is refused too, and each refusal is logged as an error whose one value holds "IP: " and
// the peer's address. After the allowed address changes back, the next connection registers, since
// the address is read per connection.
TEST(RemoteServer, AStrangerIsRefusedOnBothChannelsAndLogged) {
    RemoteRig rig;
    rig.WriteUploadFile("old list\r\n");
    rig.config.Modify([](AppConfigData& d) { d.Set(appcfg::kRemoteStationAddress, "127.0.0.2"); });
    auto stranger = rig.Connect();
    EXPECT_EQ(ReadUntil(stranger, "?"), "");  // closed at once
    EXPECT_TRUE(stranger.Closed());
    // The result is not checked, because the refusal can show as either an error or a cut-off.
    rig.Upload("5550001\r\n");  // closed unread: refused, or cut off
    ASSERT_TRUE(rig.WaitUntil([&] { return rig.log.Entries().size() == 2; }));
    for (const auto& entry : rig.log.Entries()) {
        EXPECT_EQ(entry.event, OperatorLogEvent::kError);
        ASSERT_EQ(entry.values.size(), 1u);
        EXPECT_NE(entry.values[0].find("IP: 127.0.0.1"), std::string::npos) << entry.values[0];
    }
    EXPECT_FALSE(rig.OnEngine([&] { return rig.station->Registered(); }).has_value());
    EXPECT_EQ(rig.UploadFile(), "old list\r\n");
    // The station of the options is let in.
    rig.config.Modify([](AppConfigData& d) { d.Set(appcfg::kRemoteStationAddress, "127.0.0.1"); });
    auto station = rig.Connect();
    EXPECT_TRUE(rig.WaitRegistered(true));
}

// With a 1000-byte limit, a 5000-byte upload is cut off. A stream connection that sends nothing is
// closed once the default idle time of 9000 ms passes on the virtual timers. Neither changes
// tmp.dat or asks for a rebuild, and a whole upload afterwards is still accepted.
TEST(RemoteServer, AnOversizedOrSilentUploadNeverReplacesTheList) {
    RemoteSettings settings;
    settings.uploadLimitBytes = 1000;
    RemoteRig rig(settings);
    rig.WriteUploadFile("old list\r\n");
    auto client = rig.Connect();
    rig.Upload(std::string(5000, '5'));  // cut off past the limit
    ASSERT_TRUE(
        rig.WaitUntil([&] { return rig.label.Latest().status == "Client Upgrade Too Large"; }));

    // An upload that stops sending without ending is dropped after the idle time.
    std::string error;
    // A command channel is used here only as a raw connection to the stream port that can stay
    // silent.
    auto silent = remote::CommandChannel::Connect("127.0.0.1", rig.server->StreamPort(), error);
    ASSERT_TRUE(silent.has_value()) << error;
    ASSERT_TRUE(
        rig.WaitUntil([&] { return rig.label.Latest().status == "Client Upgrade Contacted"; }));
    rig.timers.RunFor(9000);
    EXPECT_EQ(ReadUntil(*silent, "?"), "");
    EXPECT_TRUE(silent->Closed());
    ASSERT_TRUE(
        rig.WaitUntil([&] { return rig.label.Latest().status == "Client Upgrade Timeout"; }));

    EXPECT_EQ(rig.UploadFile(), "old list\r\n");
    EXPECT_TRUE(rig.OnEngine([&] { return rig.control.rebuiltFrom; }).empty());
    // A whole one right after is taken.
    ASSERT_EQ(rig.Upload("5550001\r\n"), "");
    EXPECT_EQ(ReadUntil(client, "2026:"), "B:A:3:1:0:0:14.12.2026:");
}

// The idle time restarts with each chunk. The upload is quiet for 6000 ms, then sends 9 bytes, and
// then 4000 ms pass: 10000 ms after it connected but only 4000 since its data, under the 9000
// limit, so it stays open.
TEST(RemoteServer, AnUploadsIdleTimeRunsFromItsLastBytes) {
    RemoteRig rig;
    auto client = rig.Connect();
    std::string error;
    auto upload = remote::CommandChannel::Connect("127.0.0.1", rig.server->StreamPort(), error);
    ASSERT_TRUE(upload.has_value()) << error;
    ASSERT_TRUE(
        rig.WaitUntil([&] { return rig.label.Latest().status == "Client Upgrade Contacted"; }));
    rig.timers.RunFor(6000);
    ASSERT_TRUE(upload->Send("5550001\r\n"));
    ASSERT_TRUE(rig.WaitUntil(
        [&] { return rig.label.Latest().status == "Client Upgrade Reading 9 bytes"; }));
    // Ten seconds after it came, four after its last bytes: its time runs on.
    rig.timers.RunFor(4000);
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    // Waits until the network thread has set the next idle timer, so the next chunk is sent with a
    // time-out pending.
    while (rig.timers.Waiting() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();  // the network thread looks and sets the next time
    }
    ASSERT_TRUE(upload->Send("5550002\r\n"));
    // Shutting down the write side marks the end of the upload while the socket stays open, after
    // which both chunks, 18 bytes, are saved and rebuilt.
    ASSERT_EQ(shutdown(upload->Descriptor(), SHUT_WR), 0);
    EXPECT_EQ(ReadUntil(client, "2026:"), "B:A:3:1:0:0:14.12.2026:");
    EXPECT_EQ(rig.UploadFile(), "5550001\r\n5550002\r\n");
}

// The send queue is limited to 1024 bytes and the client's receive buffer is shrunk, so unread
// notices pile up quickly. Batches of 1000 "F:" notices, 2000 bytes each, repeat until the station
// drops the client or the deadline passes. The label then reads "Disconnect", and a new client can
// still register.
TEST(RemoteServer, AClientThatNeverReadsIsLetGo) {
    RemoteSettings settings;
    settings.sendQueueLimitBytes = 1024;
    RemoteRig rig(settings);
    auto client = rig.Connect();
    const int small = 1024;
    ASSERT_EQ(setsockopt(client.Descriptor(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small), 0);
    ASSERT_TRUE(rig.WaitRegistered(true));
    // Notices keep coming and the client reads none: the office drops it and goes on.
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    bool dropped = false;
    while (!dropped && std::chrono::steady_clock::now() < deadline) {
        dropped = rig.OnEngine([&] {
            for (int i = 0; i < 1000; ++i) {
                rig.station->Notice("F:");
            }
            return !rig.station->Registered().has_value();
        });
    }
    ASSERT_TRUE(dropped);
    EXPECT_EQ(rig.label.Latest().status, "Disconnect");
    auto next = rig.Connect();
    EXPECT_TRUE(rig.WaitRegistered(true));
}

}  // namespace
}  // namespace miradel::testing
