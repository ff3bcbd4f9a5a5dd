// The entry points of devbridge.h. Each checks its arguments and the call's checksum before
// it reaches the running library; nothing a caller passes can crash it.
#include <memory>
#include <mutex>

#include "bridge.h"
#include "devbridge.h"
#include "diagnostics.h"

using quorvel::devbridge::Bridge;
using quorvel::devbridge::COMMAND_REPORT_BYTES;
using quorvel::devbridge::COMMAND_REPORT_ID;
using quorvel::devbridge::Log;
using quorvel::devbridge::OnLibraryThread;
using quorvel::devbridge::OutputKind;
using quorvel::devbridge::RESULT_DONE;
using quorvel::devbridge::RESULT_NO_KEYBOARD;
using quorvel::devbridge::RESULT_REFUSED;
using quorvel::devbridge::UnitKind;
using quorvel::devbridge::UnitKindOf;

namespace {

// hidraw passes no larger report (HID_MAX_BUFFER_SIZE).
constexpr std::uint32_t MAX_REPORT_BYTES = 16384;

// Init and End run one at a time; the lock is never taken on a thread of the library.
std::mutex lifeLock;
std::mutex currentLock;
// Calls hold a reference for their whole run, so End never pulls the library from under them.
// Defined after the locks so that an unload stops the library before they go.
std::shared_ptr<Bridge> current;

std::shared_ptr<Bridge> Current() {
    std::lock_guard guard(currentLock);
    return current;
}

void SetRequestId(std::uint32_t* requestId, std::uint32_t id) {
    if (requestId != nullptr) {
        *requestId = id;
    }
}

struct CheckedCall {
    std::shared_ptr<Bridge> bridge;
    UnitKind unit = UnitKind::Command;
    std::int32_t failure = RESULT_REFUSED;

    explicit operator bool() const { return bridge != nullptr && failure == RESULT_DONE; }
};

/// The common checks: started, a known unit, the checksum over unit, callback, tag and data.
CheckedCall Check(const DeviceUnit* unit, DeviceCallbackFn callback, std::uint32_t tag, const std::uint8_t* data,
                  std::uint32_t length, std::uint32_t checksum) {
    CheckedCall call;
    call.bridge = Current();
    if (!call.bridge) {
        call.failure = RESULT_NO_KEYBOARD;
        return call;
    }
    const auto kind = UnitKindOf(unit);
    if (!kind) {
        Log(1, "unknown unit");
        return call;
    }
    call.unit = *kind;
    if (DevBridgeCallChecksum(unit, callback, tag, data, length) != checksum) {
        Log(1, "checksum mismatch");
        return call;
    }
    call.failure = RESULT_DONE;
    return call;
}

/// A write's data and length, checked before the checksum is computed over them.
bool ValidData(const std::uint8_t* data, std::uint32_t length) {
    return data != nullptr && length > 0 && length <= MAX_REPORT_BYTES;
}

std::int32_t Write(OutputKind kind, const DeviceUnit* unit, DeviceCallbackFn callback, std::uint32_t tag,
                   const std::uint8_t* data, std::uint32_t length, std::uint32_t checksum, std::uint32_t* requestId,
                   bool oneCommandReport) {
    SetRequestId(requestId, 0);
    if (!ValidData(data, length)) {
        return Current() ? RESULT_REFUSED : RESULT_NO_KEYBOARD;
    }
    CheckedCall call = Check(unit, callback, tag, data, length, checksum);
    if (!call) {
        return call.failure;
    }
    if (oneCommandReport &&
        (length != COMMAND_REPORT_BYTES || (call.unit == UnitKind::Command && data[0] != COMMAND_REPORT_ID))) {
        Log(1, "a command report is 64 bytes with report id 4");
        return RESULT_REFUSED;
    }
    // A write with a callback registers it on the unit before the report leaves, so that it
    // hears a reply that comes at once; the registration lasts until it is deleted.
    const std::uint32_t id = callback == nullptr ? 0 : call.bridge->Register(call.unit, callback, tag);
    const std::int32_t result = call.bridge->Send(call.unit, kind, std::span(data, length));
    if (result <= 0 && id != 0) {
        call.bridge->Unregister(id);
        return result;
    }
    SetRequestId(requestId, id);
    return result;
}

} // namespace

