// The I/O thread of one opened hidraw node. It owns the node's descriptor and waits in poll() on
// it and on an eventfd that a submitted request signals: a request is written the moment it comes,
// a report is passed on the moment it arrives, and an idle node costs no wake-ups at all. Reads
// and writes move whole reports, report id first on numbered nodes, as hidraw does.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <future>
#include <mutex>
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
    /// How long a write may wait for room on the node before it counts as failed.
    static constexpr int WRITE_WAIT_MS = 1000;

    /**
     * Takes over `fd`, an open hidraw node (or anything that keeps report boundaries the same way,
     * such as a SOCK_SEQPACKET socket), makes it non-blocking and starts the thread.
     */
    NodeWorker(NodeRoute route, int fd, NodeSink& sink);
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

    /// Stops the thread and fails the writes still waiting.
    void Stop();

    /**
     * A second descriptor of the node's open file (close-on-exec), for a lock on the node that
     * outlives neither the caller's hold nor the node; -1 once the node is closed.
     */
    int DuplicateDescriptor();

    /// A request has been submitted and the thread has not taken it yet.
    bool RequestWaiting() const { return requestWaiting.load(); }

private:
    struct Job {
        UnitKind unit = UnitKind::Command;
        OutputKind kind = OutputKind::Report;
        std::vector<std::uint8_t> bytes;
        std::promise<int> done;
    };

    void Run();
    void Wake() const;
    bool RunJob(Job& job);
    int WriteReport(std::span<const std::uint8_t> bytes);
    /// Reads what waits on the node; false when the node is gone.
    bool ReadWaiting(bool dropCommand);
    void Dispatch(std::span<const std::uint8_t> report, bool dropCommand);
    void FailPending();

    NodeRoute route;
    NodeSink& sink;
    int fd;
    int wakeFd;
    bool socket = false;
    std::atomic<bool> alive{false};
    std::atomic<bool> requestWaiting{false};
    std::vector<std::uint8_t> buffer; // used by the I/O thread only

    std::mutex lock;
    std::deque<Job> jobs;
    bool stopping = false;
    std::thread thread;
};

} // namespace quorvel::devbridge
