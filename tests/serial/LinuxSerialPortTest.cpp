// LinuxSerialPort on a real pseudo-terminal: the port opens the slave device, the test plays
// the far end on the master.

#include "controller/LinuxSerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <numeric>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "controller/PortFault.h"
#include "support/TempDir.h"

namespace miradel {
namespace {

using ::testing::HasSubstr;

// The master side of a fresh pseudo-terminal, raw and non-blocking.
class PtyMaster {
  public:
    // Each setup step depends on the one before it. If any step fails, the constructor returns
    // early with slavePath_ empty, so Ok() reports false; a descriptor that did open is still
    // closed by the destructor. O_NONBLOCK lets Read poll and read without ever blocking when
    // nothing has been sent.
    PtyMaster() {
        fd_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        char name[128] = {};
        if (fd_ < 0 || ::grantpt(fd_) != 0 || ::unlockpt(fd_) != 0 ||
            ::ptsname_r(fd_, name, sizeof name) != 0) {
            return;
        }
        // The master side is made raw too. Bytes written by the port then arrive here exactly as
        // sent, and bytes written here reach the port untranslated, so any change the tests see
        // comes from the port's end and not from this one.
        termios tio{};
        ::tcgetattr(fd_, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(fd_, TCSANOW, &tio);
        slavePath_ = name;
    }
    ~PtyMaster() { Close(); }

    bool Ok() const { return !slavePath_.empty(); }
    const std::string& SlavePath() const { return slavePath_; }
    int Fd() const { return fd_; }

    // Setting fd_ back to -1 makes Close safe to call twice, so a test that closes the master
    // early is not followed by a second close in the destructor.
    void Close() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    // A fatal assertion inside a void helper only leaves this helper, but it still marks the test
    // failed when the write is short.
    void Write(const std::vector<uint8_t>& bytes) {
        ASSERT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Reads until `count` bytes came or the time ran out.
    std::vector<uint8_t> Read(std::size_t count,
                              std::chrono::milliseconds within = std::chrono::seconds(5)) {
        std::vector<uint8_t> bytes;
        const auto deadline = std::chrono::steady_clock::now() + within;
        while (bytes.size() < count && std::chrono::steady_clock::now() < deadline) {
            // The 20 ms poll only paces the loop. The non-blocking read that follows returns -1
            // when nothing came, and that result is ignored, so the loop keeps trying until
            // `count` bytes or the deadline. For example, Read(1, 50 ms) on a silent line returns
            // an empty vector after about 50 ms.
            pollfd poller{fd_, POLLIN, 0};
            ::poll(&poller, 1, 20);
            uint8_t buffer[4096];
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n > 0) {
                bytes.insert(bytes.end(), buffer, buffer + n);
            }
        }
        return bytes;
    }

  private:
    int fd_ = -1;
    std::string slavePath_;
};

// Reads from the port until `count` bytes came or a generous bound passed.
std::vector<uint8_t> ReadPort(SerialPort& port, std::size_t count) {
    std::vector<uint8_t> bytes;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The port's Read returns 0 when nothing is waiting, so the 1 ms sleep keeps the loop from
    // spinning. Inserting zero bytes is harmless. One large Read can take the result past `count`.
    while (bytes.size() < count && std::chrono::steady_clock::now() < deadline) {
        uint8_t buffer[256];
        const std::size_t n = port.Read(buffer);
        if (n == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

std::vector<uint8_t> AllByteValues() {
    // iota fills 0, 1, ..., 255, so each byte value appears once, in ascending order.
    std::vector<uint8_t> bytes(256);
    std::iota(bytes.begin(), bytes.end(), 0);
    return bytes;
}

class LinuxSerialPortTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Checking the master first keeps Open from being tried on an empty path. LastError,
        // streamed on failure, says why Open refused.
        ASSERT_TRUE(master_.Ok()) << "no pseudo-terminal available";
        ASSERT_TRUE(port_.Open(kControllerLineSettings)) << port_.LastError();
    }

    PtyMaster master_;
    // port_ is declared after master_, so it is built after it, and SlavePath is already set when
    // the port copies it.
    LinuxSerialPort port_{master_.SlavePath()};
};

TEST_F(LinuxSerialPortTest, EveryByteValueCrossesUnchangedBothWays) {
    // Raw mode: no CR/LF translation, no echo, no signal or flow control characters.
    const std::vector<uint8_t> bytes = AllByteValues();
    ASSERT_TRUE(port_.Write(bytes));
    EXPECT_EQ(master_.Read(bytes.size()), bytes);

    master_.Write(bytes);
    EXPECT_EQ(ReadPort(port_, bytes.size()), bytes);
    // Waiting 50 ms for one byte that must not come shows that the slave did not echo the 256
    // bytes it just received.
    EXPECT_EQ(master_.Read(1, std::chrono::milliseconds(50)), std::vector<uint8_t>())
        << "nothing echoed back";
    EXPECT_EQ(port_.TakeLineErrors(), 0);
}

TEST_F(LinuxSerialPortTest, ReadOfNothingReturnsNothing) {
    // A read that waited for input would never come back here.
    uint8_t buffer[16];
    EXPECT_EQ(port_.Read(buffer), 0u);
    // A second empty read must also return 0 at once and record no line fault, so an empty read
    // leaves the port usable.
    EXPECT_EQ(port_.Read(buffer), 0u);
    EXPECT_EQ(port_.TakeLineErrors(), 0);
}

TEST_F(LinuxSerialPortTest, OutputIsEmptyOnceTheBytesHaveLeft) {
    EXPECT_TRUE(port_.OutputEmpty());
    const std::vector<uint8_t> start = {0x7E, 0x02, 0x01, 0x03};
    ASSERT_TRUE(port_.Write(start));
    EXPECT_EQ(master_.Read(start.size()), start);
    // Once the master has taken all four bytes, the port must report its output empty again, just
    // as it did before the write.
    EXPECT_TRUE(port_.OutputEmpty());
}

TEST_F(LinuxSerialPortTest, BytesTheDeviceCannotTakeWaitAndAnOverflowIsAFault) {
    // The far end reads nothing, so the pseudo-terminal fills up, then our own buffer.
    std::vector<uint8_t> accepted;
    uint8_t next = 0;
    bool refused = false;
    // At most 4000 chunks of 256 bytes, about 1 MB, are offered, and the loop stops at the first
    // refused chunk. `next` runs through 0..255 without a break, so the expected stream repeats
    // and any reordering or loss shows up.
    for (int chunk = 0; chunk < 4000 && !refused; ++chunk) {
        std::vector<uint8_t> bytes(256);
        for (uint8_t& byte : bytes) {
            byte = next++;
        }
        if (port_.Write(bytes)) {
            accepted.insert(accepted.end(), bytes.begin(), bytes.end());
        } else {
            refused = true;
            // The refused chunk was never accepted, so the counter moves back by its 256 bytes.
            // Because uint8_t wraps, this returns `next` to its value before that chunk.
            next = static_cast<uint8_t>(next - bytes.size());
        }
    }
    ASSERT_TRUE(refused);
    // The refusal must show up as the TX-full bit and nothing else, while the bytes that were
    // already accepted are still waiting.
    EXPECT_EQ(port_.TakeLineErrors(), kPortFaultTxFull);
    EXPECT_THAT(port_.LastError(), HasSubstr("full"));
    EXPECT_FALSE(port_.OutputEmpty());

    // Draining the far end lets the waiting bytes go, in order and complete.
    std::vector<uint8_t> received;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (received.size() < accepted.size() && std::chrono::steady_clock::now() < deadline) {
        std::vector<uint8_t> more = master_.Read(1);
        received.insert(received.end(), more.begin(), more.end());
        // Each pass takes whatever reached the master and then calls OutputEmpty, which hands the
        // port's waiting bytes on to the device. Without that call the held-back bytes would never
        // reach the master, and the loop would run to its 10 s deadline.
        port_.OutputEmpty();  // hands waiting bytes on
    }
    // Comparing the whole vectors checks both completeness and order. TakeLineErrors cleared the
    // TX-full bit earlier, so 0 here means no new fault appeared while draining.
    EXPECT_EQ(received, accepted);
    EXPECT_TRUE(port_.OutputEmpty());
    EXPECT_EQ(port_.TakeLineErrors(), 0);
}

TEST_F(LinuxSerialPortTest, FarEndClosingIsAnIoFaultAndThePortStaysOpen) {
    // Closing the master hangs up the slave. The port must report this as an I/O fault on both
    // read and write, yet stay open until Close is called.
    master_.Close();
    uint8_t buffer[16];
    EXPECT_EQ(port_.Read(buffer), 0u);
    // The mask checks only the I/O bit; other bits may be set as well.
    EXPECT_EQ(port_.TakeLineErrors() & kPortFaultIo, kPortFaultIo);
    const std::vector<uint8_t> keepAlive = {0x7E, 0x02, 0x00, 0x02};
    EXPECT_FALSE(port_.Write(keepAlive));
    EXPECT_EQ(port_.TakeLineErrors() & kPortFaultIo, kPortFaultIo);
    EXPECT_FALSE(port_.LastError().empty());
    EXPECT_TRUE(port_.IsOpen());
    port_.Close();
    EXPECT_FALSE(port_.IsOpen());
}

TEST_F(LinuxSerialPortTest, PurgeDropsWhatArrived) {
    master_.Write({0x31, 0x32, 0x33});
    // The pause gives the three bytes time to reach the slave's input queue, so Purge has
    // something to drop.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    port_.Purge();
    uint8_t buffer[16];
    EXPECT_EQ(port_.Read(buffer), 0u);
}

TEST_F(LinuxSerialPortTest, ModemLinesOnAPseudoTerminalAreNotAFault) {
    // The modem-line calls fail on a pseudo-terminal, but the failure is not counted as a line
    // fault. TakeLineErrors stays 0, the port stays open, and only LastError mentions DTR.
    port_.SetRts(false);
    port_.SetDtr(true);
    EXPECT_EQ(port_.TakeLineErrors(), 0);
    EXPECT_TRUE(port_.IsOpen());
    // A pseudo-terminal has neither modem lines nor error counters.
    EXPECT_THAT(port_.LastError(), HasSubstr("DTR"));
    EXPECT_FALSE(port_.CountsLineErrors());
}

TEST_F(LinuxSerialPortTest, TheDeviceIsSetUpRaw) {
    // Look at the device through a second descriptor. A pseudo-terminal has no parity to
    // check, so none is asked of it.
    const int fd = ::open(master_.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    // A second descriptor on the same slave reads the settings the port left in the kernel.
    // Closing it right after tcgetattr leaves port_ untouched.
    ASSERT_GE(fd, 0);
    termios tio{};
    ASSERT_EQ(::tcgetattr(fd, &tio), 0);
    ::close(fd);
    // kControllerLineSettings asks for parity, as the MakeLineTermios cases show, yet PARENB and
    // INPCK are expected clear here: on a pseudo-terminal the port opens without parity.
    EXPECT_EQ(::cfgetospeed(&tio), speed_t{B9600});
    EXPECT_EQ(::cfgetispeed(&tio), speed_t{B9600});
    EXPECT_EQ(tio.c_iflag & INPCK, 0u);
    EXPECT_EQ(tio.c_cflag & PARENB, 0u);
    EXPECT_EQ(tio.c_cflag & (CLOCAL | CREAD), tcflag_t{CLOCAL | CREAD});
    EXPECT_EQ(tio.c_cflag & (CRTSCTS | CSTOPB), 0u);
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | PARMRK | IGNPAR | ICRNL | ISTRIP | BRKINT), 0u);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
    // VMIN and VTIME of 0 make a read return at once with whatever is there, which
    // ReadOfNothingReturnsNothing depends on.
    EXPECT_EQ(tio.c_cc[VMIN], 0);
    EXPECT_EQ(tio.c_cc[VTIME], 0);
}

TEST_F(LinuxSerialPortTest, APseudoTerminalOpensAgainAsOftenAsItIsClosed) {
    // A restored link and a restarted office open the same pseudo-terminal again, while the
    // far end keeps it; the kernel refuses parity there once it has dropped it.
    EXPECT_TRUE(port_.IsPseudoTerminal());
    // Three close-and-open cycles, then a second port on the same slave while port_ is still open,
    // must all succeed. The exchange afterwards shows port_ still carries data both ways.
    for (int reopen = 0; reopen < 3; ++reopen) {
        port_.Close();
        ASSERT_TRUE(port_.Open(kControllerLineSettings)) << port_.LastError();
    }
    LinuxSerialPort other(master_.SlavePath());
    ASSERT_TRUE(other.Open(kControllerLineSettings)) << other.LastError();
    other.Close();

    const std::vector<uint8_t> start = {0x7E, 0x02, 0x01, 0x03};
    ASSERT_TRUE(port_.Write(start));
    EXPECT_EQ(master_.Read(start.size()), start);
    const std::vector<uint8_t> ack = {0x7E, 0x02, 0x40, 0x42};
    master_.Write(ack);
    EXPECT_EQ(ReadPort(port_, ack.size()), ack);
}

TEST(MakeLineTermiosTest, EachFramingGivesItsBitsOnARawLine) {
    struct Case {
        SerialSettings settings;
        speed_t speed;
        tcflag_t cflag;  // of CSIZE, PARENB, PARODD, CSTOPB
        bool checkParity;
    };
    const Case cases[] = {
        {kControllerLineSettings, B9600, CS8 | PARENB, true},
        {kLcdLineSettings, B2400, CS8, false},
        {{19200, 7, Parity::Odd, 2}, B19200, CS7 | PARENB | PARODD | CSTOPB, true},
        {{115200, 5, Parity::None, 1}, B115200, CS5, false},
    };
    for (const Case& c : cases) {
        termios tio;
        // Starting from all bits set means any flag that MakeLineTermios does not clear on purpose
        // would show up in the checks below.
        std::memset(&tio, 0xFF, sizeof tio);  // start from a line with every flag set
        ASSERT_TRUE(MakeLineTermios(c.settings, tio)) << c.settings.baud;
        EXPECT_EQ(::cfgetospeed(&tio), c.speed);
        EXPECT_EQ(::cfgetispeed(&tio), c.speed);
        // CMSPAR is in the mask, so a stray mark or space parity bit fails the case even when the
        // listed bits match.
        EXPECT_EQ(tio.c_cflag & (CSIZE | PARENB | PARODD | CSTOPB | CMSPAR), c.cflag);
        EXPECT_EQ((tio.c_iflag & INPCK) != 0, c.checkParity);
        EXPECT_EQ(tio.c_cflag & (CLOCAL | CREAD | CRTSCTS), tcflag_t{CLOCAL | CREAD});
        EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | IXANY | PARMRK | IGNPAR | IGNBRK | BRKINT | ICRNL |
                                 INLCR | IGNCR | ISTRIP),
                  0u);
        EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ECHONL | ISIG | IEXTEN), 0u);
        EXPECT_EQ(tio.c_oflag & OPOST, 0u);
        EXPECT_EQ(tio.c_cc[VMIN], 0);
        EXPECT_EQ(tio.c_cc[VTIME], 0);
    }
    termios tio{};
    // An unsupported baud rate, nine data bits and zero stop bits each make MakeLineTermios return
    // false.
    EXPECT_FALSE(MakeLineTermios({12345, 8, Parity::Even, 1}, tio));
    EXPECT_FALSE(MakeLineTermios({9600, 9, Parity::Even, 1}, tio));
    EXPECT_FALSE(MakeLineTermios({9600, 8, Parity::Even, 0}, tio));
}

