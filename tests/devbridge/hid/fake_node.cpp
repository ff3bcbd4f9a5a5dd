/*
 * Plays the keyboard's side of one open node on its own thread. Open makes the socket pair and an
 * eventfd, and Run then loops: send what is due, sleep until the next report or event, hand the
 * library's writes to the handler. Send and Unplug only change state under the lock and wake the
 * thread, which alone uses the keyboard's socket. When the loop ends, it closes the socket, runs
 * the closed handler and sets `finished`, which Unplug waits for.
 */
#include "fake_node.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace quorvel::devbridge::test {

namespace {

// Plain sleeps overshoot by tens of microseconds: the last stretch before a report is due is
// waited out awake.
constexpr std::chrono::microseconds SPIN_MARGIN{200};
// hidraw passes no larger report (HID_MAX_BUFFER_SIZE).
constexpr std::size_t MAX_REPORT_BYTES = 16384;

} // namespace

std::unique_ptr<FakeNodeEnd> FakeNodeEnd::Open(std::string path, RequestHandler handler, ClosedHandler closed) {
    int pair[2] = {-1, -1};
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
        return nullptr;
    }
    // The library's end is handed over as a node is opened: non-blocking.
    fcntl(pair[1], F_SETFL, fcntl(pair[1], F_GETFL) | O_NONBLOCK);
    const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) {
        close(pair[0]);
        close(pair[1]);
        return nullptr;
    }
    return std::unique_ptr<FakeNodeEnd>(
        new FakeNodeEnd(std::move(path), std::move(handler), std::move(closed), pair[0], pair[1], wake));
}

FakeNodeEnd::FakeNodeEnd(std::string path, RequestHandler handler, ClosedHandler closed, int keyboardFd, int libraryFd,
                         int wakeFd)
    : path(std::move(path))
    , handler(std::move(handler))
    , closed(std::move(closed))
    , keyboardFd(keyboardFd)
    , libraryFd(libraryFd)
    , wakeFd(wakeFd) {
    // Started in the body, when every member that Run uses has been initialised.
    thread = std::thread([this] { Run(); });
}

FakeNodeEnd::~FakeNodeEnd() {
    Unplug();
    if (thread.joinable()) {
        thread.join();
    }
    // Closed only after the join, as Run polls and reads it. The library's end is closed here only
    // if nobody took it.
    close(wakeFd);
    if (libraryFd >= 0) {
        close(libraryFd);
    }
}

int FakeNodeEnd::TakeLibraryFd() {
    std::lock_guard guard(lock);
    const int fd = libraryFd;
    libraryFd = -1;
    return fd;
}

void FakeNodeEnd::Wake() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(wakeFd, &one, sizeof one);
}

void FakeNodeEnd::Send(std::vector<std::uint8_t> report, Clock::duration delay) {
    {
        std::lock_guard guard(lock);
        const Clock::time_point at = Clock::now() + delay;
        // upper_bound places a report behind those due at the same moment: with reports due at 5
        // and 9 ms queued, another for 5 ms goes between them.
        const auto place = std::upper_bound(queue.begin(), queue.end(), at,
                                            [](Clock::time_point t, const Due& d) { return t < d.at; });
        queue.insert(place, Due{at, std::move(report)});
    }
    Wake();
}

void FakeNodeEnd::Flush() {
    std::unique_lock guard(lock);
    // A closed end also ends the wait, as its remaining reports are dropped. Not for a handler:
    // with a report still queued, the keyboard thread would wait for itself.
    changed.wait(guard, [this] { return queue.empty() || keyboardFd < 0; });
}

void FakeNodeEnd::Unplug() {
    {
        std::lock_guard guard(lock);
        unplugged = true;
    }
    Wake();
    // On the keyboard thread this wait would never end, since only that thread sets `finished`;
    // Run sees the flag on its next pass instead. A repeated call returns at once.
    if (std::this_thread::get_id() != thread.get_id()) {
        std::unique_lock guard(lock);
        changed.wait(guard, [this] { return finished; });
    }
}

bool FakeNodeEnd::Connected() const {
    std::lock_guard guard(lock);
    return connected;
}

void FakeNodeEnd::Run() {
    pthread_setname_np(pthread_self(), "fake-keyboard");
    std::vector<std::uint8_t> buffer(MAX_REPORT_BYTES);
    for (;;) {
        timespec timeout{};
        const timespec* wait = nullptr;
        {
            std::lock_guard guard(lock);
            if (unplugged) {
                break;
            }
            const Clock::time_point now = Clock::now();
            while (!queue.empty() && queue.front().at <= now + SPIN_MARGIN) {
                const Clock::time_point at = queue.front().at;
                while (Clock::now() < at) {
                    // awake until the report is due
                }
                const std::vector<std::uint8_t>& report = queue.front().report;
                // MSG_NOSIGNAL keeps a library that has just closed its end from killing the test
                // with SIGPIPE. The hang-up is noticed by the recv below.
                [[maybe_unused]] const ssize_t sent = send(keyboardFd, report.data(), report.size(), MSG_NOSIGNAL);
                queue.erase(queue.begin());
            }
            if (queue.empty()) {
                changed.notify_all();
            }
            if (!queue.empty()) {
                // Sleeps until the margin before the due time: a report due in 5 ms gives about
                // 4.8 ms, and the rest is spun. A time already past becomes 0, because ppoll
                // refuses a negative timeout. With an empty queue `wait` stays null and only an
                // event ends the sleep.
                const auto left =
                    std::chrono::duration_cast<std::chrono::nanoseconds>(queue.front().at - SPIN_MARGIN - Clock::now());
                const auto ns = std::max<std::int64_t>(left.count(), 0);
                timeout.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
                timeout.tv_nsec = static_cast<long>(ns % 1'000'000'000);
                wait = &timeout;
            }
        }
        pollfd entries[2] = {{keyboardFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        if (ppoll(entries, 2, wait, nullptr) < 0 && errno != EINTR) {
            break;
        }
        if ((entries[1].revents & POLLIN) != 0) {
            std::uint64_t count = 0;
            // Empties the counter; left readable, it would make each later ppoll return at once.
            [[maybe_unused]] const ssize_t n = read(wakeFd, &count, sizeof count);
        }
        if ((entries[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            const ssize_t n = recv(keyboardFd, buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (n > 0) {
                handler(*this, std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + n));
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                break; // the library closed its end
            }
        }
    }
    {
        std::lock_guard guard(lock);
        connected = false;
        shutdown(keyboardFd, SHUT_RDWR);
        close(keyboardFd);
        keyboardFd = -1;
        queue.clear();
    }
    // Called without the lock, and before `finished` is set, so the handler's work is done when
    // Unplug returns on another thread.
    if (closed) {
        closed();
    }
    std::lock_guard guard(lock);
    finished = true;
    changed.notify_all();
}

} // namespace quorvel::devbridge::test
