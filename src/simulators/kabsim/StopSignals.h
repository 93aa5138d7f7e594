#pragma once
// The simulators' programs end on SIGINT or SIGTERM, taken with sigtimedwait on the main thread.
#include <signal.h>

namespace miradel::kabsim {

// Blocks SIGINT and SIGTERM before any thread starts (threads inherit the mask, so the signals
// reach only the main thread's sigtimedwait) and ignores SIGPIPE. Returns the set to wait on.
sigset_t BlockStopSignals();

}  // namespace miradel::kabsim
