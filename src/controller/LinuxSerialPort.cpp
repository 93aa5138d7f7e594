/*
 * Drives a serial line through termios: a port either opens a device path or adopts a descriptor
 * it is given, sets raw non-blocking I/O with the requested speed and framing, and checks that the
 * driver really took them. Writes go into a pending buffer that is flushed as far as the device
 * accepts; reads never block. Device failures, a full output buffer and changes in the kernel's
 * line-error counters are gathered as fault bits that TakeLineErrors hands out and clears, while
 * lastError_ keeps the text of the latest failure. Pseudo-terminals are detected and opened
 * without parity.
 */
#include "controller/LinuxSerialPort.h"

#include <fcntl.h>
#include <linux/major.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "controller/PortFault.h"

namespace miradel {

namespace {

struct BaudRate {
    int baud;
    speed_t speed;
};

// Only these baud numbers are accepted; any other makes SpeedFor fail, and Configure then reports
// unsupported settings.
constexpr BaudRate kBaudRates[] = {
    {50, B50},       {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},     {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

bool SpeedFor(int baud, speed_t& speed) {
    for (const BaudRate& rate : kBaudRates) {
        if (rate.baud == baud) {
            speed = rate.speed;
            return true;
        }
    }
    return false;
}

// Maps 5..8 by offset onto CS5..CS8, e.g. 7 data bits pick kSizes[2], CS7.
bool SizeFor(int dataBits, tcflag_t& size) {
    constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    if (dataBits < 5 || dataBits > 8) {
        return false;
    }
    size = kSizes[dataBits - 5];
    return true;
}

// For example 9600 baud, 8 data bits, even parity and 1 stop bit give "9600 8E1"; any parity other
// than Even or Odd shows as N.
std::string SettingsText(const SerialSettings& settings) {
    const char parity = settings.parity == Parity::Even  ? 'E'
                        : settings.parity == Parity::Odd ? 'O'
                                                         : 'N';
    return std::to_string(settings.baud) + " " + std::to_string(settings.dataBits) + parity +
           std::to_string(settings.stopBits);
}

// The device is gone or broken, as opposed to "try again later".
bool IsDeviceError(int error) {
    // EAGAIN and EWOULDBLOCK only mean the non-blocking descriptor has no room or data now, and
    // EINTR is retried; every other errno counts as a device fault.
    return error != EAGAIN && error != EWOULDBLOCK && error != EINTR;
}

// The ioctl is simply not offered by this kind of device.
bool IsUnsupported(int error) {
    // These errors are not recorded as faults, so a device without the line counters or the
    // output-queue query still works.
    return error == ENOTTY || error == EINVAL;
}

// Either side of a pseudo-terminal pair, whatever path it was opened by.
bool IsPseudoTerminalDevice(int fd) {
    struct stat info {};
    // Only character devices can be pseudo-terminals.
    if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) {
        return false;
    }
    const unsigned int deviceMajor = major(info.st_rdev);
    // Unix98 slaves occupy a range of major numbers; the legacy pty slave and master each have
    // one.
    if ((deviceMajor >= UNIX98_PTY_SLAVE_MAJOR &&
         deviceMajor < UNIX98_PTY_SLAVE_MAJOR + UNIX98_PTY_MAJOR_COUNT) ||
        deviceMajor == PTY_SLAVE_MAJOR || deviceMajor == PTY_MASTER_MAJOR) {
        return true;
    }
    unsigned int number = 0;
    // A master opened through /dev/ptmx is not in those ranges, but TIOCGPTN succeeds only on a
    // pty master.
    return ::ioctl(fd, TIOCGPTN, &number) == 0;  // the master side, opened through /dev/ptmx
}

// The framing bits a line must keep once set.
constexpr tcflag_t kFramingBits = CSIZE | PARENB | PARODD | CSTOPB;

}  // namespace

// Each counter is compared on its own, and any change sets its bit, e.g. framing going from 3 to 5
// with the others unchanged gives only kPortFaultFraming.
uint16_t FaultBitsBetween(const LineErrorCounts& before, const LineErrorCounts& after) {
    uint16_t bits = 0;
    if (after.framing != before.framing) {
        bits |= kPortFaultFraming;
    }
    if (after.parity != before.parity) {
        bits |= kPortFaultRxParity;
    }
    if (after.overrun != before.overrun) {
        bits |= kPortFaultOverrun;
    }
    if (after.breaks != before.breaks) {
        bits |= kPortFaultBreak;
    }
    if (after.bufferOverrun != before.bufferOverrun) {
        bits |= kPortFaultRxOver;
    }
    return bits;
}

LinuxSerialPort::LinuxSerialPort(std::string devicePath) : path_(std::move(devicePath)) {}

// The adopted descriptor waits in adoptedFd_ until the first Open moves it into fd_.
LinuxSerialPort::LinuxSerialPort(int fd, std::string name)
    : path_(std::move(name)), adopted_(true), adoptedFd_(fd) {}

// The port takes ownership of fd and closes it on destruction.
std::unique_ptr<LinuxSerialPort> LinuxSerialPort::Adopt(int fd, std::string name) {
    return std::unique_ptr<LinuxSerialPort>(new LinuxSerialPort(fd, std::move(name)));
}

// adoptedFd_ can still hold a descriptor only if Open never took it over.
LinuxSerialPort::~LinuxSerialPort() {
    Close();
    if (adoptedFd_ >= 0) {
        ::close(adoptedFd_);
    }
}

bool LinuxSerialPort::Open(const SerialSettings& settings) {
    // An adopted descriptor that is already open is kept: only the pending bytes are dropped and
    // the line set again, and the error baseline, the fault bits and the kernel queues stay as
    // they were.
    if (adopted_ && fd_ >= 0) {
        // Closing an adopted descriptor would lose it; just set the line up again.
        pending_.clear();
        return Configure(settings);
    }
    Close();
    int fd = -1;
    if (adopted_) {
        // Leaves adoptedFd_ at -1, so after a Close a further Open finds the descriptor gone, and
        // the destructor does not close it twice.
        fd = std::exchange(adoptedFd_, -1);
        if (fd < 0) {
            lastError_ = "cannot open " + path_ + ": the descriptor was closed";
            return false;
        }
        // An adopted descriptor may be blocking; O_NONBLOCK makes reads and writes return at once.
        // If F_GETFL fails, the flags stay as they are.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0) {
            ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
        }
    } else {
        // O_NOCTTY keeps the device from becoming the controlling terminal, and O_NONBLOCK makes
        // both the open and later I/O return without waiting.
        fd = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            lastError_ = "cannot open " + path_ + ": " + std::strerror(errno);
            return false;
        }
    }
    fd_ = fd;
    // On failure the descriptor is closed, an adopted one too, which then cannot be opened again;
    // Configure has already set lastError_.
    if (!Configure(settings)) {
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    // The counts at open are the baseline, so later TakeLineErrors report only new errors; if the
    // counters cannot be read, line errors are never checked.
    countsErrors_ = ReadCounts(counts_);
    faults_ = 0;
    // Whatever waited in the device from before is not ours.
    ::tcflush(fd_, TCIOFLUSH);
    lastError_.clear();
    return true;
}

// Works on the termios it is given, changing only the bits named here; bad baud, data bits or stop
// bits are rejected before tio is touched.
bool MakeLineTermios(const SerialSettings& settings, termios& tio) {
    speed_t speed = 0;
    tcflag_t size = 0;
    if (!SpeedFor(settings.baud, speed) || !SizeFor(settings.dataBits, size) ||
        (settings.stopBits != 1 && settings.stopBits != 2)) {
        return false;
    }
    // Raw bytes in both directions. Break and bytes with parity or framing errors are neither
    // ignored nor marked: they arrive as 0x00 and the driver counts them.
    tio.c_iflag &= ~(IGNBRK | BRKINT | IGNPAR | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON |
                     IXOFF | IXANY | IMAXBEL | IUCLC);
    // Input parity checking is on only when the line uses parity.
    if (settings.parity == Parity::None) {
        tio.c_iflag &= ~INPCK;
    } else {
        tio.c_iflag |= INPCK;
    }
    tio.c_oflag &= ~OPOST;
    tio.c_lflag &= ~(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN);
    // Clears every framing and flow-control bit first so nothing from the previous setup survives;
    // CMSPAR and CRTSCTS stay off.
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    // CLOCAL ignores the modem control lines and CREAD enables the receiver.
    tio.c_cflag |= size | CLOCAL | CREAD;
    if (settings.parity != Parity::None) {
        tio.c_cflag |= PARENB;
    }
    if (settings.parity == Parity::Odd) {
        tio.c_cflag |= PARODD;
    }
    if (settings.stopBits == 2) {
        tio.c_cflag |= CSTOPB;
    }
    // VMIN and VTIME of zero make read return at once with whatever is there, possibly nothing.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    return true;
}

bool LinuxSerialPort::Configure(const SerialSettings& settings) {
    termios tio{};
    if (::tcgetattr(fd_, &tio) != 0) {
        lastError_ =
            "cannot open " + path_ + ": not a serial device (" + std::strerror(errno) + ")";
        return false;
    }
    // A pseudo-terminal has no line to put parity on: it drops the parity bit it is given and
    // then refuses the same settings on the next open (EINVAL), so it is opened without.
    pseudoTerminal_ = IsPseudoTerminalDevice(fd_);
    // Only the copy loses its parity; the unsupported-settings message still shows what was asked
    // for.
    SerialSettings line = settings;
    if (pseudoTerminal_) {
        line.parity = Parity::None;
    }
    if (!MakeLineTermios(line, tio)) {
        lastError_ = "cannot open " + path_ + ": unsupported settings " + SettingsText(settings);
        return false;
    }
    if (::tcsetattr(fd_, TCSANOW, &tio) != 0) {
        lastError_ = "cannot open " + path_ + ": " + SettingsText(line) + " refused (" +
                     std::strerror(errno) + ")";
        return false;
    }
    // tcsetattr succeeds when any part of the change was taken: a real line must show all of
    // it, a pseudo-terminal (which reports whatever character size it likes) the speed.
    termios applied{};
    // Compares the output speed only, the one check a pseudo-terminal must also pass.
    if (::tcgetattr(fd_, &applied) != 0 || ::cfgetospeed(&applied) != ::cfgetospeed(&tio)) {
        lastError_ = "cannot open " + path_ + ": the device does not take " +
                     std::to_string(settings.baud) + " baud";
        return false;
    }
    // A real line must show exactly the character size, parity and stop bits that were asked for.
    if (!pseudoTerminal_ && (applied.c_cflag & kFramingBits) != (tio.c_cflag & kFramingBits)) {
        lastError_ = "cannot open " + path_ + ": the device does not take " + SettingsText(line);
        return false;
    }
    return true;
}

// Drops unsent bytes; adoptedFd_ is left alone.
void LinuxSerialPort::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    pending_.clear();
}

