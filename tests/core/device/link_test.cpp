#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <thread>

#include "device_fixture.h"

namespace quorvel::test {
namespace {

using LinkTest = DeviceTest;

std::vector<std::string> Matching(const std::vector<std::string>& events, const std::string& prefix) {
    std::vector<std::string> out;
    std::copy_if(events.begin(), events.end(), std::back_inserter(out),
                 [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
    return out;
}

TEST_F(LinkTest, TwoBankSwitchesFlipTheBankBackWithTwoLedWrites) {
    std::uint8_t last[2] = {};
    const std::uint32_t before = sim->ledWriteCount(nullptr);
    ASSERT_EQ(link->LedStatus(), LED_STATUS_START);

    sim->raiseConsumerEvent(EVENT_BANK_SWITCH);
    ASSERT_TRUE(observer.WaitForEvents(1));
    EXPECT_EQ(link->Bank(), 1);
    EXPECT_EQ(sim->ledWriteCount(last), before + 1);
    EXPECT_EQ(last[0], 0x05);
    EXPECT_EQ(last[1], 0x03);

    sim->raiseConsumerEvent(EVENT_BANK_SWITCH);
    ASSERT_TRUE(observer.WaitForEvents(2));
    EXPECT_EQ(link->LedStatus(), LED_STATUS_START);
    EXPECT_EQ(sim->ledWriteCount(last), before + 2);
    EXPECT_EQ(last[0], 0x05);
    EXPECT_EQ(last[1], 0x02);
    EXPECT_EQ(observer.Events(), (std::vector<std::string>{"bank 1", "bank 0"}));
}

TEST_F(LinkTest, EventCodesOutsideTheTableChangeNothing) {
    const std::uint32_t ledWrites = sim->ledWriteCount(nullptr);
    for (std::uint16_t code : {0x1801, 0x1802, 0x1803, 0x1804, 0x0000, 0x02FE, 0xFFFF}) {
        sim->raiseConsumerEvent(code);
    }
    // The reread event comes after them on the same reader, so once it is seen they were handled.
    sim->raiseConsumerEvent(EVENT_LIGHTING_CHANGED);
    ASSERT_TRUE(observer.WaitForEvents(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(observer.Events(), std::vector<std::string>{"reread"});
    EXPECT_EQ(link->LedStatus(), LED_STATUS_START);
    EXPECT_EQ(sim->ledWriteCount(nullptr), ledWrites);
}

TEST_F(LinkTest, IconEventsSwitchTheTrayIcon) {
    sim->raiseConsumerEvent(EVENT_ICON_ALTERNATE);
    sim->raiseConsumerEvent(EVENT_ICON_NORMAL);
    ASSERT_TRUE(observer.WaitForEvents(2));
    EXPECT_EQ(observer.Events(), (std::vector<std::string>{"icon alternate", "icon normal"}));
}

TEST_F(LinkTest, EachCountChangeIsHandledOnceOneAtATime) {
    observer.handlingTime = std::chrono::milliseconds(30);
    observer.HoldHandlings(true);
    link->PostDeviceChange(1); // the count taken at start
    sim->setAttached(0);
    ASSERT_TRUE(WaitUntil([&] { return link->DeviceCount() == 0; }));
    sim->setAttached(1);
    ASSERT_TRUE(WaitUntil([&] { return link->DeviceCount() == 1; }));

    // While a handling waits, the library's notices and transactions still go through.
    sim->raiseConsumerEvent(EVENT_LIGHTING_CHANGED);
    ASSERT_TRUE(observer.WaitForEvents(1));
    std::array<std::uint8_t, DEVICE_INFO_BYTES> info{};
    EXPECT_EQ(commands->ReadDeviceInfo(info), RESULT_DONE);
    EXPECT_TRUE(Matching(observer.Events(), "change").empty());

    observer.HoldHandlings(false);
    ASSERT_TRUE(observer.WaitForEvents(4));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(Matching(observer.Events(), "change"), (std::vector<std::string>{"change 1", "change 0", "change 1"}));
    EXPECT_EQ(observer.maxHandlingsInside.load(), 1);
}

TEST_F(LinkTest, TwoThreadsNeverMixTheirAnswers) {
    // Each profile's matrix differs in every byte, so an answer given to the wrong thread shows.
    for (int profile = 0; profile < 2; ++profile) {
        std::vector<std::uint8_t> matrix(KEY_MATRIX_BYTES, static_cast<std::uint8_t>(0x40 + profile));
        ASSERT_EQ(sim->writeArea(SIM_AREA_KEYMAPS, KEY_MATRIX_BYTES * profile, matrix.data(), KEY_MATRIX_BYTES), 1);
    }
    sim->setLatencyUs(200);
    std::atomic<int> wrong{0};
    std::atomic<int> failed{0};
    // Both threads start each read at the same moment, where a flag alone cannot keep them apart.
    std::barrier together(2);
    auto reader = [&](int profile) {
        DeviceCommands own(*link);
        for (int i = 0; i < 15; ++i) {
            together.arrive_and_wait();
            std::array<std::uint8_t, KEY_MATRIX_BYTES> buffer{};
            if (own.ReadKeymap(buffer, profile) != RESULT_DONE) {
                ++failed;
            } else if (!std::all_of(buffer.begin(), buffer.end(), [&](auto b) { return b == 0x40 + profile; })) {
                ++wrong;
            }
        }
    };
    const std::uint32_t before = sim->commandReportCount();
    std::thread first(reader, 0);
    std::thread second(reader, 1);
    first.join();
    second.join();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(wrong.load(), 0);
    // A clean keyboard answers every request the first time: an answer taken by the wrong waiter
    // would show as a resend here even where the data happened to come out right.
    EXPECT_EQ(sim->commandReportCount() - before, 2u * 15u * 7u);
}

TEST_F(LinkTest, AnAnswerArrivingAfterItsTransactionEndedIsDropped) {
    // Answers take 1.5 s: the first try times out, the second is satisfied by the first answer at
    // 1.5 s, and the second answer arrives a second later with nobody waiting for it.
    sim->setLatencyUs(1'500'000);
    const DeviceReport request = BuildRequest(CMD_READ_DEVICE_INFO, DEVICE_INFO_BYTES, 0);
    auto answer = std::make_unique<DeviceReport>();
    std::size_t received = 0;
    const std::size_t mark = sim->TraceMark();
    ASSERT_EQ(link->TransactReport(request, *answer, received), RESULT_DONE);
    sim->setLatencyUs(0);
    answer->fill(0xA5);

    auto answersSince = [&] {
        const auto lines = sim->TraceSince(mark);
        return std::count_if(lines.begin(), lines.end(), [](const TraceLine& l) { return l.kind == 'R'; });
    };
    ASSERT_EQ(sim->WritesSince(mark).size(), 2u);
    ASSERT_TRUE(WaitUntil([&] { return answersSince() == 2; }));
    EXPECT_TRUE(std::all_of(answer->begin(), answer->end(), [](auto b) { return b == 0xA5; }))
        << "a late answer must not be written where a finished transaction kept its answer";

    // The next transaction waits for its own answer: one send, and its own command echoed.
    const std::size_t next = sim->TraceMark();
    EXPECT_EQ(commands->Begin(), RESULT_DONE);
    EXPECT_EQ(sim->WritesSince(next).size(), 1u);
    EXPECT_EQ(commands->End(), RESULT_DONE);
}

TEST_F(LinkTest, OneLinkReceivesNoticesAndAGoneLinkLeavesNoReaderBehind) {
    DeviceLink second(sim->api);
    EXPECT_EQ(second.RegisterReaders(), 0) << "only one link can receive the library's notices";

    link.reset();
    commands.reset();
    RecordingObserver secondObserver;
    second.SetObserver(&secondObserver);
    ASSERT_EQ(second.RegisterReaders(), 1);
    const std::uint32_t ledWrites = sim->ledWriteCount(nullptr);
    sim->raiseConsumerEvent(EVENT_BANK_SWITCH);
    ASSERT_TRUE(secondObserver.WaitForEvents(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(secondObserver.Events(), std::vector<std::string>{"bank 1"});
    EXPECT_EQ(sim->ledWriteCount(nullptr), ledWrites + 1);

    DeviceCommands secondCommands(second);
    std::array<std::uint8_t, DEVICE_INFO_BYTES> info{};
    EXPECT_EQ(secondCommands.ReadDeviceInfo(info), RESULT_DONE);
    EXPECT_TRUE(observer.Events().empty());
}

} // namespace
} // namespace quorvel::test
