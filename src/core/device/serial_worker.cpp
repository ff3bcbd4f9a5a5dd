/*
 * Passes posted integers to one thread through a queue. One mutex guards both the queue and the
 * stop flag, and the condition variable wakes the thread for either.
 */
#include "device/serial_worker.h"

#include <utility>

namespace quorvel {

// The thread starts at once, so `worker` must stay the last member: the lock, queue and flag have
// to exist before Run() uses them.
SerialWorker::SerialWorker(std::function<void(int)> handler)
    : handler(std::move(handler))
    , worker([this] { Run(); }) {}

SerialWorker::~SerialWorker() {
    {
        std::lock_guard lock(queueLock);
        stopping = true;
    }
    queueChanged.notify_all();
    worker.join();
}

void SerialWorker::Post(int value) {
    {
        std::lock_guard lock(queueLock);
        queue.push_back(value);
    }
    queueChanged.notify_one();
}

void SerialWorker::Run() {
    std::unique_lock lock(queueLock);
    for (;;) {
        queueChanged.wait(lock, [this] { return stopping || !queue.empty(); });
        if (stopping) {
            return;
        }
        const int value = queue.front();
        queue.pop_front();
        // Unlocked while the handler runs, so Post() can queue meanwhile, even from the handler
        // itself.
        lock.unlock();
        handler(value);
        lock.lock();
    }
}

} // namespace quorvel
