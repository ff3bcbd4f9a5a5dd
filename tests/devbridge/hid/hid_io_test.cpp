// The threads of libDevBridge.so against the in-memory keyboard: answers and events delivered as
// they arrive, stale answers drained, arrival and removal turned into count notices, refusal when
// the keyboard is gone, callbacks that call back in, and End that leaves nothing running.
#include <algorithm>

#include "keyboard_fixture.h"

namespace quorvel::devbridge::test {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

Bytes ConsumerReport(std::uint16_t code) {
    return {CONSUMER_REPORT_ID, static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(code >> 8)};
}

auto DataFor(std::uint32_t tag, std::size_t n = 1) {
    return [tag, n](const std::vector<SeenNotice>& seen) { return CountOf(seen, DEVBRIDGE_NOTICE_DATA, tag) >= n; };
}

auto CountNotice(std::uint32_t count) {
    return [count](const std::vector<SeenNotice>& seen) {
        return std::any_of(seen.begin(), seen.end(), [count](const SeenNotice& notice) {
            return notice.kind == DEVBRIDGE_NOTICE_COUNT && notice.count == count;
        });
    };
}

void RegisterBoth() {
    ASSERT_EQ(AsyncRead(UNIT_CONSUMER, CallbackA, DEVBRIDGE_TAG_CONS, nullptr), 1);
    ASSERT_EQ(AsyncRead(UNIT_COMMAND, CallbackA, DEVBRIDGE_TAG_CTRL, nullptr), 1);
}

TEST_F(HidLibraryTest, AnswerComesThroughTheReaderOnALibraryThread) {
    fake.Plug(StandardKeyboard());
    AnswerCommandsAfter(300ms);
    ASSERT_GT(Init(0), 0);
    RegisterBoth();

    const Bytes request = CommandReport(0x05, 0x11);
    ASSERT_EQ(WriteOne(UNIT_COMMAND, request), 1);
    ASSERT_TRUE(log.WaitFor(DataFor(DEVBRIDGE_TAG_CTRL)));
    const std::vector<SeenNotice> seen = log.All();
    ASSERT_EQ(seen.size(), 1u) << "only the CTRL reader hears a command answer";
    EXPECT_EQ(seen[0].data, request) << "the whole 64-byte answer, report id first";
    EXPECT_EQ(seen[0].count, 64u);
    EXPECT_FALSE(seen[0].hasReport);
    EXPECT_NE(seen[0].thread, std::this_thread::get_id());

    // Reading went on in short slices while the answer was on its way, never one long wait.
    const std::vector<int> timeouts = fake.ReadTimeouts();
    ASSERT_FALSE(timeouts.empty());
    EXPECT_GE(*std::min_element(timeouts.begin(), timeouts.end()), 0);
    EXPECT_LE(*std::max_element(timeouts.begin(), timeouts.end()), 100);
    EXPECT_GT(timeouts.size(), 3u);
}

TEST_F(HidLibraryTest, ConsumerEventsReachTheConsReaderAndKeyReportsReachNoOne) {
    fake.Plug(StandardKeyboard());
    ASSERT_GT(Init(0), 0);
    RegisterBoth();

    fake.Raise(SHARED_NODE, Bytes{KEYS_REPORT_ID, 0x04, 0x00, 0x00});
    fake.Raise(SHARED_NODE, ConsumerReport(0x02FF));
    fake.Raise(SHARED_NODE, ConsumerReport(0x1811), 20ms);
    ASSERT_TRUE(log.WaitFor(DataFor(DEVBRIDGE_TAG_CONS, 2)));
    const std::vector<SeenNotice> seen = log.All();
    ASSERT_EQ(seen.size(), 2u) << "the key report went to no reader";
    EXPECT_EQ(seen[0].tag, DEVBRIDGE_TAG_CONS);
    EXPECT_TRUE(seen[0].hasReport);
    EXPECT_EQ(seen[0].consumerCode, 0x02FF);
    EXPECT_EQ(seen[0].data, (Bytes{0xFF, 0x02})) << "the event code alone, without the report id";
    EXPECT_EQ(seen[0].count, 2u);
    EXPECT_EQ(seen[1].consumerCode, 0x1811);
    EXPECT_NE(seen[0].thread, std::this_thread::get_id());

    // The last report of the unit can be fetched.
    std::uint8_t last[8] = {};
    const DeviceUnit& u = UNIT_CONSUMER;
    EXPECT_EQ(RequestStatusGet(&u, nullptr, 0, last, 8, DevBridgeCallChecksum(&u, nullptr, 0, nullptr, 0), nullptr), 3);
    EXPECT_EQ(Bytes(last, last + 3), ConsumerReport(0x1811));
}

TEST_F(HidLibraryTest, ShortConsumerReportStillGivesTwoReadableBytes) {
    fake.Plug(StandardKeyboard());
    ASSERT_GT(Init(0), 0);
    RegisterBoth();
    fake.Raise(SHARED_NODE, Bytes{CONSUMER_REPORT_ID});
    ASSERT_TRUE(log.WaitFor(DataFor(DEVBRIDGE_TAG_CONS)));
    EXPECT_EQ(log.All()[0].count, 0u);
    EXPECT_EQ(log.All()[0].consumerCode, 0) << "the code read past a report without data is 0";
}

TEST_F(HidLibraryTest, StaleAnswerIsDrainedBeforeARequest_OtherReportsAreKept) {
    fake.Plug(StandardKeyboard());
    ASSERT_GT(Init(0), 0);
    RegisterBoth();

    // The I/O thread is caught in a read slice while a late answer and an event come in.
    fake.CloseReadGate();
    ASSERT_TRUE(fake.WaitForReaderAtGate(3s));
    fake.Raise(SHARED_NODE, CommandReport(0x07, 0xEE));
    fake.Raise(SHARED_NODE, ConsumerReport(0x0401));
    AnswerCommandsAfter(0ms);

    const Bytes request = CommandReport(0x08, 0x22);
    int32_t written = 0;
    std::thread caller([&] { written = WriteOne(UNIT_COMMAND, request); });
    std::this_thread::sleep_for(20ms); // lets the request be queued behind the slice
    fake.OpenReadGate();
    caller.join();
    ASSERT_EQ(written, 1);

    ASSERT_TRUE(log.WaitFor(
        [](const auto& seen) { return DataFor(DEVBRIDGE_TAG_CTRL)(seen) && DataFor(DEVBRIDGE_TAG_CONS)(seen); }));
    std::this_thread::sleep_for(100ms); // room for a wrongly kept stale answer to show up
    const std::vector<SeenNotice> seen = log.All();
    ASSERT_EQ(CountOf(seen, DEVBRIDGE_NOTICE_DATA, DEVBRIDGE_TAG_CTRL), 1u);
    for (const SeenNotice& notice : seen) {
        if (notice.tag == DEVBRIDGE_TAG_CTRL) {
            EXPECT_EQ(notice.data, request) << "the CTRL reader heard the stale answer";
        } else {
            EXPECT_EQ(notice.consumerCode, 0x0401);
        }
    }
}

TEST_F(HidLibraryTest, EveryCallOnAHandleComesFromItsOneThread) {
    fake.Plug(StandardKeyboard());
    AnswerCommandsAfter(1ms);
    ASSERT_GT(Init(0), 0);
    RegisterBoth();

    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t) {
        callers.emplace_back([t] {
            for (int i = 0; i < 20; ++i) {
                EXPECT_EQ(WriteOne(UNIT_COMMAND, CommandReport(static_cast<std::uint8_t>(t), 0)), 1);
                EXPECT_EQ(
                    StatusWrite(UNIT_LED, nullptr, 0, Bytes{LED_REPORT_ID, static_cast<std::uint8_t>(i)}, nullptr), 1);
            }
        });
    }
    for (std::thread& caller : callers) {
        caller.join();
    }
    // Writes return once they are on the wire (answers of overlapping requests are drained).
    EXPECT_EQ(fake.Writes().size(), 160u);
    ASSERT_TRUE(log.WaitFor(DataFor(DEVBRIDGE_TAG_CTRL)));
    EXPECT_EQ(fake.MostThreadsOnOneHandle(), 1u);
    EXPECT_FALSE(fake.CallsOverlapped());
    EXPECT_EQ(fake.OpenHandles(), 1) << "the collections share one node and one handle";
}

