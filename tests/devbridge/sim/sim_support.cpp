/*
 * Loads the simulated keyboard library at run time, sends it reports and collects what its
 * callbacks deliver, so that tests can wait for answers. A report built by MakeReport goes out
 * through WriteOne; the answer reaches a recording callback on the reader registered for the
 * command unit, is copied into the inbox, and Transact takes it out and checks it. Status reduces
 * that to one byte. The loaded library, the inbox and the environment variables are shared by the
 * whole process, so the fixture resets them around each test and registers its readers anew after
 * each Init.
 */
#include "sim_support.h"

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>

namespace quorvel::simtest {
namespace {

// SetUp, Restart and TearDown unset exactly these. A variable a test sets that is not listed here
// would stay set for the tests after it.
constexpr const char* kVariables[] = {"DEVBRIDGE_SIM_STATE",      "DEVBRIDGE_SIM_TRACE",    "DEVBRIDGE_SIM_TRACE_PID",
                                      "DEVBRIDGE_SIM_LATENCY_US", "DEVBRIDGE_SIM_ATTACHED", "DEVBRIDGE_SIM_MACRO_UNITS",
                                      "DEVBRIDGE_SIM_FAULTS"};

// Fn is deduced from the SimApi member passed in, so the member's declared type decides how the
// symbol is called; nothing checks it against the library.
template <typename Fn>
bool Bind(void* handle, const char* name, Fn& fn) {
    fn = reinterpret_cast<Fn>(dlsym(handle, name));
    EXPECT_NE(fn, nullptr) << "missing entry point " << name;
    return fn != nullptr;
}

// Copies all it needs, so a Received stays valid after the callback returns. `self` is passed in
// because the notice doesn't say which callback it was delivered to.
int32_t Record(const DeviceNotice* notice, DeviceCallbackFn self) {
    Received received;
    received.kind = notice->kind;
    // The request is read for every kind of notice, count notices included, so it must not be
    // null.
    received.tag = notice->request->tag;
    received.count = notice->request->count;
    received.thread = std::this_thread::get_id();
    received.callback = self;
    if (notice->kind == DEVBRIDGE_NOTICE_DATA) {
        received.data.assign(notice->request->data, notice->request->data + notice->request->count);
        if (notice->request->report != nullptr && notice->request->report->consumerReport != nullptr) {
            received.consumerReport.assign(notice->request->report->consumerReport,
                                           notice->request->report->consumerReport + 2);
        }
    }
    // The hook gets the original notice, while the inbox keeps the copy.
    Inbox::Get().Push(std::move(received), *notice);
    return 1;
}

} // namespace

bool SimApi::Load(const std::string& path) {
    // RTLD_LOCAL keeps the names of two loaded copies apart, and RTLD_NOW makes an unresolved
    // symbol fail here rather than at a later call.
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(handle, nullptr) << dlerror();
    if (handle == nullptr) {
        return false;
    }
    // The chain stops at the first missing name, which Bind reports; the members after it stay
    // unbound.
    return Bind(handle, "Debug", Debug) && Bind(handle, "Init", Init) && Bind(handle, "End", End) &&
           Bind(handle, "RequestGetDeviceCount", RequestGetDeviceCount) &&
           Bind(handle, "DeleteRequestFromUnitId", DeleteRequestFromUnitId) &&
           Bind(handle, "DeleteRequestFromHandle", DeleteRequestFromHandle) &&
           Bind(handle, "RequestWrite", RequestWrite) && Bind(handle, "RequestWriteOne", RequestWriteOne) &&
           Bind(handle, "RequestStatusWrite", RequestStatusWrite) &&
           Bind(handle, "RequestStatusGet", RequestStatusGet) && Bind(handle, "RequestAsyncRead", RequestAsyncRead) &&
           Bind(handle, "RequestStatusSetFeature", RequestStatusSetFeature) &&
           Bind(handle, "DevBridgeLockDevice", LockDevice) && Bind(handle, "DevBridgeUnlockDevice", UnlockDevice) &&
           Bind(handle, "DevBridgeSim_SetAttached", SetAttached) &&
           Bind(handle, "DevBridgeSim_RaiseConsumerEvent", RaiseConsumerEvent) &&
           Bind(handle, "DevBridgeSim_SetFaults", SetFaults) &&
           Bind(handle, "DevBridgeSim_SetLatencyUs", SetLatencyUs) &&
           Bind(handle, "DevBridgeSim_SetAnswerLength", SetAnswerLength) &&
           Bind(handle, "DevBridgeSim_ReadArea", ReadArea) && Bind(handle, "DevBridgeSim_WriteArea", WriteArea) &&
           Bind(handle, "DevBridgeSim_ResetFactory", ResetFactory) &&
           Bind(handle, "DevBridgeSim_CommandReportCount", CommandReportCount) &&
           Bind(handle, "DevBridgeSim_LedWriteCount", LedWriteCount) &&
           Bind(handle, "DevBridgeSim_ReaderCount", ReaderCount) &&
           Bind(handle, "DevBridgeSim_WriteBracketOpen", WriteBracketOpen);
}

// The library is loaded once, at the first call, and is not unloaded here. A failed load is
// remembered and reported again at each call.
SimApi& Sim() {
    static SimApi api;
    static const bool loaded = api.Load(DEVBRIDGE_SIM_PATH);
    EXPECT_TRUE(loaded);
    return api;
}

// dlopen gives back the library already loaded when asked for the same file again, so a second
// instance with its own globals needs a file of its own.
std::string CopyOfLibrary(const std::string& folder) {
    const std::filesystem::path copy = std::filesystem::path(folder) / "libDevBridgeSimCopy.so";
    std::filesystem::copy_file(DEVBRIDGE_SIM_PATH, copy, std::filesystem::copy_options::overwrite_existing);
    return copy.string();
}

Inbox& Inbox::Get() {
    static Inbox inbox;
    return inbox;
}

void Inbox::Clear() {
    std::lock_guard lock(mutex_);
    notices_.clear();
}

// An empty function removes the hook. A Push that has already copied the old hook may still run it
// after this returns.
void Inbox::SetHook(std::function<void(const DeviceNotice&)> hook) {
    std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
}

void Inbox::Push(Received received, const DeviceNotice& notice) {
    std::function<void(const DeviceNotice&)> hook;
    {
        std::lock_guard lock(mutex_);
        // Copied under the lock but run outside it, so a hook may itself use the inbox or take its
        // time without blocking other threads.
        hook = hook_;
    }
    if (hook) {
        hook(notice);
    }
    std::lock_guard lock(mutex_);
    // Stored only after the hook has returned, so whoever receives this notice from Wait knows its
    // hook is done.
    notices_.push_back(std::move(received));
    // Waiters may look for different notices; waking just one could pick a thread this notice
    // doesn't match.
    arrived_.notify_all();
}

// Takes the oldest match out and leaves the rest in order: with a count notice ahead of an answer,
// Wait(IsAnswer) returns the answer and the count notice stays. A match already there returns at
// once; a timeout gives nullopt. `match` runs with the lock held, so it must not call the inbox.
std::optional<Received> Inbox::Wait(const std::function<bool(const Received&)>& match,
                                    std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    std::optional<Received> found;
    arrived_.wait_for(lock, timeout, [&] {
        for (auto it = notices_.begin(); it != notices_.end(); ++it) {
            if (match(*it)) {
                found = std::move(*it);
                // Invalidates the iterator, so the search has to end here.
                notices_.erase(it);
                return true;
            }
        }
        return false;
    });
    return found;
}

std::vector<Received> Inbox::Snapshot() {
    std::lock_guard lock(mutex_);
    return {notices_.begin(), notices_.end()};
}

int32_t RecordingCallback(const DeviceNotice* notice) {
    return Record(notice, RecordingCallback);
}

// Does the same as RecordingCallback but has another address, so a test can tell by
// Received::callback which one was called.
int32_t OtherRecordingCallback(const DeviceNotice* notice) {
    return Record(notice, OtherRecordingCallback);
}

// Adds up bytes 3..63, leaving out byte 0 and the checksum's own bytes 1 and 2. For command 0x08,
// length 3, address 0 and payload A1 A2 A3 the sum is 8 + 3 + 486 = 497 = 0x01F1, stored as F1 01.
std::uint16_t ReportChecksum(std::span<const std::uint8_t> report) {
    std::uint16_t sum = 0;
    for (std::size_t i = 3; i < report.size() && i < 64; ++i) {
        sum = static_cast<std::uint16_t>(sum + report[i]);
    }
    return sum;
}

// Has to follow the last change to the report, or the checksum no longer fits.
void SealReport(Report& report) {
    const std::uint16_t sum = ReportChecksum(report);
    report[1] = static_cast<std::uint8_t>(sum);
    report[2] = static_cast<std::uint8_t>(sum >> 8);
}

// `length` is sent as given and not taken from the payload, so a read can ask for 44 bytes with no
// payload. Address 378 = 0x017A becomes 7A 01. Byte 7 stays 0; answers carry their status there.
// Payload beyond 56 bytes is cut off silently, as 8 + 56 fills the 64.
Report MakeReport(std::uint8_t command, std::uint8_t length, std::uint16_t address,
                  std::span<const std::uint8_t> payload) {
    Report report{};
    report[0] = 4;
    report[3] = command;
    report[4] = length;
    report[5] = static_cast<std::uint8_t>(address);
    report[6] = static_cast<std::uint8_t>(address >> 8);
    for (std::size_t i = 0; i < payload.size() && i < 56; ++i) {
        report[8 + i] = payload[i];
    }
    SealReport(report);
    return report;
}

std::uint32_t CallChecksum(const DeviceUnit& unit, DeviceCallbackFn callback, std::uint32_t tag,
                           std::span<const std::uint8_t> data) {
    // An empty span goes in as null with size 0, whatever pointer it holds.
    return DevBridgeCallChecksum(&unit, callback, tag, data.empty() ? nullptr : data.data(),
                                 static_cast<std::uint32_t>(data.size()));
}

// The checksum must be made from the same unit, callback, tag and data as the call. With no
// callback here, the answer is picked up through the reader registered under DEVBRIDGE_TAG_CTRL.
int32_t WriteOne(const Report& report) {
    return Sim().RequestWriteOne(&UNIT_COMMAND, nullptr, 0, report.data(), 64,
                                 CallChecksum(UNIT_COMMAND, nullptr, 0, report), nullptr);
}

std::uint32_t Register(const DeviceUnit& unit, std::uint32_t tag, DeviceCallbackFn callback) {
    std::uint32_t id = 0;
    const int32_t result = Sim().RequestAsyncRead(&unit, callback, tag, CallChecksum(unit, callback, tag), &id);
    // 0 stands for a failed registration, which is what SetUp checks for.
    return result > 0 ? id : 0;
}

bool IsAnswer(const Received& received) {
    return received.kind == DEVBRIDGE_NOTICE_DATA && received.tag == DEVBRIDGE_TAG_CTRL;
}

void SimTest::SetUp() {
    ASSERT_NE(Sim().handle, nullptr);
    // Stops what an earlier test may have left running before the environment and the settings
    // change.
    Sim().End();
    for (const char* name : kVariables) {
        unsetenv(name);
    }
    Sim().SetFaults("");
    Sim().SetLatencyUs(0);
    Sim().SetAnswerLength(64);
    Sim().SetAttached(1);
    // Set only around Init, which reads it, so a later Init in the same test doesn't see it.
    setenv("DEVBRIDGE_SIM_MACRO_UNITS", "64", 1);
    ASSERT_EQ(Sim().Init(0), 1);
    unsetenv("DEVBRIDGE_SIM_MACRO_UNITS");
    Sim().ResetFactory();
    Inbox::Get().SetHook({});
    // Comes before the readers are registered, so the inbox holds nothing from an earlier test but
    // keeps what registering brings.
    Inbox::Get().Clear();
    ctrlId_ = Register(UNIT_COMMAND, DEVBRIDGE_TAG_CTRL);
    consId_ = Register(UNIT_CONSUMER, DEVBRIDGE_TAG_CONS);
    ASSERT_NE(ctrlId_, 0u);
    ASSERT_NE(consId_, 0u);
}

void SimTest::TearDown() {
    // Ends the library first, so that notices raised while it stops are cleared as well.
    Sim().End();
    Inbox::Get().SetHook({});
    Inbox::Get().Clear();
    for (const char* name : kVariables) {
        unsetenv(name);
    }
}

// Unlike SetUp, this neither resets the memory nor sets the macro units, and keeps the hook. The
// given variables stay set until the next Restart or TearDown. A failed Init leaves only this
// function, so the calling test runs on.
void SimTest::Restart(const std::vector<std::pair<std::string, std::string>>& environment) {
    Sim().End();
    for (const char* name : kVariables) {
        unsetenv(name);
    }
    for (const auto& [name, value] : environment) {
        setenv(name.c_str(), value.c_str(), 1);
    }
    ASSERT_EQ(Sim().Init(0), 1);
    Inbox::Get().Clear();
    ctrlId_ = Register(UNIT_COMMAND, DEVBRIDGE_TAG_CTRL);
    consId_ = Register(UNIT_CONSUMER, DEVBRIDGE_TAG_CONS);
}

// Takes the oldest answer in the inbox, so no answer to an earlier WriteOne may be left there. A
// refused report is a test failure, but a missing answer just gives nullopt, which lets tests
// check for silence.
std::optional<Report> SimTest::Transact(const Report& request) {
    if (WriteOne(request) <= 0) {
        ADD_FAILURE() << "RequestWriteOne refused the report";
        return std::nullopt;
    }
    const auto received = Inbox::Get().Wait(IsAnswer);
    if (!received) {
        return std::nullopt;
    }
    EXPECT_GE(received->data.size(), 64u);
    // EXPECT doesn't stop the function, so this keeps a short answer from being read past its end.
    if (received->data.size() < 64) {
        return std::nullopt;
    }
    Report answer{};
    std::copy_n(received->data.begin(), 64, answer.begin());
    // Every answer is a well-formed report of the keyboard.
    EXPECT_EQ(answer[0], 4);
    EXPECT_EQ(answer[1] | (answer[2] << 8), ReportChecksum(answer));
    return answer;
}

// -1 means no usable answer and can't be mistaken for a status, which is 0..255. A wrong command
// byte is reported, yet the status is still returned.
int SimTest::Status(const Report& request) {
    const auto answer = Transact(request);
    if (!answer) {
        return -1;
    }
    EXPECT_EQ((*answer)[3], request[3]) << "the answer echoes the command";
    return (*answer)[7];
}

// Matrix writes are sent after this. It is itself a request, so it counts towards
// CommandReportCount and uses up a fault if one is set.
void SimTest::Begin() {
    ASSERT_EQ(Status(MakeReport(0x01)), 0x00);
}

void SimTest::EndBracket() {
    ASSERT_EQ(Status(MakeReport(0x02)), 0x00);
}

// Reads through the control call and not by a report, so it leaves the report count and the
// waiting faults alone.
std::vector<std::uint8_t> SimTest::Area(DevBridgeSimArea area, std::uint32_t offset, std::uint32_t length) {
    std::vector<std::uint8_t> bytes(length);
    EXPECT_EQ(Sim().ReadArea(area, offset, bytes.data(), length), 1);
    return bytes;
}

void SimTest::FillArea(DevBridgeSimArea area, std::uint8_t seed) {
    // Indexed by the area's value, so the order must follow DevBridgeSimArea.
    static constexpr std::uint32_t kSizes[] = {44, 126, 1134, 378, 1536, 32640};
    std::vector<std::uint8_t> bytes(kSizes[area]);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // i * 7 alone repeats every 256 bytes; adding i >> 8 tells those blocks apart. With seed
        // 0, byte 0 is 0 and byte 256 is 1792 + 1, which is 1 after the cast, so data shifted by
        // 256 bytes shows up.
        bytes[i] = static_cast<std::uint8_t>(seed + i * 7 + (i >> 8));
    }
    ASSERT_EQ(Sim().WriteArea(area, 0, bytes.data(), static_cast<std::uint32_t>(bytes.size())), 1);
}

} // namespace quorvel::simtest
