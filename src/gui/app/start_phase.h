// Where the start's time goes. Each phase tells when it began and ended on the diagnostics channel
// (quorvel.app, see app_log.h), as microseconds of the monotonic clock, so that a benchmark that
// started the program places the phases on its own clock:
//   start phase NAME: BEGIN END
#pragma once

#include "gui/app/app_log.h"

#include <chrono>

namespace quorvel::app {

/// Microseconds of the monotonic clock (the clock std::chrono::steady_clock reads).
inline long long MonotonicMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

/// A phase from its construction to End() or its end of scope, told once.
class StartPhase {
public:
    explicit StartPhase(const char* name)
        : name(name)
        , begin(MonotonicMicroseconds()) {}
    ~StartPhase() { End(); }
    StartPhase(const StartPhase&) = delete;
    StartPhase& operator=(const StartPhase&) = delete;

    void End() {
        if (name != nullptr) {
            Tell(name, begin, MonotonicMicroseconds());
            name = nullptr;
        }
    }

    /// A phase measured elsewhere (a moment has the same begin and end).
    static void Tell(const char* name, long long beginUs, long long endUs) {
        qCDebug(lcQuorvelApp).nospace().noquote() << "start phase " << name << ": " << beginUs << ' ' << endUs;
    }

private:
    const char* name;
    long long begin;
};

} // namespace quorvel::app
