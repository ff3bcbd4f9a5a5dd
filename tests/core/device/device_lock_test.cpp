// The keyboard's lock: re-entrant on one thread, one thread of the process at a time, the library's
// lock asked for once by the outermost holder, a bounded wait that gives up for the whole nested
// scope, and commands that send nothing without it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "device/device_lock.h"
#include "device/device_report.h"
#include "device/device_service_api.h"
#include "device_fixture.h"
#include "platform/environment.h"

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;

/// The library's side of the lock as another program sees it: held by someone else or free.
struct LibraryLock {
    // Static, so that Lock and Unlock can be handed over as plain functions; atomic, because the
    // tests reach them from more than one thread.
    static inline std::atomic<bool> heldElsewhere = false;
    // What Lock returns while nobody else holds the keyboard: 1 for taken, 2 for taken after
    // another program changed the keyboard, -1 for a library that cannot lock.
    static inline std::atomic<int32_t> answerWhenFree = 1;
    static inline std::atomic<int> locks = 0;
    static inline std::atomic<int> unlocks = 0;
    static inline std::atomic<std::uint32_t> lastTimeout = 0;

    static int32_t Lock(uint32_t timeoutMs) {
        ++locks;
        lastTimeout = timeoutMs;
        return heldElsewhere ? 0 : answerWhenFree.load();
    }
    static int32_t Unlock() {
        ++unlocks;
        return 1;
    }
    // The counters outlive a test because they are static, so SetUp must clear them before each
    // one.
    static void Reset() {
        heldElsewhere = false;
        answerWhenFree = 1;
        locks = 0;
        unlocks = 0;
        lastTimeout = 0;
    }
};

class KeyboardLockTest : public ::testing::Test {
protected:
    // The 200 ms wait keeps the tests that give up short. The notice runs on whichever thread
    // waits, so it appends under noticeLock.
    void SetUp() override {
        LibraryLock::Reset();
        api.lockDevice = LibraryLock::Lock;
        api.unlockDevice = LibraryLock::Unlock;
        lock.SetWait(200ms);
        lock.SetWaitNotice([this](bool waiting) {
            std::lock_guard guard(noticeLock);
            notices.push_back(waiting);
        });
    }

    std::vector<bool> Notices() {
        std::lock_guard guard(noticeLock);
        return notices;
    }

    // The api must stay declared before the lock, which is initialised from it.
    DeviceServiceApi api;
    KeyboardLock lock{api};
    std::mutex noticeLock;
    std::vector<bool> notices;
};

TEST_F(KeyboardLockTest, NestedHoldersOfOneThreadAskTheLibraryOnce) {
    {
        const DeviceLock outer(lock);
        ASSERT_TRUE(outer.Held());
        {
            const DeviceLock inner(lock);
            EXPECT_TRUE(inner.Held());
            EXPECT_TRUE(lock.HeldByThisThread());
        }
        EXPECT_TRUE(lock.HeldByThisThread()) << "the inner holder's end leaves the outer one holding";
        EXPECT_EQ(LibraryLock::unlocks, 0);
    }
    EXPECT_FALSE(lock.HeldByThisThread());
    EXPECT_EQ(LibraryLock::locks, 1);
    EXPECT_EQ(LibraryLock::unlocks, 1);
    EXPECT_TRUE(Notices().empty()) << "nobody had to wait";
}

// The count moves only when an outermost hold gets the answer 2. The answers 2, 1, 2 over three
// scopes give the counts 1, 1, 2, and the nested hold in the first scope adds nothing.
TEST_F(KeyboardLockTest, CountsTheHoldsThatFoundTheKeyboardChangedByAnotherProgram) {
    LibraryLock::answerWhenFree = 2;
    {
        const DeviceLock outer(lock);
        ASSERT_TRUE(outer.Held());
        EXPECT_EQ(lock.ChangesElsewhere(), 1u);
        const DeviceLock inner(lock);
        EXPECT_EQ(lock.ChangesElsewhere(), 1u) << "a nested holder does not ask the library";
    }
    LibraryLock::answerWhenFree = 1;
    {
        const DeviceLock again(lock);
        EXPECT_EQ(lock.ChangesElsewhere(), 1u);
    }
    LibraryLock::answerWhenFree = 2;
    {
        const DeviceLock later(lock);
        EXPECT_EQ(lock.ChangesElsewhere(), 2u);
    }
    EXPECT_EQ(LibraryLock::unlocks, 3) << "held each time";
}

// The long wait keeps the second thread from giving up before the holder lets go, so a slow
// machine does not change the outcome.
TEST_F(KeyboardLockTest, AnotherThreadWaitsUntilTheHolderLetsGo) {
    lock.SetWait(10s);
    // An optional lets the hold end in the middle of the test, by reset, on the thread that took
    // it.
    std::optional<DeviceLock> holder(std::in_place, lock);
    ASSERT_TRUE(holder->Held());
    std::promise<void> waiting;
    // This replaces the notice from SetUp. The promise can be set only once and a second set_value
    // throws, so it is fulfilled for the start of the wait and not for its end.
    lock.SetWaitNotice([&](bool starts) {
        std::lock_guard guard(noticeLock);
        notices.push_back(starts);
        if (starts) {
            waiting.set_value();
        }
    });
    std::atomic<bool> took = false;
    std::thread other([&] {
        const DeviceLock second(lock);
        took = second.Held();
        EXPECT_TRUE(lock.HeldByThisThread());
    });
    // Checking took means something only once the other thread has reported that it waits; before
    // that, false could just mean it had not started.
    ASSERT_EQ(waiting.get_future().wait_for(10s), std::future_status::ready) << "the other thread waits";
    EXPECT_FALSE(took);
    holder.reset();
    other.join();
    EXPECT_TRUE(took);
    EXPECT_EQ(Notices(), (std::vector<bool>{true, false}));
    // The two holds follow each other on different threads, so neither is nested and each asks the
    // library and lets go once.
    EXPECT_EQ(LibraryLock::locks, 2);
    EXPECT_EQ(LibraryLock::unlocks, 2);
}

