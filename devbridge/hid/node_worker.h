// The I/O thread of one opened hidraw node. It alone touches the node's hidapi handle, since
// hidapi wants every call on a device serialised: it writes what callers hand it and otherwise
// reads, in slices short enough that an answer is passed on the moment it arrives and a stop or an
// unplug is seen at once.
#pragma once

#include <hidapi.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "keyboard_scan.h"

namespace quorvel::devbridge {

/// Where a node's worker sends what it reads and learns.
class NodeSink {
public:
    virtual ~NodeSink() = default;
    /// A report of one of our units arrived; `report` starts with the report id on numbered nodes.
    virtual void OnInput(UnitKind unit, std::span<const std::uint8_t> report, std::size_t dataOffset) = 0;
    /// The node failed (unplugged); the worker has stopped and closed it.
    virtual void OnNodeLost(const std::string& path) = 0;
};

enum class OutputKind { Report, Feature };

class NodeWorker {
public:
    /// Longest read slice while the node is idle.
    static constexpr int IDLE_SLICE_MS = 100;
    /// Read slice while requests are coming in, so the next one is written without delay.
    static constexpr int BUSY_SLICE_MS = 1;
    /// How long after a write the node counts as busy.
    static constexpr std::chrono::milliseconds BUSY_WINDOW{250};

    /// Takes over `device` (closed on the worker's thread) and starts the thread.
    NodeWorker(NodeRoute route, hid_device* device, NodeSink& sink);
    ~NodeWorker();

    NodeWorker(const NodeWorker&) = delete;
    NodeWorker& operator=(const NodeWorker&) = delete;

    const NodeRoute& Route() const { return route; }

    bool Alive() const { return alive.load(); }

    /**
     * Writes `bytes` on the I/O thread and waits for the result: 1 written, -1 the write failed,
     * 0 the node is gone or stopping. Command-unit writes first drain the reports already waiting,
     * so that a stale answer is never taken for the answer to this request.
     */
    int Submit(UnitKind unit, OutputKind kind, std::vector<std::uint8_t> bytes);

    /// Stops the thread (within one read slice) and fails the writes still waiting.
    void Stop();

private:
    struct Job {
        UnitKind unit = UnitKind::Command;
        OutputKind kind = OutputKind::Report;
        std::vector<std::uint8_t> bytes;
        std::promise<int> done;
    };

    void Run();
    bool RunJob(Job& job);
    bool Drain();
    void Dispatch(std::span<const std::uint8_t> report, bool dropCommand);
    void FailPending();

    NodeRoute route;
    NodeSink& sink;
    hid_device* device;
    std::atomic<bool> alive{true};
    std::vector<std::uint8_t> buffer; // used by the I/O thread only

    std::mutex lock;
    std::deque<Job> jobs;
    bool stopping = false;
    std::thread thread;
};

} // namespace quorvel::devbridge