TEST(LinuxSerialPortOpenTest, FailuresSayWhatAndWhere) {
    testing::TempDir folder;
    // A regular file at a real path gets past the missing-device case and fails later, as not a
    // serial device.
    const std::string plainFile = (folder / "not-a-tty").string();
    { std::ofstream(plainFile) << "x"; }
    PtyMaster master;
    ASSERT_TRUE(master.Ok());

    struct Case {
        std::string path;
        SerialSettings settings;
        std::string expected;
    };
    // Every error text must name the path and the reason. For unsupported settings they are
    // spelled as baud, data bits, parity letter and stop bits, as in "12345 8E1".
    const Case cases[] = {
        {"/dev/miradel-no-such-port", kControllerLineSettings, "No such file or directory"},
        {plainFile, kControllerLineSettings, "not a serial device"},
        {master.SlavePath(), {12345, 8, Parity::Even, 1}, "unsupported settings 12345 8E1"},
        {master.SlavePath(), {9600, 9, Parity::None, 1}, "unsupported settings"},
        {master.SlavePath(), {9600, 8, Parity::None, 3}, "unsupported settings"},
    };
    for (const Case& c : cases) {
        LinuxSerialPort port(c.path);
        EXPECT_FALSE(port.Open(c.settings)) << c.path;
        EXPECT_FALSE(port.IsOpen());
        EXPECT_THAT(port.LastError(), HasSubstr(c.path));
        EXPECT_THAT(port.LastError(), HasSubstr(c.expected));
        uint8_t buffer[4];
        // A port whose Open failed must still answer Read with 0 and refuse Write.
        EXPECT_EQ(port.Read(buffer), 0u);
        EXPECT_FALSE(port.Write(buffer));
    }
}

