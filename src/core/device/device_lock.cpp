/*
 * Keeps the keyboard to one user at a time by taking two locks in a fixed order: the timed mutex
 * between threads, then the device library's lock between programs. Acquire and Release share
 * owner, depth and refused under stateLock, which is let go before a wait, a notice or a library
 * call. A failed Acquire is counted as well, so its Release undoes the count instead of unlocking
 * anything. DeviceLock ties the pair to a scope.
 */
#include "device/device_lock.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <utility>

#include "device/device_commands.h"
#include "device/device_service_api.h"
#include "platform/environment.h"

namespace quorvel {

namespace {

// An hour: anything longer is a mistake, not a wish.
constexpr std::chrono::milliseconds LONGEST_WAIT{3600000};

} // namespace

KeyboardLock::KeyboardLock(const DeviceServiceApi& api_)
    : api(api_) {}

void KeyboardLock::SetWait(std::chrono::milliseconds wait_) {
    std::lock_guard guard(stateLock);
    wait = std::clamp(wait_, std::chrono::milliseconds::zero(), LONGEST_WAIT);
}

std::chrono::milliseconds KeyboardLock::Wait() const {
    std::lock_guard guard(stateLock);
    return wait;
}

void KeyboardLock::SetWaitNotice(std::function<void(bool waiting)> notice) {
    std::lock_guard guard(stateLock);
    waitNotice = std::move(notice);
}

void KeyboardLock::Notice(bool waiting) {
    std::function<void(bool)> notice;
    {
        std::lock_guard guard(stateLock);
        // Copied so that it runs without stateLock; a notice that calls Wait() would otherwise
        // lock the same mutex twice.
        notice = waitNotice;
    }
    if (notice) {
        notice(waiting);
    }
}

bool KeyboardLock::HeldByThisThread() const {
    std::lock_guard guard(stateLock);
    return depth > 0 && owner == std::this_thread::get_id();
}

bool KeyboardLock::Acquire() {
    const std::thread::id self = std::this_thread::get_id();
    std::chrono::milliseconds patience{};
    {
        std::lock_guard guard(stateLock);
        // A failed outermost attempt leaves the count at 1; a nested one makes it 2, and the two
        // Releases bring it to 0 and erase the entry.
        if (const auto gaveUp = refused.find(self); gaveUp != refused.end()) {
            ++gaveUp->second;
            return false;
        }
        // Must come before the mutex: a thread may not try to lock a std::timed_mutex it already
        // owns.
        if (depth > 0 && owner == self) {
            ++depth;
            return true;
        }
        patience = wait;
    }
    // One deadline covers both locks: of 10000 ms, 4000 spent on the mutex leave 6000 for the
    // library.
    const auto deadline = std::chrono::steady_clock::now() + patience;
    bool waiting = false;
    const auto startWaiting = [&] {
        if (!waiting) {
            waiting = true;
            Notice(true);
        }
    };
    const auto giveUp = [&] {
        if (waiting) {
            Notice(false);
        }
        std::lock_guard guard(stateLock);
        refused[self] = 1;
        return false;
    };

    if (!threads.try_lock()) {
        startWaiting();
        if (!threads.try_lock_until(deadline)) {
            return giveUp();
        }
    }
    // Another program: asked without waiting first, so that only a real wait is shown.
    int32_t taken = 1;
    if (api.lockDevice != nullptr) {
        taken = api.lockDevice(0);
        if (taken == 0) {
            startWaiting();
            // Rounded up so that a remaining 0.4 ms asks for 1 ms, not 0; a deadline already past
            // gives 0, not a negative number that the cast would turn huge.
            const auto left =
                std::max(std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()),
                         std::chrono::milliseconds::zero());
            taken = api.lockDevice(static_cast<std::uint32_t>(left.count()));
        }
    }
    // The mutex goes back here because Release only counts down for a refused thread.
    if (taken == 0) {
        threads.unlock();
        return giveUp();
    }
    if (waiting) {
        Notice(false);
    }
    std::lock_guard guard(stateLock);
    owner = self;
    depth = 1;
    // Below 0 the library cannot lock at all: the threads of this process are still kept apart.
    libraryHeld = api.lockDevice != nullptr && taken > 0;
    if (taken > 1) {
        ++changesElsewhere;
    }
    return true;
}

void KeyboardLock::Release() {
    const std::thread::id self = std::this_thread::get_id();
    bool letLibraryGo = false;
    {
        std::lock_guard guard(stateLock);
        if (const auto gaveUp = refused.find(self); gaveUp != refused.end()) {
            if (--gaveUp->second == 0) {
                refused.erase(gaveUp);
            }
            return;
        }
        if (depth == 0 || owner != self) {
            return;
        }
        if (--depth > 0) {
            return;
        }
        owner = std::thread::id();
        letLibraryGo = std::exchange(libraryHeld, false);
    }
    // Before the next thread of this process may ask the library for it.
    if (letLibraryGo && api.unlockDevice != nullptr) {
        api.unlockDevice();
    }
    threads.unlock();
}

DeviceLock::DeviceLock(DeviceCommands* device) {
    if (device != nullptr) {
        lock = &device->Lock();
        held = lock->Acquire();
    }
}

DeviceLock::DeviceLock(KeyboardLock& lock_)
    : lock(&lock_)
    , held(lock_.Acquire()) {}

DeviceLock::~DeviceLock() {
    if (lock != nullptr) {
        lock->Release();
    }
}

std::chrono::milliseconds KeyboardLockWait(const Environment& environment) {
    const std::string text = environment.Get(LOCK_WAIT_VARIABLE);
    unsigned long long value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The whole text must be a number: 250 gives 250 ms, while 250ms, -5 or 3600001 give the
    // default instead of being clamped.
    if (text.empty() || error != std::errc() || stop != end ||
        value > static_cast<unsigned long long>(LONGEST_WAIT.count())) {
        return KeyboardLock::DEFAULT_WAIT;
    }
    return std::chrono::milliseconds(value);
}

} // namespace quorvel
