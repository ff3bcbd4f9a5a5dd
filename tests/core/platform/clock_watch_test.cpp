// The clock watch: a setting of the clock is told once per setting and the watch stays armed; the
// system's clock source is a descriptor that is quiet while the clock is left alone.
#include "platform/clock_watch.h"

#include "fake_clock.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <memory>

namespace quorvel {
namespace {

using test::FakeClock;
using test::FakeClockSource;

bool Readable(int fd) {
    pollfd wait{fd, POLLIN, 0};
    return poll(&wait, 1, 0) == 1;
}

TEST(ClockSetWatch, EachSettingOfTheClockIsToldOnceAndTheWatchStaysArmed) {
    auto clock = std::make_shared<FakeClock>();
    {
        ClockSetWatch watch(std::make_unique<FakeClockSource>(clock));
        ASSERT_GE(watch.Fd(), 0);
        EXPECT_EQ(clock->arms, 1);
        EXPECT_FALSE(Readable(watch.Fd()));
        for (int setting = 1; setting <= 2; ++setting) {
            ASSERT_TRUE(clock->Set());
            ASSERT_TRUE(Readable(watch.Fd()));
            EXPECT_TRUE(watch.TakeNotice());
            EXPECT_FALSE(Readable(watch.Fd()));
            EXPECT_EQ(clock->arms, 1 + setting); // armed again for the next time
        }
        // A wake-up that is no setting of the clock is not told and needs no new arming.
        ASSERT_EQ(write(clock->writeEnd, "x", 1), 1);
        EXPECT_FALSE(watch.TakeNotice());
        EXPECT_EQ(clock->arms, 3);
    }
    EXPECT_EQ(clock->closes, 1);
}

TEST(ClockSetWatch, AClockThatCannotBeArmedIsNotWatched) {
    auto clock = std::make_shared<FakeClock>();
    clock->armFails = true;
    ClockSetWatch watch(std::make_unique<FakeClockSource>(clock));
    EXPECT_EQ(watch.Fd(), -1);
    EXPECT_EQ(clock->closes, 1);
    EXPECT_FALSE(watch.TakeNotice());
}

TEST(ClockSetWatch, TheSystemClockIsQuietWhileNobodySetsIt) {
    ClockSetWatch watch(SystemClockSource());
    ASSERT_GE(watch.Fd(), 0);
    pollfd wait{watch.Fd(), POLLIN, 0};
    EXPECT_EQ(poll(&wait, 1, 50), 0);
    EXPECT_FALSE(watch.TakeNotice());
}

} // namespace
} // namespace quorvel
