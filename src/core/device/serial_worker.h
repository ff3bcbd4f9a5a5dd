#pragma once

// A thread that runs a handler for each posted value, one after another, in posting order.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace quorvel {

class SerialWorker {
public:
    explicit SerialWorker(std::function<void(int)> handler);
    /// Finishes the handling in progress; values still queued are dropped.
    ~SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    /// Queues one handling of `value`; never waits for a handling to finish.
    void Post(int value);

private:
    void Run();

    std::function<void(int)> handler;
    std::mutex queueLock;
    std::condition_variable queueChanged;
    std::deque<int> queue;
    bool stopping = false;
    std::thread worker;
};

} // namespace quorvel
