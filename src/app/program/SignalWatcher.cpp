/*
 * Blocks SIGTERM, SIGINT and SIGHUP and waits for them on one detached thread, which runs the
 * handler set through OnSignal once, for the first signal. Threads created after Start inherit the
 * block, so the signals are taken only by the waiting thread.
 */
#include "SignalWatcher.h"

#include <pthread.h>
#include <signal.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace miradel::office {

namespace {

std::mutex mutex;
std::condition_variable handlerSet;
std::function<void(int)> handler;

sigset_t Watched() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

}  // namespace

void SignalWatcher::Start() {
    const sigset_t set = Watched();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([] {
        const sigset_t watched = Watched();
        int signal = 0;
        while (sigwait(&watched, &signal) != 0) {
        }
        std::function<void(int)> run;
        {
            std::unique_lock lock(mutex);
            // A signal that arrives before OnSignal is called waits here until a handler is set.
            handlerSet.wait(lock, [] { return static_cast<bool>(handler); });
            run = handler;
        }
        run(signal);
        // Later signals stay blocked and pending: the orderly exit runs to its end.
    }).detach();
}

void SignalWatcher::OnSignal(std::function<void(int)> h) {
    {
        std::lock_guard lock(mutex);
        handler = std::move(h);
    }
    handlerSet.notify_all();
}

}  // namespace miradel::office
