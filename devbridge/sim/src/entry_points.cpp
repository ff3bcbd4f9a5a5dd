// The entry points of devbridge.h. Each checks its arguments and the call checksum before
// it touches the keyboard: a malformed call returns -1, a call the keyboard cannot take now
// (before Init, no keyboard, an injected rejection) returns 0.
#include <array>
#include <cstring>
#include <optional>
#include <span>

#include "devbridge.h"
#include "library.h"

using quorvel::sim::kReportBytes;
using quorvel::sim::Library;
using quorvel::sim::UnitKind;

namespace {

constexpr int32_t kMalformed = -1;
constexpr std::uint32_t kLedStatusBytes = 2;

// Compares the byte form of the unit, not its address, so a caller's own copy of a known unit is
// recognised too. A null or unknown unit gives no value.
std::optional<UnitKind> UnitOf(const DeviceUnit* unit) {
    if (unit == nullptr) {
        return std::nullopt;
    }
    std::uint8_t bytes[DEVBRIDGE_UNIT_BYTES];
    DevBridgeUnitBytes(unit, bytes);
    const auto matches = [&bytes](const DeviceUnit& known) {
        std::uint8_t knownBytes[DEVBRIDGE_UNIT_BYTES];
        DevBridgeUnitBytes(&known, knownBytes);
        return std::memcmp(bytes, knownBytes, sizeof bytes) == 0;
    };
    if (matches(UNIT_COMMAND)) {
        return UnitKind::Command;
    }
    if (matches(UNIT_CONSUMER)) {
        return UnitKind::Consumer;
    }
    if (matches(UNIT_LED)) {
        return UnitKind::Led;
    }
    return std::nullopt;
}

// The unit must be known and the checksum right; data is read only after its length was checked.
std::optional<UnitKind> CheckedUnit(const DeviceUnit* unit, DeviceCallbackFn callback, std::uint32_t tag,
                                    const std::uint8_t* data, std::uint32_t length, std::uint32_t checksum) {
    const auto kind = UnitOf(unit);
    // An unknown unit ends the test before the checksum is computed. Callers passing data must
    // have checked the pointer and length, since the checksum is taken over that many bytes.
    if (!kind || DevBridgeCallChecksum(unit, callback, tag, data, length) != checksum) {
        return std::nullopt;
    }
    return kind;
}

// The caller must have made sure that length is at most kReportBytes, or the copy would run past
// the array.
int32_t WriteCommandReport(const std::uint8_t* data, std::uint32_t length) {
    // Taken before the report is copied, so the time handed to WriteCommand is that of the call's
    // acceptance.
    const auto accepted = Library::Clock::now();
    std::array<std::uint8_t, kReportBytes> report{};
    std::memcpy(report.data(), data, length); // a shorter report is padded with zeros
    return Library::Instance().WriteCommand(report, accepted);
}

} // namespace

int32_t Debug(int32_t level) {
    return Library::Instance().Debug(level);
}

int32_t Init(int32_t reserved) {
    // A non-zero argument is answered with 0, not -1, and Library is not reached.
    if (reserved != 0) {
        return 0;
    }
    return Library::Instance().Init();
}

int32_t End(void) {
    return Library::Instance().End();
}

// The callback and tag only enter the checksum here; nothing is registered and no request id is
// written.
int32_t RequestGetDeviceCount(const DeviceUnit* unit, DeviceCallbackFn callback, uint32_t tag, uint32_t checksum,
                              uint32_t* /*requestId*/) {
    // The result is a count, so every failure reads as "no keyboard".
    if (!Library::Instance().Initialized() || !CheckedUnit(unit, callback, tag, nullptr, 0, checksum)) {
        return 0;
    }
    return Library::Instance().DeviceCount();
}

// There is no checksum in this call and no test of Initialized; the id goes directly to Library,
// whose result is returned.
int32_t DeleteRequestFromUnitId(uint32_t requestId) {
    return Library::Instance().Unregister(requestId);
}

int32_t DeleteRequestFromHandle(DeviceCallbackFn callback) {
    return Library::Instance().UnregisterCallback(callback);
}

