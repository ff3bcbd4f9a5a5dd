#include "bridge.h"

#include <algorithm>

#include "diagnostics.h"

namespace quorvel::devbridge {

Bridge::Bridge() = default;

Bridge::~Bridge() {
    Stop();
}

std::int32_t Bridge::Start() {
    if (hid_init() != 0) {
        Log(1, "hidapi could not start");
        return RESULT_NO_KEYBOARD;
    }
    started = true;
    watch = OpenHotplugWatch();
    if (!watch) {
        Log(1, "no hot-plug announcements; looking for the keyboard every second");
    }
    dispatcher.Start();
    Rescan(false);
    watchThread = std::thread([this] { WatchRun(); });
    return RESULT_DONE;
}

void Bridge::Stop() {
    {
        std::lock_guard guard(watchLock);
        stopping = true;
    }
    watchWake.notify_all();
    if (watchThread.joinable()) {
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
    dispatcher.Stop();
    registry.Clear();
    watch.reset();
    if (started) {
        started = false;
        hid_exit();
    }
}

std::int32_t Bridge::DeviceCount(UnitKind unit) const {
    std::lock_guard guard(stateLock);
    return scan.counts[Index(unit)];
}

std::shared_ptr<NodeWorker> Bridge::WorkerFor(UnitKind unit) const {
    std::lock_guard guard(stateLock);
    const auto it = workers.find(scan.paths[Index(unit)]);
    return it == workers.end() ? nullptr : it->second;
}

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
    const std::size_t n = std::min(out.size(), last.size());
    std::copy_n(last.begin(), n, out.begin());
    return static_cast<std::int32_t>(n);
}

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

void Bridge::OnNodeLost(const std::string&) {
    {
        std::lock_guard guard(watchLock);
        rescanRequested = true;
    }
    watchWake.notify_all();
}

void Bridge::Rescan(bool announce) {
    std::lock_guard rescan(rescanLock);
    {
        std::lock_guard guard(watchLock);
        if (stopping) {
            return;
        }
    }
    KeyboardScan next = ScanKeyboard();
    std::vector<std::shared_ptr<NodeWorker>> retired;
    int before = 0;
    {
        std::lock_guard state(stateLock);
        before = scan.counts[Index(UnitKind::Command)];
        for (auto it = workers.begin(); it != workers.end();) {
            if (next.RouteOf(it->first) == nullptr || !it->second->Alive()) {
                retired.push_back(std::move(it->second));
                it = workers.erase(it);
            } else {
                ++it;
            }
        }
        scan = next;
    }
    for (const auto& worker : retired) {
        worker->Stop();
    }
    for (const NodeRoute& route : next.routes) {
        {
            std::lock_guard state(stateLock);
            if (workers.contains(route.path)) {
                continue;
            }
        }
        hid_device* device = hid_open_path(route.path.c_str());
        if (device == nullptr) {
            Log(1, "cannot open " + route.path + "; is 70-quorvel.rules installed?");
            continue;
        }
        NodeSink& sink = *this;
        auto worker = std::make_shared<NodeWorker>(route, device, sink);
        std::lock_guard state(stateLock);
        workers[route.path] = std::move(worker);
    }
    const int after = next.counts[Index(UnitKind::Command)];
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
    auto nextPoll = std::chrono::steady_clock::now() + POLL_INTERVAL;
    for (;;) {
        bool changed = false;
        if (watch) {
            const int result = watch->Wait(WATCH_SLICE_MS);
            if (result < 0) {
                Log(1, "hot-plug announcements failed; looking for the keyboard every second");
                watch.reset();
            }
            changed = result > 0;
        } else {
            std::unique_lock guard(watchLock);
            watchWake.wait_for(guard, std::chrono::milliseconds(WATCH_SLICE_MS),
                               [this] { return stopping || rescanRequested; });
        }
        if (!watch && std::chrono::steady_clock::now() >= nextPoll) {
            changed = true;
        }
        {
            std::lock_guard guard(watchLock);
            if (stopping) {
                return;
            }
            if (rescanRequested) {
                rescanRequested = false;
                changed = true;
            }
        }
        if (changed) {
            Rescan(true);
            nextPoll = std::chrono::steady_clock::now() + POLL_INTERVAL;
        }
    }
}

} // namespace quorvel::devbridge
