#include "node_worker.h"

#include <fcntl.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "diagnostics.h"

namespace quorvel::devbridge {

namespace {

// The largest report the kernel passes through hidraw (HID_MAX_BUFFER_SIZE).
constexpr std::size_t READ_BUFFER_BYTES = 16384;
// Reading stops after this many reports to look at requests again, so that a chattering node
// cannot hold up a write; the node stays readable and is read on the next turn.
constexpr int MAX_READS_PER_TURN = 256;

// The thread reads until nothing waits and must never block in a read or write.
void MakeNonBlocking(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_NONBLOCK) == 0) {
        fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    }
}

bool IsSocket(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode);
}

} // namespace

NodeWorker::NodeWorker(NodeRoute route, int fd, NodeSink& sink)
    : route(std::move(route))
    , sink(sink)
    , fd(fd)
    , wakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    , socket(IsSocket(fd)) {
    if (wakeFd < 0) {
        Log(1, "no eventfd for " + this->route.path);
        close(fd);
        this->fd = -1;
        return;
    }
    MakeNonBlocking(fd);
    alive.store(true);
    thread = std::thread([this] { Run(); });
}

NodeWorker::~NodeWorker() {
    Stop();
    if (wakeFd >= 0) {
        close(wakeFd);
    }
}

void NodeWorker::Wake() const {
    const std::uint64_t one = 1;
    // The counter cannot overflow here; a failed write would only mean it is already signalled.
    [[maybe_unused]] const ssize_t n = write(wakeFd, &one, sizeof one);
}

void NodeWorker::Stop() {
    {
        std::lock_guard guard(lock);
        stopping = true;
    }
    if (thread.joinable()) {
        Wake();
        thread.join();
    }
}

int NodeWorker::Submit(UnitKind unit, OutputKind kind, std::vector<std::uint8_t> bytes) {
    std::future<int> result;
    {
        std::lock_guard guard(lock);
        if (stopping || !alive.load()) {
            return 0;
        }
        Job job;
        job.unit = unit;
        job.kind = kind;
        job.bytes = std::move(bytes);
        result = job.done.get_future();
        jobs.push_back(std::move(job));
        requestWaiting.store(true);
    }
    // The worker lives as long as this call holds it, so the eventfd is still open.
    Wake();
    return result.get();
}

int NodeWorker::DuplicateDescriptor() {
    // The thread closes the descriptor only after it has marked itself dead under this lock.
    std::lock_guard guard(lock);
    if (!alive.load() || fd < 0) {
        return -1;
    }
    return fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

void NodeWorker::FailPending() {
    std::deque<Job> failed;
    {
        std::lock_guard guard(lock);
        failed.swap(jobs);
    }
    for (Job& job : failed) {
        job.done.set_value(0);
    }
}

void NodeWorker::Run() {
    MarkLibraryThread("devbridge-io");
    buffer.resize(READ_BUFFER_BYTES);
    bool lost = false;
    while (!lost) {
        pollfd entries[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        if (poll(entries, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            Log(1, "poll failed on " + route.path);
            lost = true;
            break;
        }
        if ((entries[1].revents & POLLIN) != 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t n = read(wakeFd, &count, sizeof count);
        }
        std::deque<Job> taken;
        {
            std::lock_guard guard(lock);
            if (stopping) {
                break;
            }
            taken.swap(jobs);
            requestWaiting.store(false);
        }
        // Requests first: what waits on the node now arrived before them and is drained by them.
        for (Job& job : taken) {
            if (lost) {
                job.done.set_value(0);
            } else if (!RunJob(job)) {
                lost = true;
            }
        }
        if (lost) {
            break;
        }
        if ((entries[0].revents & POLLIN) != 0) {
            lost = !ReadWaiting(false);
        } else if ((entries[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
            lost = true;
        }
    }

    {
        std::lock_guard guard(lock);
        alive.store(false);
    }
    FailPending();
    close(fd);
    fd = -1;
    if (lost) {
        Log(1, "lost " + route.path);
        sink.OnNodeLost(route.path);
    }
}

bool NodeWorker::RunJob(Job& job) {
    if (job.unit == UnitKind::Command && job.kind == OutputKind::Report && !ReadWaiting(true)) {
        job.done.set_value(0);
        return false;
    }
    const std::vector<std::uint8_t>& bytes = job.bytes;
    int written = 0;
    if (job.kind == OutputKind::Feature) {
        written = ioctl(fd, HIDIOCSFEATURE(bytes.size()), bytes.data());
    } else {
        written = WriteReport(bytes);
    }
    if (written < 0) {
        Log(1, "write failed on " + route.path);
    }
    // A failed write is not taken as an unplug: the node hangs up at once if it was one.
    job.done.set_value(written < 0 ? -1 : 1);
    return true;
}

int NodeWorker::WriteReport(std::span<const std::uint8_t> bytes) {
    for (;;) {
        // A socket standing in for a node must not raise SIGPIPE in the program when its far end
        // has gone; a hidraw node answers that with an error.
        const ssize_t n =
            socket ? send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) : write(fd, bytes.data(), bytes.size());
        if (n >= 0) {
            return static_cast<int>(n);
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN) {
            return -1;
        }
        pollfd entry{fd, POLLOUT, 0};
        if (poll(&entry, 1, WRITE_WAIT_MS) <= 0 || (entry.revents & POLLOUT) == 0) {
            return -1;
        }
    }
}

bool NodeWorker::ReadWaiting(bool dropCommand) {
    for (int i = 0; i < MAX_READS_PER_TURN; ++i) {
        // A request that came meanwhile goes first; the reports still waiting arrived before it,
        // and its drain takes them.
        if (!dropCommand && requestWaiting.load()) {
            return true;
        }
        const ssize_t n = read(fd, buffer.data(), buffer.size());
        if (n > 0) {
            Dispatch(std::span(buffer.data(), static_cast<std::size_t>(n)), dropCommand);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // No more waiting; an end of file or any other error is a node that went away.
        return n < 0 && errno == EAGAIN;
    }
    return true;
}

void NodeWorker::Dispatch(std::span<const std::uint8_t> report, bool dropCommand) {
    // Reports of the node's other units are not stale: they still go out during a drain.
    const std::optional<UnitKind> unit = route.UnitOfInput(report[0]);
    if (!unit || (dropCommand && *unit == UnitKind::Command)) {
        return;
    }
    sink.OnInput(*unit, report, route.DataOffset());
}

} // namespace quorvel::devbridge
