// The keyboard the library tests play, the callbacks they register and calls with their checksums.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "devbridge.h"
#include "fake_hid.h"
#include "standard_keyboard.h"

namespace quorvel::devbridge::test {

/// Makes the keyboard answer every command report with the report itself after `delay`.
void AnswerCommandsAfter(std::chrono::microseconds delay);

/// The library's threads alive now (named devbridge-*), by thread id.
std::map<pid_t, std::string> LibraryThreads();

struct SeenNotice {
    int callback = 0; // 'A' or 'B'
    std::uint32_t kind = 0;
    std::uint32_t tag = 0;
    std::uint32_t count = 0;
    std::vector<std::uint8_t> data;
    bool hasReport = false;
    std::uint16_t consumerCode = 0;
    std::thread::id thread;
};

/// What the callbacks heard, shared by the tests (callbacks carry no context).
class NoticeLog {
public:
    static NoticeLog& Instance();

    void Clear();
    std::vector<SeenNotice> All() const;
    /// Waits until `done` holds for the notices seen so far; false on time-out.
    bool WaitFor(const std::function<bool(const std::vector<SeenNotice>&)>& done,
                 std::chrono::milliseconds timeout = std::chrono::seconds(3));
    /// Runs inside CallbackA after the notice is recorded.
    void SetHook(std::function<void(const SeenNotice&)> hook);

    void Record(int callback, const DeviceNotice* notice);

private:
    mutable std::mutex lock;
    std::condition_variable changed;
    std::vector<SeenNotice> notices;
    std::function<void(const SeenNotice&)> hook;
};

extern "C" int32_t CallbackA(const DeviceNotice* notice);
extern "C" int32_t CallbackB(const DeviceNotice* notice);

std::size_t CountOf(const std::vector<SeenNotice>& notices, std::uint32_t kind, std::uint32_t tag);

// The entry points with a correct checksum.
int32_t Count(const DeviceUnit& unit);
int32_t AsyncRead(const DeviceUnit& unit, DeviceCallbackFn callback, std::uint32_t tag, std::uint32_t* requestId);
int32_t WriteOne(const DeviceUnit& unit, std::span<const std::uint8_t> data);
int32_t StatusWrite(const DeviceUnit& unit, DeviceCallbackFn callback, std::uint32_t tag,
                    std::span<const std::uint8_t> data, std::uint32_t* requestId);

/// A clean double and notice log, the library ended after each test.
class HidLibraryTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    FakeHid& fake = FakeHid::Instance();
    NoticeLog& log = NoticeLog::Instance();
};

} // namespace quorvel::devbridge::test
