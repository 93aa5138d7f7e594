#pragma once
// SIGTERM, SIGINT and SIGHUP as an orderly exit: they are blocked in every thread (call Start
// before any thread is made) and a watcher thread of their own hands the first one to the
// program's handler, which closes the office the orderly way. A second signal while that runs
// is ignored; SIGKILL is, as always, the end.
#include <functional>

namespace miradel::office {

class SignalWatcher {
  public:
    // Blocks the signals in this thread (and so in every thread made after) and starts the
    // watcher.
    static void Start();
    // What the first signal does (any thread may set it; a signal before it is set waits).
    static void OnSignal(std::function<void(int signal)> handler);
};

}  // namespace miradel::office
