#include "platform/clock_watch.h"

#include <cerrno>
#include <cstdint>
#include <ctime>

#include <sys/timerfd.h>
#include <unistd.h>

namespace quorvel {
namespace {

// A hundred years ahead: the timer never runs out, so its descriptor wakes only when the clock is set.
constexpr std::time_t FAR_AHEAD_SECONDS = 100LL * 365 * 24 * 3600;

class SystemClock : public ClockSource {
public:
    int Open() override { return timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC); }

    bool Arm(int fd) override {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        itimerspec when{};
        when.it_value.tv_sec = now.tv_sec + FAR_AHEAD_SECONDS;
        return timerfd_settime(fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &when, nullptr) == 0;
    }

    ClockNotice Read(int fd) override {
        std::uint64_t expirations = 0;
        const ssize_t got = read(fd, &expirations, sizeof(expirations));
        // A timer armed with TFD_TIMER_CANCEL_ON_SET is cancelled by a setting of the clock, which
        // its read reports as ECANCELED.
        return got < 0 && errno == ECANCELED ? ClockNotice::ClockSet : ClockNotice::Nothing;
    }

    void Close(int fd) override { close(fd); }
};

} // namespace

std::unique_ptr<ClockSource> SystemClockSource() {
    return std::make_unique<SystemClock>();
}

ClockSetWatch::ClockSetWatch(std::unique_ptr<ClockSource> source_)
    : source(std::move(source_)) {
    if (source == nullptr) {
        return;
    }
    fd = source->Open();
    if (fd >= 0 && !source->Arm(fd)) {
        source->Close(fd);
        fd = -1;
    }
}

ClockSetWatch::~ClockSetWatch() {
    if (fd >= 0) {
        source->Close(fd);
    }
}

bool ClockSetWatch::TakeNotice() {
    if (fd < 0) {
        return false;
    }
    const bool set = source->Read(fd) == ClockNotice::ClockSet;
    // A cancelled timer stays readable until it is armed again; a spurious wake-up leaves it armed.
    if (set) {
        source->Arm(fd);
    }
    return set;
}

} // namespace quorvel