// Giving up is remembered for the thread until its outermost scope ends. Without that, each nested
// command would wait the full time again while the keyboard stays taken.
TEST_F(KeyboardLockTest, AProgramKeepingTheKeyboardPastTheWaitIsGivenUpOnForTheWholeScope) {
    LibraryLock::heldElsewhere = true;
    {
        const DeviceLock outer(lock);
        EXPECT_FALSE(outer.Held());
        EXPECT_EQ(LibraryLock::locks, 2) << "asked at once, then with the wait";
        // The last ask carries what is left of the 200 ms, so it lies between 1 and 200 and not
        // necessarily at 200.
        EXPECT_GT(LibraryLock::lastTimeout, 0u);
        EXPECT_LE(LibraryLock::lastTimeout, 200u);
        const DeviceLock inner(lock);
        EXPECT_FALSE(inner.Held());
        EXPECT_EQ(LibraryLock::locks, 2) << "a nested attempt gives up at once";
        EXPECT_EQ(Notices(), (std::vector<bool>{true, false})) << "and does not wait again";

        // Meanwhile another thread of the process may try for itself.
        std::thread other([&] {
            // The library becomes free while the first thread's scope is still open. The new
            // thread gets the lock, which shows that the giving up belongs to a thread and not to
            // the lock as a whole.
            LibraryLock::heldElsewhere = false;
            const DeviceLock own(lock);
            EXPECT_TRUE(own.Held());
        });
        // Joined inside the scope, so that the other thread's hold happens while the outer attempt
        // still counts as given up.
        other.join();
    }
    EXPECT_EQ(LibraryLock::unlocks, 1) << "only what was taken is let go";
    const DeviceLock later(lock);
    EXPECT_TRUE(later.Held()) << "the next scope tries afresh";
}

// With the answer -1 the hold still succeeds, but only among the threads of this process. The
// library took nothing, so Unlock must not be called for it.
TEST_F(KeyboardLockTest, ALibraryThatCannotLockStillKeepsTheThreadsApart) {
    LibraryLock::answerWhenFree = -1;
    {
        const DeviceLock holder(lock);
        EXPECT_TRUE(holder.Held());
        std::thread other([&] {
            const DeviceLock second(lock);
            EXPECT_FALSE(second.Held()) << "kept out for the 200 ms wait";
        });
        other.join();
    }
    EXPECT_EQ(LibraryLock::unlocks, 0) << "nothing to let go in the library";

    DeviceServiceApi withoutLock; // a library without the two exports
    KeyboardLock plain(withoutLock);
    const DeviceLock holder(plain);
    EXPECT_TRUE(holder.Held());
}

// The whole text must be a number: "10s" fails on its trailing letter and "-5" on its sign.
// "99999999999" is too large for 32 bits, whose highest unsigned value is 4294967295. "0" is a
// valid wait and does not mean the default.
TEST(KeyboardLockWait, TakesAWholeNumberOfMillisecondsElseTheDefault) {
    const std::pair<const char*, std::chrono::milliseconds> cases[] = {
        {"", KeyboardLock::DEFAULT_WAIT},
        {"250", 250ms},
        {"0", 0ms},
        {"10s", KeyboardLock::DEFAULT_WAIT},
        {"-5", KeyboardLock::DEFAULT_WAIT},
        {"99999999999", KeyboardLock::DEFAULT_WAIT},
    };
    for (const auto& [text, wait] : cases) {
        Environment environment;
        environment.Set(LOCK_WAIT_VARIABLE, text);
        EXPECT_EQ(KeyboardLockWait(environment), wait) << '"' << text << '"';
    }
}

class DeviceLockTest : public DeviceTest {};

// A helper thread keeps the keyboard while this thread tries two commands, each of which gives up
// after at most 50 ms. The same read then succeeds once the helper has ended.
TEST_F(DeviceLockTest, ACommandWithoutTheKeyboardSendsNothingAndSaysWhy) {
    link->Lock().SetWait(50ms);
    std::promise<void> holding;
    std::promise<void> done;
    std::thread holder([&] {
        const DeviceLock keyboard(commands.get());
        holding.set_value();
        done.get_future().wait();
    });
    // Without this the commands could run before the helper has the lock, and would succeed.
    holding.get_future().wait();
    const std::uint32_t sent = sim->commandReportCount();
    std::array<std::uint8_t, DEVICE_INFO_BYTES> info{};
    EXPECT_EQ(commands->ReadDeviceInfo(info), RESULT_DEVICE_BUSY);
    EXPECT_EQ(commands->Begin(), RESULT_DEVICE_BUSY);
    EXPECT_EQ(sim->commandReportCount(), sent) << "nothing reached the keyboard";
    // Must come before the join, since the helper keeps the lock until this promise is set.
    done.set_value();
    holder.join();

    EXPECT_EQ(commands->ReadDeviceInfo(info), RESULT_DONE);
    // Reading the device info takes one report, so exactly one more has been sent.
    EXPECT_EQ(sim->commandReportCount(), sent + 1);
}

} // namespace
} // namespace quorvel::test