TEST(LinuxSerialPortOpenTest, AnAdoptedMasterTalksToTheSlave) {
    const int fd = ::posix_openpt(O_RDWR | O_NOCTTY);
    char name[128] = {};
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::grantpt(fd), 0);
    ASSERT_EQ(::unlockpt(fd), 0);
    ASSERT_EQ(::ptsname_r(fd, name, sizeof name), 0);
    // Adopt wraps a master descriptor that is already open, while the slave is opened by its path
    // as usual.
    std::unique_ptr<LinuxSerialPort> masterPort = LinuxSerialPort::Adopt(fd, "master");
    LinuxSerialPort slavePort(name);
    ASSERT_TRUE(slavePort.Open(kControllerLineSettings)) << slavePort.LastError();
    // The master side refuses parity; framing means nothing on a pseudo-terminal.
    ASSERT_TRUE(masterPort->Open(kLcdLineSettings)) << masterPort->LastError();

    const std::vector<uint8_t> ack = {0x7E, 0x02, 0x40, 0x42};
    ASSERT_TRUE(masterPort->Write(ack));
    EXPECT_EQ(ReadPort(slavePort, ack.size()), ack);
    const std::vector<uint8_t> start = {0x7E, 0x02, 0x01, 0x03};
    ASSERT_TRUE(slavePort.Write(start));
    EXPECT_EQ(ReadPort(*masterPort, start.size()), start);

    // Closed for good: the descriptor is gone.
    masterPort->Close();
    // Once closed, the adopted port has no path to reopen, so Open fails.
    EXPECT_FALSE(masterPort->Open(kLcdLineSettings));
}

TEST(FaultBitsBetweenTest, EachCounterThatGrewSetsItsBit) {
    // The five counters are framing, RX parity, overrun, break and RX over, in that order, as the
    // single-counter cases below map them one to one onto fault bits.
    const LineErrorCounts base{5, 6, 7, 8, 9};
    struct Case {
        LineErrorCounts after;
        uint16_t bits;
    };
    const Case cases[] = {
        {{5, 6, 7, 8, 9}, 0},
        {{6, 6, 7, 8, 9}, kPortFaultFraming},
        {{5, 7, 7, 8, 9}, kPortFaultRxParity},
        {{5, 6, 9, 8, 9}, kPortFaultOverrun},
        {{5, 6, 7, 9, 9}, kPortFaultBreak},
        {{5, 6, 7, 8, 10}, kPortFaultRxOver},
        {{6, 7, 7, 8, 9}, kPortFaultFraming | kPortFaultRxParity},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FaultBitsBetween(base, c.after), c.bits);
    }
    // A counter that wrapped around still counts as grown.
    EXPECT_EQ(FaultBitsBetween({0xFFFFFFFFu, 0, 0, 0, 0}, {1, 0, 0, 0, 0}), kPortFaultFraming);
}

}  // namespace
}  // namespace miradel