void LinuxSerialPort::SetModemLine(int bit, bool on, const char* name) {
    if (fd_ < 0) {
        return;
    }
    // A failure only records lastError_ and sets no fault bit; on a closed port the call does
    // nothing.
    if (::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bit) != 0) {
        lastError_ = std::string("cannot switch ") + name + (on ? " on" : " off") + " on " + path_ +
                     ": " + std::strerror(errno);
    }
}

void LinuxSerialPort::SetRts(bool on) {
    SetModemLine(TIOCM_RTS, on, "RTS");
}

void LinuxSerialPort::SetDtr(bool on) {
    SetModemLine(TIOCM_DTR, on, "DTR");
}

// Sets kPortFaultIo, which stays until TakeLineErrors takes it.
void LinuxSerialPort::DeviceFailed(const char* what, int error) {
    faults_ |= kPortFaultIo;
    lastError_ = std::string(what) + " " + path_ + ": " + std::strerror(error);
}

// Writes until the device stops taking bytes, then erases what went out. E.g. 10 pending bytes
// with 6 written and then EAGAIN leave 4 for the next call and return true; a device error
// discards them all and returns false.
bool LinuxSerialPort::FlushPending() {
    std::size_t sent = 0;
    bool ok = true;
    while (sent < pending_.size()) {
        const ssize_t n = ::write(fd_, pending_.data() + sent, pending_.size() - sent);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && IsDeviceError(errno)) {
            // These bytes cannot go anywhere any more; the fault says so.
            DeviceFailed("cannot write to", errno);
            sent = pending_.size();
            ok = false;
        }
        break;  // the device takes no more for now
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(sent));
    return ok;
}

