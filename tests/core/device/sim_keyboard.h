#pragma once

// The simulated keyboard as the device tests see it: the library bound once per test process (the
// library keeps one state for the whole process), its control functions and its trace.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "devbridge_sim.h"
#include "device/device_report.h"
#include "device/device_service_api.h"

namespace quorvel::test {

/// One line of the simulated keyboard's trace: kind 'W', 'R', 'L' or 'E' and its bytes.
struct TraceLine {
    char kind = 0;
    std::vector<std::uint8_t> bytes;
};

class SimKeyboard {
public:
    /// The process's simulated keyboard, bound on first use with a trace file of its own and the
    /// given environment (only the first call's environment counts).
    static SimKeyboard& Get(const std::vector<std::pair<std::string, std::string>>& environment = {});

    /// Back to a plain keyboard: factory memory, no faults, no latency, 64-byte answers.
    void Reset();

    DeviceServiceApi api;
    BindResult bindResult;

    DevBridgeSimSetAttachedFn setAttached = nullptr;
    DevBridgeSimRaiseConsumerEventFn raiseConsumerEvent = nullptr;
    DevBridgeSimSetFaultsFn setFaults = nullptr;
    DevBridgeSimSetU32Fn setLatencyUs = nullptr;
    DevBridgeSimSetU32Fn setAnswerLength = nullptr;
    DevBridgeSimReadAreaFn readArea = nullptr;
    DevBridgeSimWriteAreaFn writeArea = nullptr;
    DevBridgeSimResetFactoryFn resetFactory = nullptr;
    DevBridgeSimCommandReportCountFn commandReportCount = nullptr;
    DevBridgeSimLedWriteCountFn ledWriteCount = nullptr;
    DevBridgeSimWriteBracketOpenFn writeBracketOpen = nullptr;

    /// The trace's current end; lines written later are read with TraceSince.
    std::size_t TraceMark() const;
    std::vector<TraceLine> TraceSince(std::size_t mark) const;
    /// The reports written by the program since `mark`.
    std::vector<DeviceReport> WritesSince(std::size_t mark) const;

    /// Keyboards the library reports on the command unit.
    int Count();

private:
    SimKeyboard() = default;
    std::string traceFile;
};

/// Waits until `done` holds, checking every millisecond; false when `limit` passes first.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5));

} // namespace quorvel::test
