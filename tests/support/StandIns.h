#pragma once
// What can stand in the place of an office file: a directory, a FIFO, a device, a socket, a
// file far too large. The tests of the file readers make them, and run each read through
// WithoutBlocking, so that a reader that waits on a FIFO fails its test instead of hanging it.

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>

namespace miradel::testing {

enum class StandIn { kDirectory, kFifo, kDevice, kSocket, kOversized };

// Replaces whatever is at `path` by the stand-in. kOversized makes a sparse regular file of
// `size` bytes, which takes no room on the disk.
inline void MakeStandIn(const std::filesystem::path& path, StandIn kind, std::size_t size = 0) {
    std::filesystem::remove_all(path);
    switch (kind) {
        case StandIn::kDirectory:
            ASSERT_TRUE(std::filesystem::create_directory(path));
            break;
        case StandIn::kFifo:
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << std::strerror(errno);
            break;
        case StandIn::kDevice:
            std::filesystem::create_symlink("/dev/zero", path);  // endless bytes
            break;
        case StandIn::kSocket: {
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            ASSERT_LT(path.string().size(), sizeof address.sun_path);
            std::strcpy(address.sun_path, path.c_str());
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            ASSERT_GE(fd, 0);
            EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0)
                << std::strerror(errno);
            ::close(fd);  // the socket file stays
            break;
        }
        case StandIn::kOversized: {
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0);
            EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
            ::close(fd);
            break;
        }
    }
}

// Runs `read` on a thread of its own and returns its result. Should it still run after a
// generous while, it is taken to wait on the FIFO at `fifo`: the test fails, and the FIFO is
// opened and closed from here, which gives a waiting reader its end of file, so the thread
// ends and the test goes on.
template <class Read>
auto WithoutBlocking(const std::filesystem::path& fifo, Read&& read) {
    auto result = std::async(std::launch::async, std::forward<Read>(read));
    if (result.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "reading " << fifo << " waited on it";
        const int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
        }
    }
    return result.get();
}

}  // namespace miradel::testing
