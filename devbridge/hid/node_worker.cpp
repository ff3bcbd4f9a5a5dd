#include "node_worker.h"

#include "diagnostics.h"

namespace quorvel::devbridge {

namespace {

// The largest report the kernel passes through hidraw (HID_MAX_BUFFER_SIZE).
constexpr std::size_t READ_BUFFER_BYTES = 16384;
// A drain stops after this many reports so that a chattering node cannot starve the write.
constexpr int MAX_DRAINED = 256;

} // namespace

NodeWorker::NodeWorker(NodeRoute route, hid_device* device, NodeSink& sink)
    : route(std::move(route))
    , sink(sink)
    , device(device) {
    thread = std::thread([this] { Run(); });
}

NodeWorker::~NodeWorker() {
    Stop();
}

void NodeWorker::Stop() {
    {
        std::lock_guard guard(lock);
        stopping = true;
    }
    if (thread.joinable()) {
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
    }
    return result.get();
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
    auto busyUntil = std::chrono::steady_clock::time_point{};
    bool lost = false;
    for (;;) {
        std::optional<Job> job;
        {
            std::lock_guard guard(lock);
            if (stopping) {
                break;
            }
            if (!jobs.empty()) {
                job.emplace(std::move(jobs.front()));
                jobs.pop_front();
            }
        }
        if (job) {
            const bool ok = RunJob(*job);
            busyUntil = std::chrono::steady_clock::now() + BUSY_WINDOW;
            if (!ok) {
                lost = true;
                break;
            }
            continue;
        }
        const int slice = std::chrono::steady_clock::now() < busyUntil ? BUSY_SLICE_MS : IDLE_SLICE_MS;
        const int n = hid_read_timeout(device, buffer.data(), buffer.size(), slice);
        if (n < 0) {
            lost = true;
            break;
        }
        if (n > 0) {
            Dispatch(std::span(buffer.data(), static_cast<std::size_t>(n)), false);
        }
    }

    {
        std::lock_guard guard(lock);
        alive.store(false);
    }
    FailPending();
    hid_close(device);
    device = nullptr;
    if (lost) {
        Log(1, "lost " + route.path);
        sink.OnNodeLost(route.path);
    }
}

bool NodeWorker::RunJob(Job& job) {
    if (job.unit == UnitKind::Command && job.kind == OutputKind::Report && !Drain()) {
        job.done.set_value(0);
        return false;
    }
    const std::vector<std::uint8_t>& bytes = job.bytes;
    const int written = job.kind == OutputKind::Feature ? hid_send_feature_report(device, bytes.data(), bytes.size())
                                                        : hid_write(device, bytes.data(), bytes.size());
    if (written < 0) {
        Log(1, "write failed on " + route.path);
    }
    // A failed write is not taken as an unplug: the next read tells, at once, if it was one.
    job.done.set_value(written < 0 ? -1 : 1);
    return true;
}

bool NodeWorker::Drain() {
    for (int i = 0; i < MAX_DRAINED; ++i) {
        const int n = hid_read_timeout(device, buffer.data(), buffer.size(), 0);
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            break;
        }
        // Reports of the node's other units are not stale: they still go out.
        Dispatch(std::span(buffer.data(), static_cast<std::size_t>(n)), true);
    }
    return true;
}

void NodeWorker::Dispatch(std::span<const std::uint8_t> report, bool dropCommand) {
    const std::optional<UnitKind> unit = route.UnitOfInput(report[0]);
    if (!unit || (dropCommand && *unit == UnitKind::Command)) {
        return;
    }
    sink.OnInput(*unit, report, route.DataOffset());
}

} // namespace quorvel::devbridge
