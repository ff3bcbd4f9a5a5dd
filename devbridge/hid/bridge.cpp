/*
 * Keeps one worker per opened keyboard node and routes writes to it, while input reports and count
 * changes travel back through the dispatcher. Rescan is the one place that makes workers: Start, a
 * Send that finds no live worker and the watch thread all go through it, one at a time under
 * rescanLock. stateLock covers the scan and the worker map, and is released before any worker is
 * stopped. Stop undoes whatever Start reached, so it also fits after a failed Start.
 */
#include "bridge.h"

#include <hidapi.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>
#include <thread>

#include "diagnostics.h"

namespace quorvel::devbridge {

Bridge::Bridge() = default;

Bridge::~Bridge() {
    Stop();
}

// A failure leaves the cleanup to Stop: if eventfd() fails, `started` is already true and Stop
// calls hid_exit(); if hid_init() fails, it does not.
std::int32_t Bridge::Start() {
    if (hid_init() != 0) {
        Log(1, "hidapi could not start");
        return RESULT_NO_KEYBOARD;
    }
    started = true;
    wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) {
        Log(1, "no eventfd for the hot-plug thread");
        return RESULT_NO_KEYBOARD;
    }
    // Both watches open before the first scan, so a node that arrives while the scan runs is
    // waiting for WatchRun instead of being missed.
    watch = OpenHotplugWatch();
    folderWatch = NodeFolderWatch::Open(DeviceFolder());
    if (!folderWatch && !(watch && HotplugDaemonRunning())) {
        Log(1, "no hot-plug announcements; looking for an absent keyboard every second");
    }
    // Runs before the first scan, because a worker made there may post input at once.
    dispatcher.Start();
    // Init publishes the bridge only after Start returns, so nobody has registered yet and the
    // first count goes unannounced.
    Rescan(false);
    watchThread = std::thread([this] { WatchRun(); });
    return RESULT_DONE;
}

// The order follows who uses what: first the watch thread, which rescans, then the workers, which
// post to the dispatcher and write to wakeFd, then the dispatcher and the registry it was given. A
// second call finds nothing left to stop, so the destructor may repeat the one made by End.
void Bridge::Stop() {
    {
        std::lock_guard guard(watchLock);
        stopping = true;
    }
    if (watchThread.joinable()) {
        WakeWatch();
        watchThread.join();
    }
    std::map<std::string, std::shared_ptr<NodeWorker>> closing;
    {
        // Waits for a rescan started by a caller's write; none starts after this.
        std::lock_guard rescan(rescanLock);
        std::lock_guard state(stateLock);
        closing.swap(workers);
        scan = KeyboardScan{};
    }
    for (auto& [path, worker] : closing) {
        worker->Stop();
    }
    closing.clear();
    // After the workers have stopped, so that the keyboard stays held until they are done.
    UnlockDevice();
    {
        std::lock_guard guard(deviceLockLock);
        nodeChanges.Close();
    }
    dispatcher.Stop();
    registry.Clear();
    watch.reset();
    folderWatch.reset();
    if (wakeFd >= 0) {
        close(wakeFd);
        wakeFd = -1;
    }
    if (started) {
        started = false;
        hid_exit();
    }
}

void Bridge::WakeWatch() const {
    const std::uint64_t one = 1;
    // The eventfd adds up its writes, so several wakes before the next read end in one pass. The
    // result can be ignored: a write fails on a full counter only while the descriptor is readable
    // anyway.
    [[maybe_unused]] const ssize_t n = write(wakeFd, &one, sizeof one);
}

std::int32_t Bridge::DeviceCount(UnitKind unit) const {
    std::lock_guard guard(stateLock);
    return scan.counts[Index(unit)];
}

