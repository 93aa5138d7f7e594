#pragma once
// The office under test as a child process: started headless on a working folder and a
// device, with a control socket, its output in a log file; killed or stopped by a signal.
#include <sys/types.h>
#include <string>

namespace miradel::crash {

class OfficeProcess {
  public:
    ~OfficeProcess();
    bool Start(const std::string& program, const std::string& workdir, const std::string& device,
               const std::string& control, const std::string& logFile);
    // Sends the signal and waits for the end; the exit status as waitpid gives it.
    int Stop(int signal);
    bool Running() const { return pid_ > 0; }

  private:
    pid_t pid_ = -1;
};

}  // namespace miradel::crash
