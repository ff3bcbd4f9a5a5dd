// The keyboard's end of a hidraw node, played on a SOCK_SEQPACKET socket pair: like hidraw, the
// pair keeps report boundaries, so one read or write is one whole report. The library gets the
// other end as its node's descriptor. A keyboard thread reads what the library writes and sends
// reports when they are due; closing this end is an unplug.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quorvel::devbridge::test {

class FakeNodeEnd {
public:
    using Clock = std::chrono::steady_clock;
    /// Called on the keyboard thread with every report the library wrote; it may call Send().
    using RequestHandler = std::function<void(FakeNodeEnd& end, const std::vector<std::uint8_t>& request)>;

    /// Called on the keyboard thread once its end is closed, by an unplug or by the library.
    using ClosedHandler = std::function<void()>;

    /// Opens the pair and starts the keyboard thread. nullptr when the pair cannot be made.
    static std::unique_ptr<FakeNodeEnd> Open(std::string path, RequestHandler handler, ClosedHandler closed = {});

    /// Unplugs (when still plugged) and waits for the keyboard thread.
    ~FakeNodeEnd();

    FakeNodeEnd(const FakeNodeEnd&) = delete;
    FakeNodeEnd& operator=(const FakeNodeEnd&) = delete;

    const std::string& Path() const { return path; }

    /// The library's end; the caller owns it from the first call on (later calls give -1).
    int TakeLibraryFd();

    /// Sends `report` to the library `delay` from now. Reports go out in the order they fall due;
    /// the last stretch before a due time is waited out awake, so a report leaves within a few
    /// microseconds of it.
    void Send(std::vector<std::uint8_t> report, Clock::duration delay = Clock::duration::zero());

    /// Waits until every report sent so far has left.
    void Flush();

    /// Closes the keyboard's end: the library sees its node hang up. Returns once the end is
    /// closed, except on the keyboard thread itself (a handler), where it closes right after.
    void Unplug();

    /// The keyboard's end is open and the library has not closed its own.
    bool Connected() const;

    /// The id of the keyboard thread (to tell it from the library's threads).
    std::thread::id ThreadId() const { return thread.get_id(); }

private:
    struct Due {
        Clock::time_point at;
        std::vector<std::uint8_t> report;
    };

    FakeNodeEnd(std::string path, RequestHandler handler, ClosedHandler closed, int keyboardFd, int libraryFd,
                int wakeFd);
    void Run();
    void Wake() const;

    std::string path;
    RequestHandler handler;
    ClosedHandler closed;
    int keyboardFd;
    int libraryFd;
    int wakeFd;

    mutable std::mutex lock;
    std::condition_variable changed;
    std::vector<Due> queue; // ordered by due time
    bool unplugged = false;
    bool connected = true;
    bool finished = false; // the end is closed and the closed handler has run
    std::thread thread;
};

} // namespace quorvel::devbridge::test