// The Init test comes first, so before Init even a malformed call gets 0. The length is then
// checked ahead of CheckedUnit, which reads the data. Only the LED path passes requestId on; a
// command write leaves it untouched.
int32_t RequestWrite(const DeviceUnit* unit, DeviceCallbackFn callback, uint32_t tag, const uint8_t* data,
                     uint32_t length, uint32_t checksum, uint32_t* requestId) {
    if (!Library::Instance().Initialized()) {
        return 0;
    }
    if (data == nullptr || length == 0 || length > kReportBytes) {
        return kMalformed;
    }
    const auto kind = CheckedUnit(unit, callback, tag, data, length, checksum);
    // A failed check leaves kind empty, which equals no UnitKind, so it falls through to
    // kMalformed together with the consumer unit and LED data of the wrong length.
    if (kind == UnitKind::Command) {
        return WriteCommandReport(data, length);
    }
    if (kind == UnitKind::Led && length == kLedStatusBytes) {
        return Library::Instance().WriteLed(std::span(data, length), callback, tag, requestId);
    }
    return kMalformed;
}

// Takes full reports for the command unit only. A 2-byte command report, which RequestWrite would
// pad with zeros, is malformed here.
int32_t RequestWriteOne(const DeviceUnit* unit, DeviceCallbackFn callback, uint32_t tag, const uint8_t* data,
                        uint32_t length, uint32_t checksum, uint32_t* /*requestId*/) {
    if (!Library::Instance().Initialized()) {
        return 0;
    }
    if (data == nullptr || length != kReportBytes ||
        CheckedUnit(unit, callback, tag, data, length, checksum) != UnitKind::Command) {
        return kMalformed;
    }
    return WriteCommandReport(data, length);
}

// The LED half of RequestWrite as a call of its own: exactly two status bytes, and any unit other
// than the LED one is malformed.
int32_t RequestStatusWrite(const DeviceUnit* unit, DeviceCallbackFn callback, uint32_t tag, const uint8_t* data,
                           uint32_t length, uint32_t checksum, uint32_t* requestId) {
    if (!Library::Instance().Initialized()) {
        return 0;
    }
    if (data == nullptr || length != kLedStatusBytes ||
        CheckedUnit(unit, callback, tag, data, length, checksum) != UnitKind::Led) {
        return kMalformed;
    }
    return Library::Instance().WriteLed(std::span(data, length), callback, tag, requestId);
}

int32_t RequestStatusGet(const DeviceUnit* unit, DeviceCallbackFn callback, uint32_t tag, uint8_t* data,
                         uint32_t length, uint32_t checksum, uint32_t* /*requestId*/) {
    if (!Library::Instance().Initialized()) {
        return 0;
    }
    // The buffer is for the answer, so the checksum covers no data.
    if (data == nullptr || length < kLedStatusBytes ||
        CheckedUnit(unit, callback, tag, nullptr, 0, checksum) != UnitKind::Led) {
        return kMalformed;
    }
    return Library::Instance().ReadLed(std::span(data, length));
}

int32_t RequestAsyncRead(const DeviceUnit* unit, DeviceCallbackFn callback, uint32_t tag, uint32_t checksum,
                         uint32_t* requestId) {
    if (!Library::Instance().Initialized()) {
        return 0;
    }
    const auto kind = CheckedUnit(unit, callback, tag, nullptr, 0, checksum);
    // The LED collection has no input: nothing could ever be read there.
    if (callback == nullptr || !kind || *kind == UnitKind::Led) {
        return kMalformed;
    }
    return Library::Instance().Register(*kind, callback, tag, requestId);
}

// The arguments are still checked, so that a malformed call gets -1 and a correct one 0. Any known
// unit passes, and after Init no valid call returns anything else.
int32_t RequestStatusSetFeature(const DeviceUnit* unit, DeviceCallbackFn callback, uint32_t tag, const uint8_t* data,
                                uint32_t length, uint32_t checksum, uint32_t* /*requestId*/) {
    if (!Library::Instance().Initialized()) {
        return 0;
    }
    if (data == nullptr || length == 0 || length > kReportBytes ||
        !CheckedUnit(unit, callback, tag, data, length, checksum)) {
        return kMalformed;
    }
    return 0; // the keyboard has no feature report
}

// Unlike the request calls, locking and unlocking do not test Initialized here; Library alone
// decides the result.
int32_t DevBridgeLockDevice(uint32_t timeoutMs) {
    return Library::Instance().LockDevice(timeoutMs);
}

int32_t DevBridgeUnlockDevice(void) {
    return Library::Instance().UnlockDevice();
}
