// The control socket under load and abuse: many clients at once, short connections, clients
// that vanish, flood or never read, and more clients than the process has descriptors.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>
#include <vector>

#include "app/channel/ControlConnection.h"
#include "app/channel/ControlSocket.h"
#include "office/ControlClient.h"
#include "support/TempDir.h"

namespace miradel {
namespace {

using testing::ControlClient;
using testing::FakeOffice;
using testing::OpenDescriptors;
using testing::WaitUntil;

std::string Line(int client, int n) {
    return "show state " + std::to_string(client) + " " + std::to_string(n);
}

// Each client sends a line and waits for its answer, `perClient` times; round trips a second.
double RoundTrips(const std::filesystem::path& path, int clients, int perClient) {
    std::atomic<int> wrong{0};
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            ControlClient client(path);
            for (int n = 0; n < perClient; ++n) {
                if (!client.Send(Line(c, n) + "\n") || client.ReadLine() != "ok " + Line(c, n)) {
                    ++wrong;
                    return;
                }
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(wrong, 0);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return clients * perClient / took.count();
}

TEST(ControlSocket, TensOfThousandsOfRoundTripsGiveEveryDescriptorBack) {
    testing::TempDir dir;
    const auto path = dir.path() / "control";
    const int before = OpenDescriptors();
    {
        CommandQueue queue;
        ControlSocket socket(queue);
        ASSERT_EQ(socket.Listen(path), "");
        const int listening = OpenDescriptors();
        FakeOffice office(queue);

        const double one = RoundTrips(path, 1, 10000);
        const double four = RoundTrips(path, 4, 5000);
        // A script polling the office: a new connection for every line, several at once.
        std::atomic<int> wrong{0};
        std::vector<std::thread> pollers;
        for (int c = 0; c < 4; ++c) {
            pollers.emplace_back([&, c] {
                for (int n = 0; n < 2500; ++n) {
                    ControlClient client(path);
                    if (!client.Send(Line(c, n) + "\n") ||
                        client.ReadLine() != "ok " + Line(c, n)) {
                        ++wrong;
                    }
                }
            });
        }
        for (auto& t : pollers) {
            t.join();
        }
        EXPECT_EQ(wrong, 0);
        std::cout << "round trips per second: one client " << int(one) << ", four clients "
                  << int(four) << "\n";
        RecordProperty("round_trips_per_second_one_client", int(one));
        RecordProperty("round_trips_per_second_four_clients", int(four));
        // Every client has gone, so every one of their descriptors is given back.
        EXPECT_TRUE(WaitUntil([&] { return OpenDescriptors() == listening; }))
            << OpenDescriptors() << " descriptors open, " << listening << " expected";
    }
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST(ControlSocket, ManyClientsAtOnceEachHearOnlyTheirOwnAnswers) {
    testing::TempDir dir;
    const auto path = dir.path() / "control";
    CommandQueue queue;
    ControlSocket socket(queue);
    ASSERT_EQ(socket.Listen(path), "");
    FakeOffice office(queue);

    // Each client sends all its lines at once, more than may wait on the queue together.
    constexpr int kClients = 40;
    constexpr int kLines = 3 * ControlConnection::kMaxWaiting;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < kClients; ++c) {
        threads.emplace_back([&, c] {
            ControlClient client(path);
            std::string lines;
            for (int n = 0; n < kLines; ++n) {
                lines += Line(c, n) + (n % 2 == 0 ? "\r\n" : "\n");
            }
            client.Send(lines);
            for (int n = 0; n < kLines; ++n) {
                wrong += client.ReadLine() != "ok " + Line(c, n);
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(wrong, 0);
}

TEST(ControlSocket, ClientsThatVanishMidAnswerCostOnlyTheirAnswers) {
    testing::TempDir dir;
    const auto path = dir.path() / "control";
    CommandQueue queue;
    ControlSocket socket(queue);
    ASSERT_EQ(socket.Listen(path), "");
    const int listening = OpenDescriptors();
    FakeOffice office(queue, [](const CommandLine& line) {
        if (line.text == "show booths") {  // an answer far bigger than one read
            for (int row = 0; row < 300; ++row) {
                line.reply("row " + std::to_string(row) + std::string(100, '.'));
            }
        }
        FakeOffice::EchoOk(line);
    });

    std::vector<std::thread> threads;
    for (int c = 0; c < 8; ++c) {
        threads.emplace_back([&] {
            for (int n = 0; n < 25; ++n) {
                ControlClient client(path);
                client.Send("show booths\n");
                client.ReadLine();  // the first row only, then it goes
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_TRUE(WaitUntil([&] { return OpenDescriptors() == listening; }));
    ControlClient after(path);
    after.Send("show state\n");
    EXPECT_EQ(after.ReadLine(), "ok show state");
}

TEST(ControlSocket, TheWaitingLinesOfAClientThatHasGoneNeverRun) {
    testing::TempDir dir;
    const auto path = dir.path() / "control";
    CommandQueue queue;
    ControlSocket socket(queue);
    ASSERT_EQ(socket.Listen(path), "");
    const int listening = OpenDescriptors();

    // It leaves while one of its lines runs and two more wait.
    ControlClient gone(path);
    gone.Send("wait 1\nsettle 1 print\nquit\n");
    auto running = queue.Pop();
    ASSERT_TRUE(running);
    EXPECT_EQ(running->text, "wait 1");
    gone.Close();
    // Its descriptor is given back at once, though its lines are still on the queue.
    ASSERT_TRUE(WaitUntil([&] { return OpenDescriptors() == listening; }));
    running->reply("ok");  // goes nowhere

    ControlClient here(path);
    here.Send("show state\n");
    auto line = queue.Pop();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text, "show state");
    line->reply("ok");
    EXPECT_EQ(here.ReadLine(), "ok");
}

TEST(ControlSocket, AClientThatNeverReadsHoldsUpNobodyAndItsLinesDoNotRun) {
    testing::TempDir dir;
    const auto path = dir.path() / "control";
    CommandQueue queue;
    ControlSocket socket(queue);
    ASSERT_EQ(socket.Listen(path), "");

    // The flood: lines as fast as the socket takes them, never a read.
    ControlClient flood(path);
    std::thread sender([&] {
        std::string lines;
        for (int n = 0; n < 200000; ++n) {
            lines += "show state\n";
        }
        flood.Send(lines);  // ends when the office drops the connection
    });
    auto first = queue.Pop();
    EXPECT_TRUE(first && first->text == "show state");

    // Another client is heard after at most a few of the flood's lines: those waiting, and
    // one turn's worth for each turn of the loop that accepts it and reads it (it is
    // answered later, below).
    ControlClient other(path);
    EXPECT_TRUE(other.Send("show kassa\n"));
    int ahead = 0;
    for (auto line = queue.Pop(); line && line->text != "show kassa"; line = queue.Pop()) {
        ++ahead;
    }
    EXPECT_LE(ahead, 4 * ControlConnection::kMaxWaiting);

    // The flood's answers pile up unread until it loses its connection; the other client
    // speaks again only once the flood's end is closed.
    std::thread watcher([&] {
        if (WaitUntil([&] { return flood.Hungup(); })) {
            other.Send("show booths\n");
        }
    });
    const std::string bigAnswer(16 * 1024, '#');
    int answered = 0;
    for (auto line = queue.Pop(); line; line = queue.Pop()) {
        if (line->text == "show booths") {
            line->reply("ok booths");
            break;
        }
        // Not one of its lines runs once it has been dropped.
        EXPECT_FALSE(flood.Hungup()) << "a line of a dropped connection ran";
        if (++answered == 1000) {
            ADD_FAILURE() << "the flood's connection was never dropped";
            break;
        }
        line->reply(bigAnswer);
    }
    watcher.join();
    sender.join();
    EXPECT_EQ(other.ReadLine(), "ok booths");
}

// Runs in a child process with few descriptors; empty on success, else what went wrong.
std::string ServeWithTwoDescriptorsLeft(const std::filesystem::path& path) {
    CommandQueue queue;
    ControlSocket socket(queue);
    if (auto error = socket.Listen(path); !error.empty()) {
        return error;
    }
    FakeOffice office(queue);
    {
        // A first round trip while descriptors are plenty: the undefined-behaviour checks need
        // one the first time they meet a type.
        const int listening = OpenDescriptors();
        ControlClient first(path);
        first.Send("show state\n");
        first.ReadLine();
        first.Close();
        WaitUntil([&] { return OpenDescriptors() == listening; });
    }
    std::vector<std::unique_ptr<ControlClient>> clients;
    for (int c = 0; c < 5; ++c) {
        clients.push_back(std::make_unique<ControlClient>());
    }
    // Every free descriptor but two is taken.
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = rlim_t(clients.back()->fd() + 16);
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return "setrlimit failed";
    }
    std::vector<int> filler;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) {
        filler.push_back(fd);
    }
    for (int i = 0; i < 2 && !filler.empty(); ++i) {
        ::close(filler.back());
        filler.pop_back();
    }

    for (int c = 0; c < 5; ++c) {
        if (!clients[c]->Connect(path) || !clients[c]->Send(Line(c, 0) + "\n")) {
            return "client " + std::to_string(c) + " could not connect";
        }
    }
    std::string failures;
    auto expect = [&](int c, int n) {
        if (const std::string got = clients[c]->ReadLine(); got != "ok " + Line(c, n)) {
            failures += "client " + std::to_string(c) + " heard \"" + got + "\"\n";
        }
    };
    expect(0, 0);
    expect(1, 0);
    // The rest wait to be accepted, and those connected are still served meanwhile.
    clients[0]->Send(Line(0, 1) + "\n");
    expect(0, 1);
    // As each client leaves, the next waiting one is served.
    for (int c = 2; c < 5; ++c) {
        clients[c - 2]->Close();
        // Its own descriptor in this process is taken again: only the office's end is freed.
        filler.push_back(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        expect(c, 0);
    }
    for (int fd : filler) {
        ::close(fd);
    }
    return failures;
}

TEST(ControlSocket, MoreClientsThanDescriptorsWaitTheirTurn) {
    testing::TempDir dir;
    const auto path = dir.path() / "control";
    EXPECT_EXIT(
        {
            const std::string failures = ServeWithTwoDescriptorsLeft(path);
            std::fputs(failures.c_str(), stderr);
            std::_Exit(failures.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace miradel
