/*
 * Blocks SIGINT and SIGTERM for the calling thread, ignores SIGPIPE, and returns the blocked set.
 */
#include "StopSignals.h"

#include <pthread.h>

namespace miradel::kabsim {

sigset_t BlockStopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    return signals;
}

}  // namespace miradel::kabsim
