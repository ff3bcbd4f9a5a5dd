#pragma once

// One user of the keyboard at a time: one thread of this process, and one process of all those that
// open the keyboard, for the whole of an operation (its reads, the writes that follow from them,
// their read-back and the per-user cache that mirrors them).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace quorvel {

class DeviceCommands;
class DeviceServiceApi;
class Environment;

/// The environment variable that shortens or lengthens the wait for a keyboard in use (milliseconds).
inline constexpr const char* LOCK_WAIT_VARIABLE = "QUORVEL_LOCK_WAIT_MS";

/**
 * The keyboard's lock, one per link.
 *
 * Between threads of the process it is a timed mutex; between processes it is the device library's
 * own lock (`DevBridgeLockDevice`), taken by the outermost holder of the process only. A library
 * without that export keeps the threads of this process apart and nothing more.
 *
 * Re-entrant on one thread: an operation that runs another holds it once. When the outermost
 * attempt of a thread gave up, the attempts nested in it give up at once instead of waiting again.
 *
 * The thread that edits the configuration may hold `workingLock` and `appliedLock` while it waits
 * for this lock; the device thread takes it without them, so neither waits for the other in a circle.
 */
class KeyboardLock {
public:
    static constexpr std::chrono::milliseconds DEFAULT_WAIT{10000};

    /// `api` must outlive the lock.
    explicit KeyboardLock(const DeviceServiceApi& api);
    KeyboardLock(const KeyboardLock&) = delete;
    KeyboardLock& operator=(const KeyboardLock&) = delete;

    /// How long an outermost attempt waits for another thread or program to let go.
    void SetWait(std::chrono::milliseconds wait);
    std::chrono::milliseconds Wait() const;

    /**
     * Called on the thread that has to wait: true before it waits, false once the wait is over
     * (whatever its outcome). Lets the window show its busy picture. Empty: nothing is called.
     */
    void SetWaitNotice(std::function<void(bool waiting)> notice);

    /// Takes the lock for the calling thread; false when another thread or program kept it past
    /// the wait. Every call, true or false, is matched by one Release().
    bool Acquire();
    void Release();

    /// Whether the calling thread holds it.
    bool HeldByThisThread() const;

    /**
     * How many times an outermost Acquire() learned from the library that another program may have
     * changed the keyboard since this process last let go of it. Read it while holding the lock:
     * what was known of the keyboard's memory before the count last grew may be stale.
     */
    std::uint64_t ChangesElsewhere() const { return changesElsewhere.load(); }

private:
    void Notice(bool waiting);

    const DeviceServiceApi& api;
    std::timed_mutex threads; // held by the outermost holder of the process

    mutable std::mutex stateLock; // guards everything below
    std::chrono::milliseconds wait = DEFAULT_WAIT;
    std::function<void(bool)> waitNotice;
    std::thread::id owner;
    int depth = 0;
    bool libraryHeld = false;
    std::atomic<std::uint64_t> changesElsewhere{0};
    std::map<std::thread::id, int> refused; // nesting depth of threads whose outermost attempt failed
};

/**
 * Holds the keyboard's lock for a scope:
 *
 *     DeviceLock keyboard(context.device);
 *     if (!keyboard) { ... another program is using the keyboard; nothing was sent ... }
 *
 * Without a keyboard library (`device` null) there is nothing to hold and the guard counts as held.
 */
class DeviceLock {
public:
    explicit DeviceLock(DeviceCommands* device);
    explicit DeviceLock(KeyboardLock& lock);
    ~DeviceLock();
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

    bool Held() const { return held; }
    explicit operator bool() const { return held; }

private:
    KeyboardLock* lock = nullptr;
    bool held = true;
};

/// The wait of LOCK_WAIT_VARIABLE when it holds a number of milliseconds, else DEFAULT_WAIT.
std::chrono::milliseconds KeyboardLockWait(const Environment& environment);

} // namespace quorvel
