/*
 * Turns each callback from the link into a short text in one ordered list, which tests wait on and
 * compare. Callbacks can come from other threads than the test's, so the list and the hold flag
 * share one mutex and one condition variable. Count handlings can also be held or slowed down,
 * which makes an overlap between them visible.
 */
#pragma once

// An observer that records what the device link hands it, as the main window would receive it.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "device/device_observer.h"

namespace quorvel::test {

class RecordingObserver : public DeviceObserver {
public:
    void DeviceChangeThread(int count) override {
        const int inside = ++handlingsInside;
        int seen = maxHandlingsInside.load();
        // A failed exchange reloads seen, so the loop ends once the stored maximum is at least
        // inside. Two overlapping handlings leave 2.
        while (inside > seen && !maxHandlingsInside.compare_exchange_weak(seen, inside)) {
        }
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [this] { return !holdHandlings; });
        }
        // Slept without the mutex, so other events can be recorded meanwhile.
        std::this_thread::sleep_for(handlingTime);
        --handlingsInside;
        // Recorded last, so a held handling leaves no event yet.
        Record("change " + std::to_string(count));
    }
    void PostBankSwitched(int bank) override { Record("bank " + std::to_string(bank)); }
    void PostLightingReread() override { Record("reread"); }
    void PostAlternateIcon(bool alternate) override { Record(alternate ? "icon alternate" : "icon normal"); }

    std::vector<std::string> Events() {
        std::lock_guard lock(mutex);
        return events;
    }

    /// Waits until at least `n` events were recorded.
    bool WaitForEvents(std::size_t n, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        std::unique_lock lock(mutex);
        // Events from before the call count too, since n is the total.
        return changed.wait_for(lock, limit, [&] { return events.size() >= n; });
    }

    /// While held, count handlings wait inside DeviceChangeThread.
    void HoldHandlings(bool hold) {
        {
            std::lock_guard lock(mutex);
            holdHandlings = hold;
        }
        changed.notify_all();
    }

    std::chrono::milliseconds handlingTime{0};
    std::atomic<int> handlingsInside{0};
    std::atomic<int> maxHandlingsInside{0};

private:
    void Record(std::string event) {
        {
            std::lock_guard lock(mutex);
            events.push_back(std::move(event));
        }
        changed.notify_all();
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> events;
    bool holdHandlings = false;
};

} // namespace quorvel::test