struct HotplugCase {
    const char* name;
    bool watch;          // the system announces nodes
    bool announcePlug;   // this plug is announced
    bool announceUnplug; // this unplug is announced
};

void PrintTo(const HotplugCase& c, std::ostream* os) {
    *os << c.name;
}

class HidHotplugTest : public HidLibraryTest, public ::testing::WithParamInterface<HotplugCase> {};

TEST_P(HidHotplugTest, ArrivalAndRemovalBecomeCountNotices) {
    const HotplugCase& c = GetParam();
    fake.SetWatchAvailable(c.watch);
    AnswerCommandsAfter(0ms);
    ASSERT_GT(Init(0), 0);
    RegisterBoth();
    ASSERT_EQ(AsyncRead(UNIT_LED, CallbackB, DEVBRIDGE_TAG_LED, nullptr), 1);

    EXPECT_EQ(Count(UNIT_COMMAND), 0);
    EXPECT_EQ(WriteOne(UNIT_COMMAND, CommandReport(0x01)), 0) << "refused: no keyboard";

    fake.Plug(StandardKeyboard(), c.announcePlug);
    ASSERT_TRUE(log.WaitFor(CountNotice(1)));
    EXPECT_EQ(Count(UNIT_COMMAND), 1);
    ASSERT_EQ(WriteOne(UNIT_COMMAND, CommandReport(0x01)), 1) << "the nodes are open when the notice comes";
    ASSERT_TRUE(log.WaitFor(DataFor(DEVBRIDGE_TAG_CTRL)));

    fake.Unplug(c.announceUnplug);
    ASSERT_TRUE(log.WaitFor(CountNotice(0)));
    EXPECT_EQ(Count(UNIT_COMMAND), 0);
    const std::size_t writesBefore = fake.Writes().size();
    EXPECT_LE(WriteOne(UNIT_COMMAND, CommandReport(0x02)), 0);
    EXPECT_LE(StatusWrite(UNIT_LED, nullptr, 0, Bytes{LED_REPORT_ID, 2}, nullptr), 0);
    EXPECT_EQ(fake.Writes().size(), writesBefore);
    EXPECT_EQ(fake.OpenHandles(), 0);

    const std::vector<SeenNotice> seen = log.All();
    std::vector<std::uint32_t> counts;
    for (const SeenNotice& notice : seen) {
        if (notice.kind == DEVBRIDGE_NOTICE_COUNT) {
            EXPECT_EQ(notice.tag, DEVBRIDGE_TAG_CTRL) << "count notices go to the command unit's readers only";
            counts.push_back(notice.count);
        }
    }
    EXPECT_EQ(counts, (std::vector<std::uint32_t>{1, 0}));
}

