/*
 * Creates a raw pseudo-terminal pair and keeps both descriptors until destruction. The master is
 * handed out once as a LinuxSerialPort, and the slave stays open here while the office opens it by
 * its path.
 */
#include "PseudoTerminal.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace miradel::kabsim {

PseudoTerminal::~PseudoTerminal() {
    if (masterFd_ >= 0) {
        ::close(masterFd_);
    }
    if (slaveFd_ >= 0) {
        ::close(slaveFd_);
    }
}

bool PseudoTerminal::Create() {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) {
        error_ = std::string("cannot create a pseudo-terminal: ") + std::strerror(errno);
        return false;
    }
    char name[128] = {};
    // The slave path from ptsname_r can be opened only after grantpt and unlockpt have succeeded.
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
        ::ptsname_r(master, name, sizeof name) != 0) {
        error_ = std::string("cannot set up the pseudo-terminal: ") + std::strerror(errno);
        ::close(master);
        return false;
    }
    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave < 0) {
        error_ = std::string("cannot open ") + name + ": " + std::strerror(errno);
        ::close(master);
        return false;
    }
    termios tio{};
    // Raw mode turns off echo and line editing. If the attributes cannot be read, the slave is
    // left as it is and Create still succeeds.
    if (::tcgetattr(slave, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(slave, TCSANOW, &tio);
    }
    masterFd_ = master;
    slaveFd_ = slave;
    slavePath_ = name;
    return true;
}

std::unique_ptr<LinuxSerialPort> PseudoTerminal::TakeMasterPort() {
    if (masterFd_ < 0) {
        return nullptr;
    }
    // std::exchange leaves masterFd_ at -1, so a second call returns null and the destructor does
    // not close the descriptor the port now owns.
    return LinuxSerialPort::Adopt(std::exchange(masterFd_, -1),
                                  "pseudo-terminal master of " + slavePath_);
}

}  // namespace miradel::kabsim
