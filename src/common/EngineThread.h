#pragma once
// A debug check for the entry points that only the engine thread may call: the booths and the
// controller exchange hold no locks, so a call from the window thread would race with the
// second tick. Debug builds (the sanitizer build among them) stop at once and say where;
// release builds check nothing.

#include <cstdio>
#include <cstdlib>

#include "common/Scheduler.h"

namespace miradel {

inline void AssertEngineThread([[maybe_unused]] const Scheduler* engine,
                               [[maybe_unused]] const char* where) {
#ifndef NDEBUG
    if (engine != nullptr && !engine->OnSchedulerThread()) {
        std::fprintf(stderr, "%s called outside the engine thread\n", where);
        std::abort();
    }
#endif
}

}  // namespace miradel
