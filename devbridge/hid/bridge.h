// The running library: the keyboard's nodes and their I/O threads, the hot-plug thread, the
// registrations and the thread that runs the callbacks. One exists between Init and End.
//
// The hot-plug thread sleeps in poll() until something happens: the device manager's
// announcement, a hidraw file coming or going in the device folder, a node lost by its worker, or
// End. Where no device manager feeds the announcements (containers, minimal systems) the device
// folder alone tells of arrivals and removals; where one runs, a change in the folder that it does
// not announce within MONITOR_GRACE is acted on all the same. Only when nothing would tell of an
// arrival is the keyboard looked for at intervals, and then only while none is present.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "host_system.h"
#include "keyboard_scan.h"
#include "node_change_watch.h"
#include "node_folder_watch.h"
#include "node_worker.h"
#include "notice_dispatcher.h"
#include "registry.h"

namespace quorvel::devbridge {

/// Call results.
inline constexpr std::int32_t RESULT_DONE = 1;
inline constexpr std::int32_t RESULT_NO_KEYBOARD = 0;
inline constexpr std::int32_t RESULT_REFUSED = -1;
/// LockDevice: another process holds the keyboard.
inline constexpr std::int32_t RESULT_BUSY = 0;
/// LockDevice: held, and the keyboard may have been changed by another program since this process
/// last let go of it.
inline constexpr std::int32_t RESULT_CHANGED_ELSEWHERE = 2;

class Bridge final : private NodeSink {
public:
    /// With nothing to watch, an absent keyboard is looked for this often.
    static constexpr std::chrono::milliseconds POLL_INTERVAL{1000};
    /// How long a change in the device folder waits for the device manager's announcement, which
    /// comes once the node's access rights are set.
    static constexpr std::chrono::milliseconds MONITOR_GRACE{2000};

    Bridge();
    ~Bridge() override;

    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    /// Finds the keyboard, opens its nodes and starts the threads. RESULT_DONE or a failure.
    std::int32_t Start();

    /// Stops every thread and closes every node; registrations are dropped.
    void Stop();

    std::int32_t DeviceCount(UnitKind unit) const;

    /**
     * Writes one report on the node that carries the unit. The report's first byte must address
     * the unit's collection on that node. RESULT_NO_KEYBOARD when the keyboard is gone.
     */
    std::int32_t Send(UnitKind unit, OutputKind kind, std::span<const std::uint8_t> bytes);

    std::uint32_t Register(UnitKind unit, DeviceCallbackFn callback, std::uint32_t tag);
    bool Unregister(std::uint32_t id);
    int UnregisterAll(DeviceCallbackFn callback);

    /**
     * Holds the keyboard for this process: an flock on the command unit's node, which every program
     * that opens the node can see, whichever user it runs as. Waits at most `wait` for another
     * process to let go. RESULT_DONE held (or no keyboard to hold), RESULT_CHANGED_ELSEWHERE held
     * and the node was opened or written by someone else since this process let go of it (or
     * that cannot be told), RESULT_BUSY still held by another process, RESULT_REFUSED the node
     * cannot be locked.
     */
    std::int32_t LockDevice(std::chrono::milliseconds wait);
    /// RESULT_DONE let go, RESULT_NO_KEYBOARD nothing was held.
    std::int32_t UnlockDevice();

    /// Copies the last report received on the unit; returns the bytes copied, 0 when none came.
    std::int32_t LastInput(UnitKind unit, std::span<std::uint8_t> out) const;

private:
    void OnInput(UnitKind unit, std::span<const std::uint8_t> report, std::size_t dataOffset) override;
    void OnNodeLost(const std::string& path) override;

    /// Enumerates again, closes nodes that went, opens nodes that came, and when `announce` is
    /// set tells the command unit's registrations about a changed keyboard count. A node that
    /// cannot be opened does not count.
    void Rescan(bool announce);
    std::shared_ptr<NodeWorker> WorkerFor(UnitKind unit) const;
    void WatchRun();
    void WakeWatch() const;

    Registry registry;
    NoticeDispatcher dispatcher{registry};

    std::mutex rescanLock; // one rescan at a time
    mutable std::mutex stateLock;
    KeyboardScan scan;
    std::map<std::string, std::shared_ptr<NodeWorker>> workers;

    // The descriptor holding the lock: a duplicate of the node's, so that it stays valid while the
    // node's thread closes its own, and is let go only by UnlockDevice or Stop.
    std::mutex deviceLockLock;
    int deviceLockFd = -1;
    NodeChangeWatch nodeChanges; // under deviceLockLock

    mutable std::mutex inputLock;
    std::array<std::vector<std::uint8_t>, UNIT_KIND_COUNT> lastInput;

    std::mutex watchLock;
    bool stopping = false;
    bool rescanRequested = false;
    bool started = false;
    std::unique_ptr<HotplugWatch> watch;
    std::unique_ptr<NodeFolderWatch> folderWatch;
    int wakeFd = -1;
    std::thread watchThread;
};

} // namespace quorvel::devbridge