extern "C" {

DEVBRIDGE_EXPORT int32_t Debug(int32_t level) {
    return quorvel::devbridge::SetDebugLevel(level);
}

DEVBRIDGE_EXPORT int32_t Init(int32_t reserved) {
    // From inside a callback the library would have to wait for its own thread.
    if (reserved != 0 || OnLibraryThread()) {
        return RESULT_REFUSED;
    }
    std::lock_guard life(lifeLock);
    if (Current()) {
        return RESULT_DONE;
    }
    auto bridge = std::make_shared<Bridge>();
    const std::int32_t result = bridge->Start();
    if (result != RESULT_DONE) {
        bridge->Stop();
        return result;
    }
    std::lock_guard guard(currentLock);
    current = std::move(bridge);
    return RESULT_DONE;
}

DEVBRIDGE_EXPORT int32_t End(void) {
    if (OnLibraryThread()) {
        Log(1, "End refused inside a callback");
        return RESULT_REFUSED;
    }
    std::lock_guard life(lifeLock);
    std::shared_ptr<Bridge> bridge;
    {
        std::lock_guard guard(currentLock);
        bridge.swap(current);
    }
    if (!bridge) {
        return RESULT_NO_KEYBOARD;
    }
    // Calls still running hold their own reference; they see a stopped library and fail.
    bridge->Stop();
    return RESULT_DONE;
}

DEVBRIDGE_EXPORT int32_t RequestGetDeviceCount(const DeviceUnit* unit, DeviceCallbackFn callback, uint32_t tag,
                                               uint32_t checksum, uint32_t* requestId) {
    SetRequestId(requestId, 0);
    // The result is a count: every failure reads as "no keyboard".
    CheckedCall call = Check(unit, callback, tag, nullptr, 0, checksum);
    if (!call) {
        return RESULT_NO_KEYBOARD;
    }
    return call.bridge->DeviceCount(call.unit);
}

DEVBRIDGE_EXPORT int32_t DeleteRequestFromUnitId(uint32_t requestId) {
    std::shared_ptr<Bridge> bridge = Current();
    if (!bridge || requestId == 0) {
        return 0;
    }
    return bridge->Unregister(requestId) ? RESULT_DONE : 0;
}

DEVBRIDGE_EXPORT int32_t DeleteRequestFromHandle(DeviceCallbackFn callback) {
    std::shared_ptr<Bridge> bridge = Current();
    if (!bridge || callback == nullptr) {
        return 0;
    }
    return bridge->UnregisterAll(callback);
}

DEVBRIDGE_EXPORT int32_t RequestWrite(const DeviceUnit* unit, DeviceCallbackFn callback, uint32_t tag,
                                      const uint8_t* data, uint32_t length, uint32_t checksum, uint32_t* requestId) {
    return Write(OutputKind::Report, unit, callback, tag, data, length, checksum, requestId, false);
}

DEVBRIDGE_EXPORT int32_t RequestWriteOne(const DeviceUnit* unit, DeviceCallbackFn callback, uint32_t tag,
                                         const uint8_t* data, uint32_t length, uint32_t checksum, uint32_t* requestId) {
    return Write(OutputKind::Report, unit, callback, tag, data, length, checksum, requestId, true);
}

DEVBRIDGE_EXPORT int32_t RequestStatusWrite(const DeviceUnit* unit, DeviceCallbackFn callback, uint32_t tag,
                                            const uint8_t* data, uint32_t length, uint32_t checksum,
                                            uint32_t* requestId) {
    return Write(OutputKind::Report, unit, callback, tag, data, length, checksum, requestId, false);
}

DEVBRIDGE_EXPORT int32_t RequestStatusGet(const DeviceUnit* unit, DeviceCallbackFn callback, uint32_t tag,
                                          uint8_t* data, uint32_t length, uint32_t checksum, uint32_t* requestId) {
    SetRequestId(requestId, 0);
    // The buffer is the call's output: the checksum covers unit, callback and tag only.
    CheckedCall call = Check(unit, callback, tag, nullptr, 0, checksum);
    if (!call) {
        return call.failure;
    }
    if (data == nullptr || length == 0) {
        return RESULT_REFUSED;
    }
    return call.bridge->LastInput(call.unit, std::span(data, length));
}

DEVBRIDGE_EXPORT int32_t RequestAsyncRead(const DeviceUnit* unit, DeviceCallbackFn callback, uint32_t tag,
                                          uint32_t checksum, uint32_t* requestId) {
    SetRequestId(requestId, 0);
    CheckedCall call = Check(unit, callback, tag, nullptr, 0, checksum);
    if (!call) {
        return call.failure;
    }
    if (callback == nullptr) {
        return RESULT_REFUSED;
    }
    SetRequestId(requestId, call.bridge->Register(call.unit, callback, tag));
    return RESULT_DONE;
}

DEVBRIDGE_EXPORT int32_t RequestStatusSetFeature(const DeviceUnit* unit, DeviceCallbackFn callback, uint32_t tag,
                                                 const uint8_t* data, uint32_t length, uint32_t checksum,
                                                 uint32_t* requestId) {
    return Write(OutputKind::Feature, unit, callback, tag, data, length, checksum, requestId, false);
}

DEVBRIDGE_EXPORT int32_t DevBridgeLockDevice(uint32_t timeoutMs) {
    std::shared_ptr<Bridge> bridge = Current();
    if (!bridge) {
        return RESULT_REFUSED;
    }
    return bridge->LockDevice(std::chrono::milliseconds(timeoutMs));
}

DEVBRIDGE_EXPORT int32_t DevBridgeUnlockDevice(void) {
    std::shared_ptr<Bridge> bridge = Current();
    return bridge ? bridge->UnlockDevice() : 0;
}

} // extern "C"