// Workers are keyed by node path, so units on the same node share one. The returned reference
// keeps the worker alive even if a rescan drops it from the map meanwhile.
std::shared_ptr<NodeWorker> Bridge::WorkerFor(UnitKind unit) const {
    std::lock_guard guard(stateLock);
    const auto it = workers.find(scan.paths[Index(unit)]);
    return it == workers.end() ? nullptr : it->second;
}

// Rescans at most once, on the caller's thread, and only when the last scan counted a keyboard; a
// count of 0 answers at once. After Stop the scan is empty, so the answer is RESULT_NO_KEYBOARD.
std::int32_t Bridge::Send(UnitKind unit, OutputKind kind, std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) {
        return RESULT_REFUSED;
    }
    std::shared_ptr<NodeWorker> worker = WorkerFor(unit);
    if (!worker || !worker->Alive()) {
        if (DeviceCount(unit) == 0) {
            return RESULT_NO_KEYBOARD;
        }
        // Present but not open: the node failed a moment ago or could not be opened before.
        Rescan(true);
        worker = WorkerFor(unit);
        if (!worker || !worker->Alive()) {
            return DeviceCount(unit) == 0 ? RESULT_NO_KEYBOARD : RESULT_REFUSED;
        }
    }
    if (!worker->Route().AcceptsOutput(unit, bytes[0], kind == OutputKind::Feature)) {
        Log(1, "report id does not belong to the unit's collection");
        return RESULT_REFUSED;
    }
    return worker->Submit(unit, kind, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

std::int32_t Bridge::LockDevice(std::chrono::milliseconds wait) {
    // flock() cannot wait for a while and then give up, so a waiting process looks again this often.
    constexpr std::chrono::milliseconds RETRY_PAUSE{2};
    std::lock_guard guard(deviceLockLock);
    // Holding does not nest: a second call succeeds at once, and a single UnlockDevice lets go.
    if (deviceLockFd >= 0) {
        return RESULT_DONE;
    }
    const std::shared_ptr<NodeWorker> worker = WorkerFor(UnitKind::Command);
    if (!worker) {
        return RESULT_DONE; // no keyboard: every transfer fails on its own
    }
    const int fd = worker->DuplicateDescriptor();
    if (fd < 0) {
        return RESULT_DONE; // the node has just gone
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // Each round tries before it looks at the clock, so a wait of 0 still makes one attempt. With
    // 5 ms the attempts fall at about 0, 2, 4 and 6 ms, and the last one gives up.
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            deviceLockFd = fd;
            // Asked only with the lock held, when another process that uses the lock has finished
            // its writes. The comparison is with the state UnlockDevice last settled.
            return nodeChanges.ChangedSinceSettled(worker->Route().path) ? RESULT_CHANGED_ELSEWHERE : RESULT_DONE;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
            // Taken before close() and Log(), which may overwrite errno.
            const bool busy = errno == EWOULDBLOCK;
            close(fd);
            if (!busy) {
                Log(1, "the keyboard's node cannot be locked");
            }
            return busy ? RESULT_BUSY : RESULT_REFUSED;
        }
        std::this_thread::sleep_for(RETRY_PAUSE);
    }
}

std::int32_t Bridge::UnlockDevice() {
    std::lock_guard guard(deviceLockLock);
    if (deviceLockFd < 0) {
        return RESULT_NO_KEYBOARD;
    }
    // This process's own writes, before anybody else may write.
    nodeChanges.Settle();
    // Explicitly: the node's own descriptor shares the lock and stays open.
    flock(deviceLockFd, LOCK_UN);
    close(deviceLockFd);
    deviceLockFd = -1;
    return RESULT_DONE;
}

std::uint32_t Bridge::Register(UnitKind unit, DeviceCallbackFn callback, std::uint32_t tag) {
    return registry.Add(unit, callback, tag);
}

bool Bridge::Unregister(std::uint32_t id) {
    return registry.Remove(id);
}

int Bridge::UnregisterAll(DeviceCallbackFn callback) {
    return registry.RemoveAll(callback);
}

