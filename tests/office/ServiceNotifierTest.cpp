// The office's messages to systemd, read from a datagram socket of the test's own in the place
// of systemd's NOTIFY_SOCKET, with the watchdog fed on a virtual engine.
#include "app/channel/ServiceNotifier.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "common/Clock.h"
#include "common/Scheduler.h"
#include "support/TempDir.h"

namespace miradel {
namespace {

// NOTIFY_SOCKET (and the watchdog's variables) for one test; every message sd_notify sent is
// waiting on the socket by the time the call returns.
class FakeSystemd {
  public:
    explicit FakeSystemd(const char* watchdogUsec, const char* watchdogPid = nullptr) {
        const std::string path = (dir_ / "notify").string();
        fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ::setenv("NOTIFY_SOCKET", path.c_str(), 1);
        Set("WATCHDOG_USEC", watchdogUsec);
        Set("WATCHDOG_PID", watchdogPid);
    }
    ~FakeSystemd() {
        ::close(fd_);
        for (const char* name : {"NOTIFY_SOCKET", "WATCHDOG_USEC", "WATCHDOG_PID"}) {
            ::unsetenv(name);
        }
    }

    // The next message, or nothing when none was sent.
    std::optional<std::string> Next() {
        char buffer[4096];
        const ssize_t n = ::recv(fd_, buffer, sizeof(buffer), 0);
        if (n < 0) {
            EXPECT_EQ(errno, EAGAIN);
            return std::nullopt;
        }
        return std::string(buffer, static_cast<std::size_t>(n));
    }

  private:
    static void Set(const char* name, const char* value) {
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }

    testing::TempDir dir_;
    int fd_ = -1;
};

TEST(ServiceNotifierTest, ReadyOnceTheOfficeReachesNormalWithEveryStateAsStatus) {
    FakeSystemd systemd(nullptr);
    ServiceNotifier service;
    ASSERT_TRUE(service.UnderSystemd());
    EXPECT_EQ(service.WatchdogMs(), 0);

    service.Status("ожидает входа оператора: miradel-ctl login");
    service.ProgramState("Ошибка связи с контроллером!\nРежим - Автоном!");
    service.ProgramState("Состояние программы - Норма");
    service.ProgramState("Ошибка связи с ККМ! Режим - Автоном!");
    service.ProgramState("Состояние программы - Норма");
    service.Stopping();
    for (const char* expected : {
             "STATUS=ожидает входа оператора: miradel-ctl login",
             "STATUS=Ошибка связи с контроллером! Режим - Автоном!",  // one line
             "READY=1\nSTATUS=Состояние программы - Норма",           // the first only
             "STATUS=Ошибка связи с ККМ! Режим - Автоном!",
             "STATUS=Состояние программы - Норма",
             "STOPPING=1",
         }) {
        EXPECT_EQ(systemd.Next(), expected);
    }
    EXPECT_EQ(systemd.Next(), std::nullopt);
}

// WatchdogSec=2: a ping every second from the engine's thread for as long as the engine takes
// its tasks; an engine that stops taking them sends none, and neither does a stopped feeder.
TEST(ServiceNotifierTest, TheEngineFeedsTheWatchdogEveryHalfPeriod) {
    FakeSystemd systemd("2000000");
    ServiceNotifier service;
    ASSERT_EQ(service.WatchdogMs(), 2000);
    VirtualClock clock;
    VirtualScheduler engine(clock);

    service.FeedWatchdogFrom(engine);
    EXPECT_EQ(systemd.Next(), std::nullopt);  // only the engine's own thread pings
    engine.RunDue();
    EXPECT_EQ(systemd.Next(), "WATCHDOG=1");
    engine.RunFor(999);
    EXPECT_EQ(systemd.Next(), std::nullopt);
    engine.RunFor(1);
    EXPECT_EQ(systemd.Next(), "WATCHDOG=1");
    engine.RunFor(10000);
    for (int ping = 0; ping < 10; ++ping) {
        EXPECT_EQ(systemd.Next(), "WATCHDOG=1") << ping;
    }
    EXPECT_EQ(systemd.Next(), std::nullopt);

    service.StopWatchdog();
    engine.RunFor(10000);
    EXPECT_EQ(systemd.Next(), std::nullopt);
    EXPECT_EQ(engine.Waiting(), 0u);
}

// A watchdog meant for another process (WATCHDOG_PID), or no systemd at all: nothing is fed.
TEST(ServiceNotifierTest, NoWatchdogThatIsNotThisProcesssOwn) {
    {
        FakeSystemd systemd("2000000", "1");
        ServiceNotifier service;
        EXPECT_TRUE(service.UnderSystemd());
        EXPECT_EQ(service.WatchdogMs(), 0);
    }
    ServiceNotifier outside;
    EXPECT_FALSE(outside.UnderSystemd());
    VirtualClock clock;
    VirtualScheduler engine(clock);
    outside.FeedWatchdogFrom(engine);
    EXPECT_EQ(engine.Waiting(), 0u);
}

}  // namespace
}  // namespace miradel
