#pragma once
// What the dial-around booth asks of the run it works for: whether the run is on, the numbers
// of the list, the recording of each attempt, the message sound and the notices for the remote
// station. The dial-around service offers it on the shelf (BoothServices::offered); without it
// the booth stays switched off. Engine thread only.

#include <cstdint>
#include <string_view>

namespace miradel {

class DialAroundRun {
  public:
    virtual ~DialAroundRun() = default;
    virtual bool RunOn() const = 0;
    // "Включить" of the settings' test group: dial the test number and record nothing.
    virtual bool TestMode() const = 0;
    // The next number to call (in test mode the test number). 0: no number is left, and the
    // run has ended ("Q:" sent, the run flag off).
    virtual int32_t NextNumber() = 0;
    // Records the attempt on the number last taken: successful when the message played for
    // at least a second. Nothing in test mode.
    virtual void RecordAttempt(int32_t messageSeconds) = 0;
    // The number the next run continues from (app.cfg's last recorded number).
    virtual void SetLastRecorded(int32_t number) = 0;
    // The message loaded at the run's start: play it from memory, stop it, and try the silent
    // sound, which starts (true) only once the message has ended.
    virtual void PlayMessage() = 0;
    virtual void StopMessage() = 0;
    virtual bool TryPlaySilent() = 0;
    // A notice for the remote station ("F:", "U:", "5:" …); sent only in remote mode.
    virtual void Notice(std::string_view text) = 0;
};

}  // namespace miradel
