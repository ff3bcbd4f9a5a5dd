// One simulated keyboard behind the C entry points: its memory, its settings and its session
// (from Init to End). The entry points check their arguments and then call in here.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>

#include "dispatcher.h"
#include "faults.h"
#include "keyboard.h"
#include "state_lock.h"
#include "trace.h"

namespace quorvel::sim {

class Library {
public:
    using Clock = Dispatcher::Clock;

    // The one keyboard of this loaded library.
    static Library& Instance();

    Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    ~Library(); // an unload ends the session and keeps the state

    // Entry points.
    int32_t Debug(int32_t level);
    int32_t Init();
    int32_t End();
    bool Initialized() const { return initialized_; }
    int32_t DeviceCount();
    int32_t WriteCommand(std::span<const std::uint8_t, kReportBytes> report, Clock::time_point accepted);
    int32_t WriteLed(std::span<const std::uint8_t> status, DeviceCallbackFn callback, std::uint32_t tag,
                     std::uint32_t* requestId);
    int32_t ReadLed(std::span<std::uint8_t> out);
    int32_t Register(UnitKind unit, DeviceCallbackFn callback, std::uint32_t tag, std::uint32_t* requestId);
    int32_t Unregister(std::uint32_t id);
    int32_t UnregisterCallback(DeviceCallbackFn callback);
    // Optional entry points: one process at a time on a state file that several share.
    int32_t LockDevice(std::uint32_t timeoutMs);
    int32_t UnlockDevice();

    // Control API.
    int32_t SetAttached(int32_t count);
    int32_t RaiseConsumerEvent(std::uint16_t code);
    int32_t SetFaults(const char* faults);
    int32_t SetLatencyUs(std::uint32_t microseconds);
    int32_t SetAnswerLength(std::uint32_t length);
    int32_t ReadArea(int32_t area, std::uint32_t offset, std::uint8_t* out, std::uint32_t length);
    int32_t WriteArea(int32_t area, std::uint32_t offset, const std::uint8_t* data, std::uint32_t length);
    int32_t ResetFactory();
    std::uint32_t CommandReportCount();
    std::uint32_t LedWriteCount(std::uint8_t* lastStatus);
    std::uint32_t ReaderCount(std::uint32_t tag);
    int32_t WriteBracketOpen();

private:
    // How long a control call waits for another process to let go of a shared keyboard.
    static constexpr std::chrono::milliseconds kControlWait{10000};

    void ReadEnvironment();
    // Loads the state file, or makes it when there is none yet.
    void OpenStateFile();
    // The state file's content replaces the memory: what another process left there is this
    // keyboard's memory now. True when the file held something other than what this process last
    // loaded or saved. Under mutex_.
    bool ReloadState();
    void SaveState();
    // Saves only when the memory differs from what the state file was last known to hold.
    void SaveIfChanged();
    // The macro area size of DEVBRIDGE_SIM_MACRO_UNITS, which wins over a stored block.
    void ApplyMacroUnits();
    // Runs `action` under mutex_ on the memory of the keyboard as every process sees it: outside a
    // lock of this process, with the lock taken for the call, the state file loaded before and
    // saved after. 0 when another process holds the keyboard too long. An action that `writes`
    // outside a hold of this process changes the keyboard behind the program's back, which the
    // next LockDevice reports.
    template <typename Action>
    int32_t OnSharedState(bool writes, Action action);
    void Post(const Report& answer, Clock::time_point accepted);
    // Plugs in or unplugs under mutex_, announcing a change.
    void ChangeAttached(int32_t count);

    // Under lockMutex_: the lock file, whether this process holds the keyboard (LockDevice), and
    // whether someone else changed the keyboard since this process last held it.
    StateLock stateLock_;
    bool holding_ = false;
    bool changedElsewhere_ = false;
    std::mutex lockMutex_; // LockDevice, UnlockDevice, the shared control calls, Init and End; before mutex_
    std::mutex mutex_;     // guards everything below; never held while a callback runs
    std::atomic<bool> initialized_ = false;
    int32_t debugLevel_ = 0;
    SimKeyboard keyboard_;
    int32_t attached_ = 1;
    std::uint32_t latencyUs_ = 0;
    std::uint32_t answerLength_ = kReportBytes;
    std::uint8_t macroUnits_;
    bool macroUnitsSet_ = false;
    FaultQueue faults_;
    std::string statePath_;
    StateImage savedImage_{}; // what the state file holds as far as this process knows
    std::uint32_t commandReports_ = 0;
    std::uint32_t ledWrites_ = 0;
    std::array<std::uint8_t, 2> lastLed_{};
    TraceLog trace_;
    Dispatcher dispatcher_; // last: its thread is stopped before the rest goes
};

} // namespace quorvel::sim
