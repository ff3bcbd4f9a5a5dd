// A clock the test sets, for clock watches: a pipe whose reading end is the watched descriptor; each
// 's' written to it is one setting of the clock, any other byte a wake-up that is none.
#pragma once

#include "platform/clock_watch.h"

#include <unistd.h>

#include <memory>

namespace quorvel::test {

struct FakeClock {
    int writeEnd = -1;
    int arms = 0;
    int closes = 0;
    bool armFails = false;

    /// Sets the clock once: the watch's descriptor becomes readable.
    bool Set() const { return write(writeEnd, "s", 1) == 1; }
};

class FakeClockSource : public ClockSource {
public:
    explicit FakeClockSource(std::shared_ptr<FakeClock> clock)
        : clock(std::move(clock)) {}
    int Open() override {
        int ends[2];
        if (pipe(ends) != 0) {
            return -1;
        }
        clock->writeEnd = ends[1];
        return ends[0];
    }
    bool Arm(int) override {
        ++clock->arms;
        return !clock->armFails;
    }
    ClockNotice Read(int fd) override {
        char byte = 0;
        return read(fd, &byte, 1) == 1 && byte == 's' ? ClockNotice::ClockSet : ClockNotice::Nothing;
    }
    void Close(int fd) override {
        ++clock->closes;
        close(fd);
        close(clock->writeEnd);
    }

private:
    std::shared_ptr<FakeClock> clock;
};

} // namespace quorvel::test