INSTANTIATE_TEST_SUITE_P(Sources, HidHotplugTest,
                         ::testing::Values(HotplugCase{"announced", true, true, true},
                                           // The node's reader sees the unplug before any announcement.
                                           HotplugCase{"unplug seen by the reader", true, true, false},
                                           HotplugCase{"no watch, polling", false, false, false}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace_if(
                                 name.begin(), name.end(), [](char ch) { return !std::isalnum(ch); }, '_');
                             return name;
                         });

TEST_F(HidLibraryTest, NodeThatCannotBeOpenedIsRefusedAndRetried) {
    fake.SetOpenFails(true);
    fake.Plug(StandardKeyboard());
    ASSERT_GT(Init(0), 0);
    EXPECT_EQ(Count(UNIT_COMMAND), 1) << "the keyboard is there, only not ours to open";
    EXPECT_LT(WriteOne(UNIT_COMMAND, CommandReport(0x01)), 0);
    fake.SetOpenFails(false);
    EXPECT_EQ(WriteOne(UNIT_COMMAND, CommandReport(0x01)), 1) << "opened on the next request";
}

TEST_F(HidLibraryTest, CallbackMayCallBackIn_ButNotEnd) {
    fake.Plug(StandardKeyboard());
    AnswerCommandsAfter(0ms);
    ASSERT_GT(Init(0), 0);
    std::uint32_t consId = 0;
    ASSERT_EQ(AsyncRead(UNIT_CONSUMER, CallbackA, DEVBRIDGE_TAG_CONS, &consId), 1);
    ASSERT_EQ(AsyncRead(UNIT_COMMAND, CallbackB, DEVBRIDGE_TAG_CTRL, nullptr), 1);

    // What the program does on the bank key: write the LED status, replacing its registration,
    // and here also a command, a count and a refused End.
    std::atomic<int32_t> ledResult{0}, writeResult{0}, countResult{-9}, endResult{9}, deleteResult{0};
    log.SetHook([&](const SeenNotice& notice) {
        if (notice.tag != DEVBRIDGE_TAG_CONS) {
            return;
        }
        std::uint32_t ledId = 0;
        ledResult = StatusWrite(UNIT_LED, CallbackA, DEVBRIDGE_TAG_LED, Bytes{LED_REPORT_ID, 0x03}, &ledId);
        deleteResult = DeleteRequestFromUnitId(ledId);
        writeResult = WriteOne(UNIT_COMMAND, CommandReport(0x03));
        countResult = Count(UNIT_COMMAND);
        endResult = End();
        DeleteRequestFromUnitId(consId);
    });
    fake.Raise(SHARED_NODE, ConsumerReport(0x02FF));
    ASSERT_TRUE(log.WaitFor(DataFor(DEVBRIDGE_TAG_CTRL)));
    EXPECT_EQ(ledResult, 1);
    EXPECT_EQ(deleteResult, 1);
    EXPECT_EQ(writeResult, 1);
    EXPECT_EQ(countResult, 1);
    EXPECT_LE(endResult, 0) << "End inside a callback would wait for itself";

    // The CONS registration deleted itself: a second event reaches no one.
    fake.Raise(SHARED_NODE, ConsumerReport(0x02FF));
    fake.Raise(SHARED_NODE, CommandReport(0x09), 10ms);
    ASSERT_TRUE(log.WaitFor(DataFor(DEVBRIDGE_TAG_CTRL, 2)));
    EXPECT_EQ(CountOf(log.All(), DEVBRIDGE_NOTICE_DATA, DEVBRIDGE_TAG_CONS), 1u);
    EXPECT_GT(End(), 0);
}