std::int32_t Bridge::LastInput(UnitKind unit, std::span<std::uint8_t> out) const {
    std::lock_guard guard(inputLock);
    const std::vector<std::uint8_t>& last = lastInput[Index(unit)];
    // A short buffer gets the start of the report: 4 bytes of room for an 8-byte report copies 4.
    // The report stays stored, so the next call returns it again.
    const std::size_t n = std::min(out.size(), last.size());
    std::copy_n(last.begin(), n, out.begin());
    return static_cast<std::int32_t>(n);
}

// Stores the report before posting the notice, so a callback that asks for the last input gets
// this report or a newer one. The notice carries its own copy, as it is handled later on another
// thread.
void Bridge::OnInput(UnitKind unit, std::span<const std::uint8_t> report, std::size_t dataOffset) {
    {
        std::lock_guard guard(inputLock);
        lastInput[Index(unit)].assign(report.begin(), report.end());
    }
    Notice notice;
    notice.kind = DEVBRIDGE_NOTICE_DATA;
    notice.unit = unit;
    notice.bytes.assign(report.begin(), report.end());
    notice.dataOffset = dataOffset;
    dispatcher.Post(std::move(notice));
}

// Only leaves a request for the watch thread, because the rescan will call Stop on the very worker
// that reports here.
void Bridge::OnNodeLost(const std::string&) {
    {
        std::lock_guard guard(watchLock);
        rescanRequested = true;
    }
    WakeWatch();
}

