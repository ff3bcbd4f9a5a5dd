/*
 * Runs one delivery thread that takes timed notices from a queue and hands them to registered
 * callbacks. Post queues a notice under its due time; Run sleeps until shortly before that time,
 * spins out the rest and passes the notice to Deliver. One mutex guards the queue, the
 * registrations and the record of the callback in progress, and it is released while a callback
 * runs. Start must come before Register and Post, which do nothing while the dispatcher is halted.
 * Halt raises the generation number, by which a running thread sees that it has to end.
 */
#include "dispatcher.h"

#include <algorithm>
#include <sys/prctl.h>

#include "memory_layout.h"

namespace quorvel::sim {
namespace {

// The timed wait ends this long before the due time: a notice due at 1000 us wakes the thread at
// 800 us, and the rest is spun.
constexpr std::chrono::microseconds kSpinMargin{200};

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

} // namespace

Dispatcher::Dispatcher(AnswerObserver observer)
    : observer_(std::move(observer)) {}

Dispatcher::~Dispatcher() {
    std::thread thread = Halt();
    if (thread.joinable()) {
        if (thread.get_id() == std::this_thread::get_id()) {
            thread.detach();
        } else {
            // Halt has already released mutex_, which the thread must take again to leave its
            // loop; joining with the lock held would deadlock.
            thread.join();
        }
    }
}

void Dispatcher::Start() {
    std::lock_guard lock(mutex_);
    if (running_) {
        return;
    }
    running_ = true;
    ++generation_;
    // Halt moved the previous thread out, so thread_ is empty here; assigning over a joinable
    // std::thread would terminate the process. The new thread blocks on mutex_ until Start
    // returns.
    thread_ = std::thread(&Dispatcher::Run, this, generation_);
}

std::thread Dispatcher::Halt() {
    std::lock_guard lock(mutex_);
    running_ = false;
    // Clearing running_ would not be enough: a Start soon afterwards sets it again, and the old
    // thread would carry on beside the new one.
    ++generation_;
    registrations_.clear();
    queue_.clear();
    wake_.notify_all();
    return std::move(thread_);
}

std::uint32_t Dispatcher::Register(UnitKind unit, DeviceCallbackFn callback, std::uint32_t tag) {
    std::lock_guard lock(mutex_);
    if (!running_) {
        return 0;
    }
    const std::uint32_t id = nextId_;
    // The wrap goes to 1 because 0 means a refused registration, and CallbackRunningElsewhere
    // takes it as no id.
    nextId_ = nextId_ == UINT32_MAX ? 1 : nextId_ + 1; // ids are not reused before 2^32 registrations
    registrations_.push_back({id, unit, callback, tag});
    return id;
}

// Call with mutex_ held. An id of 0 or a null callback switches off that half of the test. On the
// delivery thread itself the answer is false, since waiting there for its own callback would never
// end.
bool Dispatcher::CallbackRunningElsewhere(std::uint32_t id, DeviceCallbackFn callback) const {
    if (inFlight_.thread == std::thread::id{} || inFlight_.thread == std::this_thread::get_id()) {
        return false;
    }
    return (id != 0 && inFlight_.id == id) || (callback != nullptr && inFlight_.callback == callback);
}

bool Dispatcher::Unregister(std::uint32_t id) {
    std::unique_lock lock(mutex_);
    const auto erased = std::erase_if(registrations_, [id](const Registration& r) { return r.id == id; });
    if (erased == 0) {
        return false;
    }
    // The registration is already erased, so no new call can begin for it. The wait gives up
    // mutex_, which Deliver needs to clear inFlight_ once the callback returns.
    returned_.wait(lock, [&] { return !CallbackRunningElsewhere(id, nullptr); });
    return true;
}

std::uint32_t Dispatcher::UnregisterCallback(DeviceCallbackFn callback) {
    std::unique_lock lock(mutex_);
    const auto erased =
        std::erase_if(registrations_, [callback](const Registration& r) { return r.callback == callback; });
    if (erased > 0) {
        returned_.wait(lock, [&] { return !CallbackRunningElsewhere(0, callback); });
    }
    return static_cast<std::uint32_t>(erased);
}

std::uint32_t Dispatcher::CountRegistrations(std::uint32_t tag) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::uint32_t>(
        std::ranges::count_if(registrations_, [tag](const Registration& r) { return r.tag == tag; }));
}