bool LinuxSerialPort::OutputEmpty() {
    if (fd_ < 0) {
        return true;
    }
    // Bytes still pending mean not empty; after a write failure pending_ has been emptied, so the
    // result is true.
    if (!FlushPending() || !pending_.empty()) {
        return pending_.empty();
    }
    int queued = 0;
    // TIOCOUTQ gives the bytes still in the driver's output queue; a device without it is taken as
    // empty.
    if (::ioctl(fd_, TIOCOUTQ, &queued) != 0) {
        if (!IsUnsupported(errno)) {
            DeviceFailed("cannot query the output of", errno);
        }
        return true;
    }
    return queued == 0;
}

bool LinuxSerialPort::Write(std::span<const uint8_t> bytes) {
    if (fd_ < 0) {
        lastError_ = "write to " + path_ + ": the port is not open";
        return false;
    }
    // The whole write is refused and none of its bytes is queued, and kPortFaultTxFull is set.
    if (pending_.size() + bytes.size() > kMaxPendingOutput) {
        faults_ |= kPortFaultTxFull;
        lastError_ = "write to " + path_ + ": " + std::to_string(bytes.size()) +
                     " bytes refused, the output buffer is full";
        return false;
    }
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    // False only on a device error; a partial write still returns true, with the rest pending.
    return FlushPending();
}

