#pragma once
// What the remote station's server and the dial-around service ask of each other. Each side
// finds the other on the service shelf; either may be absent (no dial-around booth, or the
// server switched off), and then nothing is asked and nothing is sent.
#include <string>
#include <string_view>

namespace miradel {

// Offered on the shelf by the dial-around service; called on the engine thread only.
class DialAroundRemoteControl {
  public:
    virtual ~DialAroundRemoteControl() = default;
    // The "S" command: start or stop the run, exactly as the desk's start/stop button does
    // (its refusals are shown on the office's own screen). True when the run is going after.
    virtual bool StartOrStopRun() = 0;
    // The "G" command: load `fileName` as the message sound; on success it becomes the
    // message file name in the options.
    virtual bool LoadMessageSound(const std::string& fileName) = 0;
    // An upload: rebuild the list from the file at `path` (already saved and complete).
    // False when refused (the run is going) or the file gave no numbers.
    virtual bool RebuildListFrom(const std::string& path) = 0;
    // The statistics message "A:n:p:a:s:d:" from the options' run counters.
    virtual std::string StatisticsMessage() const = 0;
    virtual bool RunGoing() const = 0;
    virtual bool RemoteModeOn() const = 0;
};

// Offered on the shelf by the remote server module; the dial-around booth and service post
// their notices ("F:", "Q:", a digit and ":", the statistics …) through it. It applies the send
// rule and never blocks: called on the engine thread, it hands the text to the network thread.
class RemoteNoticeSink {
  public:
    virtual ~RemoteNoticeSink() = default;
    virtual void Notice(std::string_view message) = 0;
};

}  // namespace miradel