void Bridge::Rescan(bool announce) {
    std::lock_guard rescan(rescanLock);
    {
        std::lock_guard guard(watchLock);
        // Stop sets the flag before it waits for rescanLock, so a rescan that comes later ends
        // here and cannot add workers after Stop has emptied the map.
        if (stopping) {
            return;
        }
    }
    // Nodes that came are opened here, so that only nodes the library can use are counted.
    std::map<std::string, int> opened;
    const auto usable = [&](const std::string& path) {
        {
            std::lock_guard state(stateLock);
            const auto it = workers.find(path);
            // A live worker already has the node open. A dead one does not count, so its path is
            // opened afresh for a replacement.
            if (it != workers.end() && it->second->Alive()) {
                return true;
            }
        }
        const int fd = OpenNode(path);
        if (fd < 0) {
            Log(1, "cannot open " + path + ": " + std::error_code(-fd, std::generic_category()).message() +
                       (fd == -EACCES || fd == -EPERM ? "; is 70-quorvel.rules installed?" : ""));
            return false;
        }
        opened[path] = fd;
        return true;
    };
    KeyboardScan next = ChooseNodes(EnumerateKeyboard(), usable);

    std::vector<std::shared_ptr<NodeWorker>> retired;
    int before = 0;
    {
        std::lock_guard state(stateLock);
        before = scan.counts[Index(UnitKind::Command)];
        for (auto it = workers.begin(); it != workers.end();) {
            // A dead worker goes even if its path is still routed; otherwise the path would stay
            // taken and the new descriptor below would find no place.
            if (next.RouteOf(it->first) == nullptr || !it->second->Alive()) {
                retired.push_back(std::move(it->second));
                it = workers.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const auto& worker : retired) {
        worker->Stop();
    }
    {
        std::lock_guard state(stateLock);
        for (const NodeRoute& route : next.routes) {
            const auto fd = opened.find(route.path);
            if (fd != opened.end() && !workers.contains(route.path)) {
                // NodeSink is a private base, so the conversion has to happen here;
                // std::make_shared could not do it.
                NodeSink& sink = *this;
                workers[route.path] = std::make_shared<NodeWorker>(route, fd->second, sink);
                // The descriptor now belongs to the worker; what remains in `opened` is closed
                // below.
                opened.erase(fd);
            }
        }
        scan = next;
    }
    // Usable nodes that no unit uses (a second keyboard's) are only counted.
    for (const auto& [path, fd] : opened) {
        close(fd);
    }
    const int after = next.counts[Index(UnitKind::Command)];
    // Compares counts, not nodes: a keyboard that comes back under another path within one scan
    // stays 1 -> 1 and is not announced.
    if (announce && after != before) {
        Log(1, "keyboard count " + std::to_string(before) + " -> " + std::to_string(after));
        Notice notice;
        notice.kind = DEVBRIDGE_NOTICE_COUNT;
        notice.unit = UnitKind::Command;
        notice.count = static_cast<std::uint32_t>(after);
        dispatcher.Post(std::move(notice));
    }
}

void Bridge::WatchRun() {
    MarkLibraryThread("devbridge-watch");
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> graceEnds;
    for (;;) {
        // Without a deadline the thread sleeps until something happens.
        int timeoutMs = -1;
        const Clock::time_point now = Clock::now();
        if (graceEnds) {
            // Rounded up, so that 0.4 ms left becomes 1 and not 0, which would make the loop spin
            // until the deadline.
            timeoutMs = static_cast<int>(
                std::max<std::int64_t>(std::chrono::ceil<std::chrono::milliseconds>(*graceEnds - now).count(), 0));
        } else if (!folderWatch && !(watch && HotplugDaemonRunning()) && DeviceCount(UnitKind::Command) == 0) {
            // Nothing would tell of an arrival: look now and then, only while no keyboard is here.
            timeoutMs = static_cast<int>(POLL_INTERVAL.count());
        }
        // poll() skips a negative descriptor and leaves its revents at 0, so each source keeps its
        // index even when a watch is absent.
        pollfd entries[3] = {{wakeFd, POLLIN, 0},
                             {watch ? watch->Fd() : -1, POLLIN, 0},
                             {folderWatch ? folderWatch->Fd() : -1, POLLIN, 0}};
        const int ready = poll(entries, 3, timeoutMs);
        if (ready < 0 && errno != EINTR) {
            Log(1, "the hot-plug thread cannot wait");
            return;
        }
        bool changed = false;
        if ((entries[0].revents & POLLIN) != 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t n = read(wakeFd, &count, sizeof count);
        }
        {
            // Read after the eventfd is drained: a flag set later comes with a new write, which
            // ends the next poll().
            std::lock_guard guard(watchLock);
            if (stopping) {
                return;
            }
            if (rescanRequested) {
                rescanRequested = false;
                changed = true;
            }
        }
        if (watch && entries[1].revents != 0) {
            const int taken = (entries[1].revents & POLLIN) != 0 ? watch->Take() : -1;
            if (taken < 0) {
                Log(1, "hot-plug announcements failed");
                watch.reset();
            }
            // A failed watch gives -1 and gets here too, so one rescan makes up for announcements
            // that may have been lost.
            if (taken != 0) {
                // The announcement covers whatever the folder showed before it.
                changed = true;
                graceEnds.reset();
            }
        }
        if (folderWatch && entries[2].revents != 0) {
            const int taken = (entries[2].revents & POLLIN) != 0 ? folderWatch->Take() : -1;
            if (taken < 0) {
                Log(1, "the device folder can no longer be watched");
                folderWatch.reset();
                changed = true;
            } else if (taken > 0) {
                if (watch && HotplugDaemonRunning()) {
                    // The node's rights are not set until the device manager has seen it.
                    if (!graceEnds) {
                        graceEnds = Clock::now() + MONITOR_GRACE;
                    }
                } else {
                    changed = true;
                }
            }
        }
        if (graceEnds && Clock::now() >= *graceEnds) {
            graceEnds.reset();
            changed = true;
        }
        if (ready == 0 && !graceEnds && timeoutMs >= 0) {
            changed = true; // the interval of the last resort has passed
        }
        if (changed) {
            Rescan(true);
        }
    }
}

} // namespace quorvel::devbridge