std::size_t LinuxSerialPort::Read(std::span<uint8_t> buffer) {
    if (fd_ < 0 || buffer.empty()) {
        return 0;
    }
    for (;;) {
        // Only EINTR is retried; EAGAIN returns 0 without a fault.
        const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
        if (n > 0) {
            return static_cast<std::size_t>(n);
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (IsDeviceError(errno)) {
                DeviceFailed("cannot read from", errno);
            }
            return 0;
        }
        break;
    }
    // With VMIN = 0 a hung-up device also reads as "nothing"; poll tells the two apart.
    pollfd poller{fd_, POLLIN, 0};
    if (::poll(&poller, 1, 0) > 0 && (poller.revents & (POLLHUP | POLLERR | POLLNVAL))) {
        DeviceFailed("hang-up on", EIO);
    }
    return 0;
}

// Copies the kernel's counters into the fields FaultBitsBetween compares, truncated to 32 bits.
bool LinuxSerialPort::ReadCounts(LineErrorCounts& counts) {
    serial_icounter_struct icount{};
    if (fd_ < 0 || ::ioctl(fd_, TIOCGICOUNT, &icount) != 0) {
        return false;
    }
    counts.framing = static_cast<uint32_t>(icount.frame);
    counts.parity = static_cast<uint32_t>(icount.parity);
    counts.overrun = static_cast<uint32_t>(icount.overrun);
    counts.breaks = static_cast<uint32_t>(icount.brk);
    counts.bufferOverrun = static_cast<uint32_t>(icount.buf_overrun);
    return true;
}

uint16_t LinuxSerialPort::TakeLineErrors() {
    if (fd_ >= 0 && countsErrors_) {
        LineErrorCounts now;
        // The counts just read become the new baseline, so each change is reported once.
        if (ReadCounts(now)) {
            faults_ |= FaultBitsBetween(counts_, now);
            counts_ = now;
        } else if (!IsUnsupported(errno)) {
            DeviceFailed("cannot read the line errors of", errno);
        }
    }
    // Returns every fault gathered since the last call and clears them.
    return std::exchange(faults_, 0);
}

// Discards both the pending bytes and the kernel's input and output queues; the fault bits are
// left alone.
void LinuxSerialPort::Purge() {
    pending_.clear();
    if (fd_ >= 0 && ::tcflush(fd_, TCIOFLUSH) != 0) {
        lastError_ = "cannot purge " + path_ + ": " + std::strerror(errno);
    }
}

}  // namespace miradel
