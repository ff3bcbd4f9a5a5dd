// Test support for the simulated keyboard: the library loaded by path, a recording callback, and
// reports built the way the program builds them.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "devbridge.h"
#include "devbridge_sim.h"

namespace quorvel::simtest {

using Report = std::array<std::uint8_t, 64>;
using namespace std::chrono_literals;

// The entry points and the control API of one loaded copy of the library.
struct SimApi {
    void* handle = nullptr;
    DevBridgeDebugFn Debug = nullptr;
    DevBridgeInitFn Init = nullptr;
    DevBridgeEndFn End = nullptr;
    DevBridgeGetDeviceCountFn RequestGetDeviceCount = nullptr;
    DevBridgeDeleteRequestFromUnitIdFn DeleteRequestFromUnitId = nullptr;
    DevBridgeDeleteRequestFromHandleFn DeleteRequestFromHandle = nullptr;
    DevBridgeWriteFn RequestWrite = nullptr;
    DevBridgeWriteFn RequestWriteOne = nullptr;
    DevBridgeWriteFn RequestStatusWrite = nullptr;
    DevBridgeStatusGetFn RequestStatusGet = nullptr;
    DevBridgeAsyncReadFn RequestAsyncRead = nullptr;
    DevBridgeWriteFn RequestStatusSetFeature = nullptr;
    DevBridgeLockDeviceFn LockDevice = nullptr;
    DevBridgeUnlockDeviceFn UnlockDevice = nullptr;
    DevBridgeSimSetAttachedFn SetAttached = nullptr;
    DevBridgeSimRaiseConsumerEventFn RaiseConsumerEvent = nullptr;
    DevBridgeSimSetFaultsFn SetFaults = nullptr;
    DevBridgeSimSetU32Fn SetLatencyUs = nullptr;
    DevBridgeSimSetU32Fn SetAnswerLength = nullptr;
    DevBridgeSimReadAreaFn ReadArea = nullptr;
    DevBridgeSimWriteAreaFn WriteArea = nullptr;
    DevBridgeSimResetFactoryFn ResetFactory = nullptr;
    DevBridgeSimCommandReportCountFn CommandReportCount = nullptr;
    DevBridgeSimLedWriteCountFn LedWriteCount = nullptr;
    DevBridgeSimReaderCountFn ReaderCount = nullptr;
    DevBridgeSimWriteBracketOpenFn WriteBracketOpen = nullptr;

    // Binds every name; false (with a test failure) when the library or a name is missing.
    bool Load(const std::string& path);
};

// The library built with the tests, loaded once per process.
SimApi& Sim();

// A copy of the library under another name: a second, independent keyboard library in the process,
// as after a restart of the program.
std::string CopyOfLibrary(const std::string& folder);

// A notice as a callback saw it.
struct Received {
    std::uint32_t kind = 0;
    std::uint32_t tag = 0;
    std::uint32_t count = 0;
    std::vector<std::uint8_t> data;
    std::vector<std::uint8_t> consumerReport; // the first two bytes the report record points to
    std::thread::id thread;
    DeviceCallbackFn callback = nullptr;
};

// Collects what the recording callbacks receive. A hook, when set, runs inside the callback first.
class Inbox {
public:
    static Inbox& Get();
    void Clear();
    void SetHook(std::function<void(const DeviceNotice&)> hook);
    void Push(Received received, const DeviceNotice& notice);
    // The first notice that matches (removed from the inbox), or nothing after the timeout.
    std::optional<Received> Wait(const std::function<bool(const Received&)>& match,
                                 std::chrono::milliseconds timeout = 2s);
    std::vector<Received> Snapshot();

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<Received> notices_;
    std::function<void(const DeviceNotice&)> hook_;
};

// Two distinct callbacks, so that registrations can be told apart by handle.
int32_t RecordingCallback(const DeviceNotice* notice);
int32_t OtherRecordingCallback(const DeviceNotice* notice);

// A request as the program builds it: report id 4, fields, payload, then the report checksum.
Report MakeReport(std::uint8_t command, std::uint8_t length = 0, std::uint16_t address = 0,
                  std::span<const std::uint8_t> payload = {});
// Recomputes bytes 1..2 after a test changed other bytes.
void SealReport(Report& report);
std::uint16_t ReportChecksum(std::span<const std::uint8_t> report);

std::uint32_t CallChecksum(const DeviceUnit& unit, DeviceCallbackFn callback, std::uint32_t tag,
                           std::span<const std::uint8_t> data = {});

// Sends a 64-byte report with a correct call checksum; returns RequestWriteOne's result.
int32_t WriteOne(const Report& report);
// Registers a reader; returns its requestId (0 when refused).
std::uint32_t Register(const DeviceUnit& unit, std::uint32_t tag, DeviceCallbackFn callback = RecordingCallback);

bool IsAnswer(const Received& received);

// Each test starts from a running library with a factory keyboard, no faults, no latency, and
// CTRL and CONS readers registered with RecordingCallback.
class SimTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // End, set the variables given (others unset), Init, register the readers again.
    void Restart(const std::vector<std::pair<std::string, std::string>>& environment = {});

    // Sends the report and waits for its answer, which must be a well-formed report.
    std::optional<Report> Transact(const Report& request);
    // Transact, expecting an answer; the status byte, or -1 without an answer.
    int Status(const Report& request);
    void Begin();
    void EndBracket();

    std::vector<std::uint8_t> Area(DevBridgeSimArea area, std::uint32_t offset, std::uint32_t length);
    void FillArea(DevBridgeSimArea area, std::uint8_t seed);

    std::uint32_t ctrlId_ = 0;
    std::uint32_t consId_ = 0;
};

} // namespace quorvel::simtest