void Dispatcher::Post(Notice notice, Clock::time_point due) {
    std::lock_guard lock(mutex_);
    if (!running_) {
        return;
    }
    // The sequence number delivers notices with equal due times in posting order and keeps keys
    // unique; without it, emplace would discard the second of two such notices.
    queue_.emplace(QueueKey{due, nextSequence_++}, std::move(notice));
    // The new notice may be due before the one the thread is waiting for, so the thread has to
    // look at the queue again.
    wake_.notify_all();
}

void Dispatcher::DropDeviceNotices() {
    std::lock_guard lock(mutex_);
    std::erase_if(queue_, [](const auto& entry) { return entry.second.kind != Notice::Kind::Count; });
}

void Dispatcher::Run(std::uint64_t generation) {
    // The default 50 us slack would be added to every simulated round trip.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);

    std::unique_lock lock(mutex_);
    while (generation_ == generation) {
        if (queue_.empty()) {
            // No predicate is needed: after any wake-up, spurious or not, the loop tests the
            // generation and the queue again.
            wake_.wait(lock);
            continue;
        }
        const auto first = queue_.begin();
        const Clock::time_point due = first->first.first;
        const Clock::time_point now = Clock::now();
        if (now < due - kSpinMargin) {
            // To an absolute deadline (counted from when the request was accepted), less the margin.
            wake_.wait_until(lock, due - kSpinMargin);
            continue;
        }
        if (now < due) {
            // A timed wake-up comes tens of microseconds late; the last stretch is waited out
            // awake, so that a simulated round trip lasts what it was set to.
            lock.unlock();
            while (Clock::now() < due) {
                CpuRelax();
            }
            lock.lock();
            // The queue may have changed while the lock was released, so first can be stale and
            // the front is looked up anew.
            continue;
        }
        // Taken out of the queue before delivery, because callbacks run unlocked and may post or
        // drop notices meanwhile.
        const Notice notice = std::move(first->second);
        queue_.erase(first);
        Deliver(lock, notice, generation);
    }
}

// Entered and left with the lock held. The observer runs under that lock, so it must not call a
// Dispatcher method that takes mutex_.
void Dispatcher::Deliver(std::unique_lock<std::mutex>& lock, const Notice& notice, std::uint64_t generation) {
    const bool isData = notice.kind != Notice::Kind::Count;
    if (notice.kind == Notice::Kind::Answer && observer_) {
        observer_(std::span(notice.bytes).first(std::min(notice.bytes.size(), kReportBytes)));
    }
    const UnitKind unit = notice.kind == Notice::Kind::Consumer ? UnitKind::Consumer : UnitKind::Command;

    // Ids are collected first because a callback may add or remove registrations, which would
    // invalidate iterators. One added during this notice does not receive it.
    std::vector<std::uint32_t> targets;
    for (const Registration& r : registrations_) {
        if (r.unit == unit) {
            targets.push_back(r.id);
        }
    }

    DeviceReportRecord report{};
    report.consumerReport = isData ? notice.bytes.data() : nullptr;

    for (const std::uint32_t id : targets) {
        if (generation_ != generation) {
            return;
        }
        // A registration removed by an earlier callback of this notice gets nothing.
        const auto found = std::ranges::find(registrations_, id, &Registration::id);
        if (found == registrations_.end()) {
            continue;
        }
        const Registration target = *found;

        DeviceRequestRecord request{};
        request.tag = target.tag;
        // For data this is the number of bytes; for a count notice it is the number of keyboards,
        // and data stays null.
        request.count = isData ? static_cast<std::uint32_t>(notice.bytes.size()) : notice.count;
        request.data = isData ? notice.bytes.data() : nullptr;
        request.report = isData ? &report : nullptr;
        DeviceNotice deviceNotice{};
        deviceNotice.kind = isData ? DEVBRIDGE_NOTICE_DATA : DEVBRIDGE_NOTICE_COUNT;
        deviceNotice.request = &request;

        // Set before the lock is released, so that an Unregister on another thread sees the
        // callback it has to wait for.
        inFlight_ = {target.id, target.callback, std::this_thread::get_id()};
        lock.unlock();
        target.callback(&deviceNotice);
        lock.lock();
        // After a Halt and a Start, a newer thread may have put its own callback here; that record
        // must survive.
        if (inFlight_.thread == std::this_thread::get_id()) {
            inFlight_ = {};
        }
        returned_.notify_all();
    }
}

} // namespace quorvel::sim
