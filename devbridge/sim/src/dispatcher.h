// The library's delivery thread: registrations, and the notices waiting to be delivered to them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "devbridge.h"

namespace quorvel::sim {

enum class UnitKind { Command, Consumer, Led };

struct Notice {
    enum class Kind { Answer, Count, Consumer };
    Kind kind = Kind::Answer;
    std::vector<std::uint8_t> bytes; // Answer: the answer as delivered; Consumer: the consumer report
    std::uint32_t count = 0;         // Count: the new keyboard count
};

// Callbacks run on the delivery thread with no lock of the library held, so a callback may call
// any entry point. Removing a registration from another thread waits until a callback running for
// it has returned; removing it from inside a callback does not wait.
class Dispatcher {
public:
    using Clock = std::chrono::steady_clock;
    // Sees each answer (its first 64 bytes) as it is delivered, whether or not anyone reads it.
    using AnswerObserver = std::function<void(std::span<const std::uint8_t>)>;

    explicit Dispatcher(AnswerObserver observer);
    Dispatcher(const Dispatcher&) = delete;
    Dispatcher& operator=(const Dispatcher&) = delete;
    ~Dispatcher();

    void Start();
    // Forgets every registration and pending notice and tells the thread to end. Never blocks; the
    // caller joins the returned thread, or detaches it when it is that thread itself.
    std::thread Halt();

    // 0 when not running.
    std::uint32_t Register(UnitKind unit, DeviceCallbackFn callback, std::uint32_t tag);
    bool Unregister(std::uint32_t id);
    std::uint32_t UnregisterCallback(DeviceCallbackFn callback);
    std::uint32_t CountRegistrations(std::uint32_t tag) const;

    // Delivers the notice at `due` (at once when it has passed).
    void Post(Notice notice, Clock::time_point due);
    // An unplug loses the answers and events still on their way.
    void DropDeviceNotices();

private:
    struct Registration {
        std::uint32_t id;
        UnitKind unit;
        DeviceCallbackFn callback;
        std::uint32_t tag;
    };
    struct InFlight {
        std::uint32_t id = 0;
        DeviceCallbackFn callback = nullptr;
        std::thread::id thread;
    };
    using QueueKey = std::pair<Clock::time_point, std::uint64_t>; // due, then the order of posting

    void Run(std::uint64_t generation);
    void Deliver(std::unique_lock<std::mutex>& lock, const Notice& notice, std::uint64_t generation);
    bool CallbackRunningElsewhere(std::uint32_t id, DeviceCallbackFn callback) const;

    const AnswerObserver observer_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;     // a notice was posted, or the thread is to end
    std::condition_variable returned_; // a callback returned
    bool running_ = false;
    std::uint64_t generation_ = 0; // a thread of an earlier generation ends as soon as it can
    std::thread thread_;
    std::vector<Registration> registrations_;
    std::uint32_t nextId_ = 1;
    std::map<QueueKey, Notice> queue_;
    std::uint64_t nextSequence_ = 0;
    InFlight inFlight_;
};

} // namespace quorvel::sim