TEST_F(HidLibraryTest, DeletedRegistrationsHearNothingMore) {
    fake.Plug(StandardKeyboard());
    ASSERT_GT(Init(0), 0);
    std::uint32_t idA1 = 0, idA2 = 0, idB = 0;
    ASSERT_EQ(AsyncRead(UNIT_CONSUMER, CallbackA, DEVBRIDGE_TAG_CONS, &idA1), 1);
    ASSERT_EQ(AsyncRead(UNIT_CONSUMER, CallbackA, 0x41414141, &idA2), 1);
    ASSERT_EQ(AsyncRead(UNIT_CONSUMER, CallbackB, DEVBRIDGE_TAG_CONS, &idB), 1);

    fake.Raise(SHARED_NODE, ConsumerReport(0x1801));
    ASSERT_TRUE(log.WaitFor([](const auto& seen) { return seen.size() == 3; }));
    EXPECT_EQ(DeleteRequestFromHandle(CallbackA), 2);
    fake.Raise(SHARED_NODE, ConsumerReport(0x1802));
    ASSERT_TRUE(log.WaitFor([](const auto& seen) { return seen.size() == 4; }));
    EXPECT_EQ(log.All()[3].callback, 'B');
    EXPECT_EQ(DeleteRequestFromUnitId(idB), 1);
    fake.Raise(SHARED_NODE, ConsumerReport(0x1803));
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(log.All().size(), 4u);
}

TEST_F(HidLibraryTest, EndStopsEveryThreadAndClosesEveryNode) {
    fake.Plug(StandardKeyboard());
    AnswerCommandsAfter(0ms);
    ASSERT_GT(Init(0), 0);
    RegisterBoth();
    ASSERT_EQ(WriteOne(UNIT_COMMAND, CommandReport(0x01)), 1);
    ASSERT_TRUE(log.WaitFor(DataFor(DEVBRIDGE_TAG_CTRL)));
    EXPECT_EQ(fake.OpenHandles(), 1);

    ASSERT_GT(End(), 0);
    EXPECT_EQ(fake.OpenHandles(), 0);
    EXPECT_EQ(fake.ExitCalls(), 1);
    const std::uint64_t calls = fake.HandleCalls();
    const std::uint64_t announcementsSeen = fake.Announcements();
    fake.Raise(SHARED_NODE, ConsumerReport(0x02FF));
    fake.Plug(StandardKeyboard("-late"));
    std::this_thread::sleep_for(250ms);
    EXPECT_EQ(fake.HandleCalls(), calls) << "a reader still runs after End";
    EXPECT_EQ(fake.Opens(), 1) << "a hot-plug thread still runs after End";
    EXPECT_EQ(log.All().size(), 1u);
    EXPECT_GT(fake.Announcements(), announcementsSeen);

    // The library starts again from scratch.
    ASSERT_GT(Init(0), 0);
    EXPECT_EQ(Count(UNIT_COMMAND), 2);
    EXPECT_EQ(DeleteRequestFromHandle(CallbackA), 0) << "registrations do not outlive End";
}

TEST_F(HidLibraryTest, EndWhileRequestsAreUnderwayReturnsEveryCaller) {
    fake.Plug(StandardKeyboard());
    ASSERT_GT(Init(0), 0);
    // The reader sits in a slice that never ends until the gate opens.
    fake.CloseReadGate();
    ASSERT_TRUE(fake.WaitForReaderAtGate(3s));
    std::vector<std::thread> callers;
    std::atomic<int> returned{0};
    for (int i = 0; i < 3; ++i) {
        callers.emplace_back([&] {
            WriteOne(UNIT_COMMAND, CommandReport(0x01));
            ++returned;
        });
    }
    std::thread ender([] { EXPECT_GT(End(), 0); });
    std::this_thread::sleep_for(50ms);
    fake.OpenReadGate();
    ender.join();
    for (std::thread& caller : callers) {
        caller.join();
    }
    EXPECT_EQ(returned, 3);
    EXPECT_EQ(fake.OpenHandles(), 0);
}

} // namespace
} // namespace quorvel::devbridge::test
