#pragma once
// The office under test as a child process: started headless on a working folder and a
// device, with a control socket, its output in a log file; killed or stopped by a signal.
#include <sys/types.h>
#include <string>
#include <vector>

namespace miradel::crash {

class OfficeProcess {
  public:
    ~OfficeProcess();
    // `environment`: NAME=VALUE settings for the office on top of ours (a journal fault).
    bool Start(const std::string& program, const std::string& workdir, const std::string& device,
               const std::string& control, const std::string& logFile,
               const std::vector<std::string>& environment = {});
    // Sends the signal and waits for the end; the exit status as waitpid gives it. An office
    // that had already ended is not signalled: its own status is given.
    int Stop(int signal);
    bool Running() const { return pid_ > 0; }
    // The office has ended by itself (its status is kept for Stop).
    bool Ended();
    // The same, waiting up to `ms` for it: an office that closed its socket as it died is
    // reaped a moment later.
    bool EndsWithin(int ms);

  private:
    pid_t pid_ = -1;
    int status_ = 0;
    bool ended_ = false;
};

}  // namespace miradel::crash
