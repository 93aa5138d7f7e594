/*
 * Assembles the OfficeHost from the real clock, two real schedulers, the serial port factories and
 * the operator side, and then owns the Office built over it. Start runs the engine and save timer
 * threads before the office loads. The destructor tears down in reverse order: the office first,
 * then the threads it used.
 */
#include "OfficeProcess.h"

#include <sys/resource.h>

#include "JournalFaults.h"
#include "controller/LinuxSerialPort.h"
#include "controller/PortMap.h"

namespace miradel::office {

bool SetProcessPriority(int level) {
    // Level 1 gives nice -5, level 2 gives -15, and any other level gives 0. Negative values
    // normally need privilege, so the call may fail.
    const int nice = level == 1 ? -5 : level == 2 ? -15 : 0;
    return setpriority(PRIO_PROCESS, 0, nice) == 0;
}

OfficeProcess::OfficeProcess(const std::filesystem::path& workdir, const std::string& device,
                             OperatorSide side) {
    OfficeHost host{engine_,
                    clock_,
                    side.prompt,
                    side.status,
                    [workdir, device](int comIndex) -> std::unique_ptr<SerialPort> {
                        std::string path = device;
                        // ports.cfg is read again on each open, so a path edited in the COM port
                        // window applies the next time the port opens. An unmapped port passes an
                        // empty path.
                        if (path.empty()) {
                            path = LoadPortMap(workdir).map.DevicePath(comIndex).value_or("");
                        }
                        return std::make_unique<LinuxSerialPort>(path);
                    },
                    std::move(side.passwords),
                    SetProcessPriority,
                    std::move(side.note),
                    std::move(side.onLoginAttempt),
                    std::move(side.whileWaiting),
                    side.dialog,
                    &saveTimer_,
                    std::move(side.printFailed),
                    {},
                    std::move(side.postToWindow),
                    nullptr,  // the fiscal worker on a thread of its own
                    // The LCD line's device comes from ports.cfg, never from the controller's
                    // device given on the command line.
                    [workdir](int comIndex) -> std::unique_ptr<SerialPort> {
                        return std::make_unique<LinuxSerialPort>(
                            LoadPortMap(workdir).map.DevicePath(comIndex).value_or(""));
                    },
                    JournalFaultFromEnvironment(workdir),
                    side.stop,
                    side.programServices};
    office_ = std::make_unique<Office>(workdir, std::move(host));
}

OfficeProcess::~OfficeProcess() {
    office_.reset();
    engine_.Stop();
    saveTimer_.Stop();
}

std::optional<LoadError> OfficeProcess::Start() {
    engine_.Start();
    saveTimer_.Start();
    return office_->Start();
}

}  // namespace miradel::office
