#pragma once

// Learning that the system clock was set (by the user, or by time synchronisation jumping it), in
// place of the notice a window gets on other systems. A watch costs nothing until the clock is set.

#include <memory>

namespace quorvel {

/// What a clock source's descriptor said when it became readable.
enum class ClockNotice { Nothing, ClockSet };

/// The system calls behind a ClockSetWatch, so that a test can stand in for the clock.
class ClockSource {
public:
    virtual ~ClockSource() = default;
    /// A descriptor that becomes readable when the clock is set; −1 when none can be made.
    virtual int Open() = 0;
    /// Arms `fd` for the next setting of the clock. Returns false when it cannot be armed.
    virtual bool Arm(int fd) = 0;
    /// Reads the readable descriptor once.
    virtual ClockNotice Read(int fd) = 0;
    virtual void Close(int fd) = 0;
};

/// The system's realtime clock: a timerfd armed with TFD_TIMER_CANCEL_ON_SET for a time that never
/// comes, which wakes only when the clock is set.
std::unique_ptr<ClockSource> SystemClockSource();

class ClockSetWatch {
public:
    explicit ClockSetWatch(std::unique_ptr<ClockSource> source);
    ~ClockSetWatch();
    ClockSetWatch(const ClockSetWatch&) = delete;
    ClockSetWatch& operator=(const ClockSetWatch&) = delete;

    /// The descriptor to wait on for readability; −1 when the clock cannot be watched.
    int Fd() const { return fd; }
    /// Fd() became readable: true when the clock was set. The watch is armed again for the next time.
    bool TakeNotice();

private:
    std::unique_ptr<ClockSource> source;
    int fd = -1;
};

} // namespace quorvel
