// The threads of libDevBridge.so on fake nodes: answers and events delivered as they arrive,
// reports told apart by report id, arrival and removal turned into count notices (also where no
// device manager announces them), a node this user may not open left uncounted, a node that
// vanishes in the middle of a request, callbacks that call back in, and End that leaves nothing
// running.
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <future>

#include "device/device_link.h"
#include "keyboard_fixture.h"
#include "linked_library.h"
#include "temp_folder.h"

namespace quorvel::devbridge::test {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// The code goes out low byte first: ConsumerReport(0x02FF) gives the report id, then 0xFF, then
// 0x02. A reader that swapped the bytes would see 0xFF02 and fail the checks on consumerCode.
Bytes ConsumerReport(std::uint16_t code) {
    return {CONSUMER_REPORT_ID, static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(code >> 8)};
}

// Builds a condition for log.WaitFor. It asks for at least n data notices with the tag, so extra
// ones do not hold up the wait; tests that need an exact number check the size of the log
// afterwards. Tag and n are captured by value because the lambda outlives this call.
auto DataFor(std::uint32_t tag, std::size_t n = 1) {
    return [tag, n](const std::vector<SeenNotice>& seen) { return CountOf(seen, DEVBRIDGE_NOTICE_DATA, tag) >= n; };
}

// Holds as soon as a count notice with this number stands anywhere in the log, not only as the
// latest entry. A test that cares about order or repeats has to look at the whole log, as the
// hotplug test does.
auto CountNotice(std::uint32_t count) {
    return [count](const std::vector<SeenNotice>& seen) {
        return std::any_of(seen.begin(), seen.end(), [count](const SeenNotice& notice) {
            return notice.kind == DEVBRIDGE_NOTICE_COUNT && notice.count == count;
        });
    };
}

// Both units share CallbackA, so only the tag tells their notices apart. A failed ASSERT here
// leaves this helper but not the test that called it; it needs a void function to return from.
void RegisterBoth() {
    ASSERT_EQ(AsyncRead(UNIT_CONSUMER, CallbackA, DEVBRIDGE_TAG_CONS, nullptr), 1);
    ASSERT_EQ(AsyncRead(UNIT_COMMAND, CallbackA, DEVBRIDGE_TAG_CTRL, nullptr), 1);
}

TEST_F(HidLibraryTest, AnswerComesThroughTheReaderOnALibraryThread) {
    fake.Plug(StandardKeyboard());
    AnswerCommandsAfter(5ms);
    ASSERT_GT(Init(0), 0);
    RegisterBoth();

    const Bytes request = CommandReport(0x05, 0x11);
    ASSERT_EQ(WriteOne(UNIT_COMMAND, request), 1);
    ASSERT_TRUE(log.WaitFor(DataFor(DEVBRIDGE_TAG_CTRL)));
    const std::vector<SeenNotice> seen = log.All();
    // Has to be an ASSERT, since the lines below index seen[0]. The CONS reader uses the same
    // callback, so an answer handed to both readers would show up here as a second entry.
    ASSERT_EQ(seen.size(), 1u) << "only the CTRL reader hears a command answer";
    EXPECT_EQ(seen[0].data, request) << "the whole 64-byte answer, report id first";
    EXPECT_EQ(seen[0].count, 64u);
    EXPECT_FALSE(seen[0].hasReport);
    EXPECT_NE(seen[0].thread, std::this_thread::get_id());
    // Together with the line above this settles the thread by elimination: it is neither the
    // caller's nor one the fake keyboard runs on.
    EXPECT_FALSE(fake.KeyboardThreads().contains(seen[0].thread));
    ASSERT_TRUE(fake.WaitForWrites(1));
    EXPECT_EQ(fake.Writes()[0].bytes, request) << "the request reached the keyboard whole";
}

TEST_F(HidLibraryTest, ConsumerEventsReachTheConsReaderAndKeyReportsReachNoOne) {
    fake.Plug(StandardKeyboard());
    ASSERT_GT(Init(0), 0);
    RegisterBoth();

    // The key report is raised ahead of the two consumer events. By the time the second of those
    // has been logged it has had its turn, so the size check below can catch a wrong delivery
    // without a sleep.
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
    // The result is 3 because the fetched report keeps its id in front of the two code bytes,
    // while the notice above carried only 2 bytes. The checksum is made with no data and length 0:
    // the buffer being filled is not part of it.
    EXPECT_EQ(RequestStatusGet(&u, nullptr, 0, last, 8, DevBridgeCallChecksum(&u, nullptr, 0, nullptr, 0), nullptr), 3);
    EXPECT_EQ(Bytes(last, last + 3), ConsumerReport(0x1811));
}

TEST_F(HidLibraryTest, ShortConsumerReportStillGivesTwoReadableBytes) {
    fake.Plug(StandardKeyboard());
    ASSERT_GT(Init(0), 0);
    RegisterBoth();
    // With the id taken off, nothing is left, so the count is 0. The callback still gets a code to
    // read, which must come out as 0 and not as stray memory.
    fake.Raise(SHARED_NODE, Bytes{CONSUMER_REPORT_ID});
    ASSERT_TRUE(log.WaitFor(DataFor(DEVBRIDGE_TAG_CONS)));
    EXPECT_EQ(log.All()[0].count, 0u);
    EXPECT_EQ(log.All()[0].consumerCode, 0) << "the code read past a report without data is 0";
}

TEST_F(HidLibraryTest, ConcurrentCallersEachGetTheirReportOntoTheNodeWhole) {
    fake.Plug(StandardKeyboard());
    AnswerCommandsAfter(1ms);
    ASSERT_GT(Init(0), 0);
    RegisterBoth();

    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value, because the loop goes on changing t while the
        // threads run.
        callers.emplace_back([t] {
            for (int i = 0; i < 20; ++i) {
                // The thread number travels in the command and lands in byte 3 of the report,
                // which lets the check below say which caller a write came from.
                EXPECT_EQ(WriteOne(UNIT_COMMAND, CommandReport(static_cast<std::uint8_t>(t), 0)), 1);
                EXPECT_EQ(
                    StatusWrite(UNIT_LED, nullptr, 0, Bytes{LED_REPORT_ID, static_cast<std::uint8_t>(i)}, nullptr), 1);
            }
        });
    }
    for (std::thread& caller : callers) {
        caller.join();
    }
    // 4 threads, 20 rounds each, one command and one LED report per round: 4 * 20 * 2 = 160
    // writes.
    ASSERT_TRUE(fake.WaitForWrites(160));
    std::array<int, 4> commands{};
    int leds = 0;
    for (const FakeWrite& write : fake.Writes()) {
        EXPECT_EQ(write.path, SHARED_NODE);
        // Length tells the two kinds apart: commands are 64 bytes, LED reports 2. A write that was
        // cut short or joined to another matches neither branch.
        if (write.bytes.size() == 64) {
            // Guards the index into the four counters. Rebuilding the report from its byte 3 and
            // comparing all 64 bytes then shows up bytes mixed in from another caller.
            ASSERT_LT(write.bytes[3], 4);
            EXPECT_EQ(write.bytes, CommandReport(write.bytes[3]));
            ++commands[write.bytes[3]];
        } else {
            ASSERT_EQ(write.bytes.size(), 2u);
            EXPECT_EQ(write.bytes[0], LED_REPORT_ID);
            ++leds;
        }
    }
    EXPECT_EQ(commands, (std::array<int, 4>{20, 20, 20, 20}));
    EXPECT_EQ(leds, 80);
    ASSERT_TRUE(log.WaitFor(DataFor(DEVBRIDGE_TAG_CTRL)));
    EXPECT_EQ(fake.OpenEnds(), 1) << "the collections share one node, opened once";
}

// The switches combine into the ways a keyboard can be noticed. For example, watch without daemon
// is a monitor that opens but stays silent, so the news must come from the folder or from looking
// again. The two announce flags are set only in cases where daemon is true as well.
struct HotplugCase {
    const char* name;
    bool watch;          // the system offers the device manager's announcements
    bool daemon;         // a device manager runs that feeds them
    bool folder;         // the device folder is watched; hidraw files come and go in it
    bool announcePlug;   // the manager announces this plug
    bool announceUnplug; // and this unplug
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failing case would be reported as raw bytes.
void PrintTo(const HotplugCase& c, std::ostream* os) {
    *os << c.name;
}

class HidHotplugTest : public HidLibraryTest, public ::testing::WithParamInterface<HotplugCase> {
protected:
    quorvel::test::TempFolder devices;
};

TEST_P(HidHotplugTest, ArrivalAndRemovalBecomeCountNotices) {
    const HotplugCase& c = GetParam();
    // The fake is arranged before Init, so that the library meets these conditions when it starts
    // and picks its sources.
    fake.SetWatchAvailable(c.watch);
    fake.SetDaemonRunning(c.daemon);
    if (c.folder) {
        fake.SetDeviceFolder(devices.Path().string());
    }
    AnswerCommandsAfter(0ms);
    ASSERT_GT(Init(0), 0);
    RegisterBoth();
    // A third reader with its own callback and tag. It gives a count notice sent to the wrong unit
    // somewhere to turn up, which the tag check at the end would catch.
    ASSERT_EQ(AsyncRead(UNIT_LED, CallbackB, DEVBRIDGE_TAG_LED, nullptr), 1);

    EXPECT_EQ(Count(UNIT_COMMAND), 0);
    EXPECT_EQ(WriteOne(UNIT_COMMAND, CommandReport(0x01)), 0) << "refused: no keyboard";

    // The keyboard is plugged before its file appears. In the folder cases the file is the signal,
    // and a look set off by it must already find the keyboard.
    fake.Plug(StandardKeyboard(), c.announcePlug);
    if (c.folder) {
        quorvel::test::WriteFile(devices / "hidraw3", "");
    }
    // The wait is long because some cases have no prompt signal: a silent manager is first given
    // time, and with nothing to watch the keyboard is found only by looking again.
    ASSERT_TRUE(log.WaitFor(CountNotice(1), 5s));
    EXPECT_EQ(Count(UNIT_COMMAND), 1);
    ASSERT_EQ(WriteOne(UNIT_COMMAND, CommandReport(0x01)), 1) << "the nodes are open when the notice comes";
    ASSERT_TRUE(log.WaitFor(DataFor(DEVBRIDGE_TAG_CTRL)));

    // Same order as on arrival: the keyboard is gone before the file is removed, so a look set off
    // by the removal no longer finds it.
    fake.Unplug(c.announceUnplug);
    if (c.folder) {
        std::filesystem::remove(devices / "hidraw3");
    }
    ASSERT_TRUE(log.WaitFor(CountNotice(0), 5s));
    EXPECT_EQ(Count(UNIT_COMMAND), 0);
    // Taken before the refused writes, so the comparison below shows that neither of them reached
    // the node. A result of 0 or less is accepted for both.
    const std::size_t writesBefore = fake.Writes().size();
    EXPECT_LE(WriteOne(UNIT_COMMAND, CommandReport(0x02)), 0);
    EXPECT_LE(StatusWrite(UNIT_LED, nullptr, 0, Bytes{LED_REPORT_ID, 2}, nullptr), 0);
    EXPECT_EQ(fake.Writes().size(), writesBefore);
    EXPECT_EQ(fake.OpenEnds(), 0);

    std::vector<std::uint32_t> counts;
    for (const SeenNotice& notice : log.All()) {
        if (notice.kind == DEVBRIDGE_NOTICE_COUNT) {
            EXPECT_EQ(notice.tag, DEVBRIDGE_TAG_CTRL) << "count notices go to the command unit's readers only";
            counts.push_back(notice.count);
        }
    }
    // The exact list also rules out repeats: two sources reporting the same plug would give {1, 1,
    // 0}. Starting without a keyboard adds no leading 0 either.
    EXPECT_EQ(counts, (std::vector<std::uint32_t>{1, 0}));
}

INSTANTIATE_TEST_SUITE_P(
    Sources, HidHotplugTest,
    ::testing::Values(HotplugCase{"announced", true, true, false, true, true},
                      // The node's reader sees the unplug before any announcement.
                      HotplugCase{"unplug seen by the reader", true, true, false, true, false},
                      // A container: the monitor opens, but no daemon feeds it.
                      HotplugCase{"no device manager, the device folder tells", true, false, true, false, false},
                      // A manager that runs but does not announce is waited for a while, then overruled.
                      HotplugCase{"silent device manager, the device folder tells", true, true, true, false, false},
                      HotplugCase{"nothing to watch, an absent keyboard is looked for", false, false, false, false,
                                  false},
                      HotplugCase{"a monitor nobody feeds and no folder, an absent keyboard is looked for", true, false,
                                  false, false, false}),
    [](const auto& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so all else is
        // replaced: "unplug seen by the reader" becomes "unplug_seen_by_the_reader". A comma
        // followed by a space gives two underscores. The results must stay distinct within the
        // suite.
        std::string name = info.param.name;
        std::replace_if(
            name.begin(), name.end(), [](char ch) { return !std::isalnum(ch); }, '_');
        return name;
    });

struct AccessCase {
    const char* name;
    bool daemon; // the grant arrives as the device manager's announcement, else as new rights in the folder
};

void PrintTo(const AccessCase& c, std::ostream* os) {
    *os << c.name;
}

class HidAccessTest : public HidLibraryTest, public ::testing::WithParamInterface<AccessCase> {
protected:
    quorvel::test::TempFolder devices;
};

TEST_P(HidAccessTest, NodeThisUserMayNotOpenIsNotCounted_UntilAccessIsGranted) {
    const AccessCase& c = GetParam();
    fake.SetDaemonRunning(c.daemon);
    fake.SetDeviceFolder(devices.Path().string());
    // File and keyboard are both there before Init; only opening is refused. What the test waits
    // for later is therefore a new attempt at a known node, not an arrival.
    quorvel::test::WriteFile(devices / "hidraw3", "");
    fake.SetOpenError(EACCES);
    fake.Plug(StandardKeyboard());
    AnswerCommandsAfter(0ms);
    ASSERT_GT(Init(0), 0);
    RegisterBoth();
    EXPECT_EQ(Count(UNIT_COMMAND), 0) << "a keyboard this user may not open is no keyboard to the program";
    EXPECT_EQ(WriteOne(UNIT_COMMAND, CommandReport(0x01)), 0);
    EXPECT_EQ(fake.OpenEnds(), 0);

    // The refusal is lifted before the signal is given. The other way round, the attempt set off
    // by the signal could still be refused, with no second signal to follow.
    fake.SetOpenError(0);
    if (c.daemon) {
        fake.Announce();
    } else {
        // No file comes or goes here, only its mode changes, so a folder watch that heeded
        // creation and removal alone would miss the grant.
        ASSERT_EQ(chmod((devices / "hidraw3").c_str(), 0666), 0);
    }
    ASSERT_TRUE(log.WaitFor(CountNotice(1), 5s));
    EXPECT_EQ(Count(UNIT_COMMAND), 1);
    ASSERT_EQ(WriteOne(UNIT_COMMAND, CommandReport(0x01)), 1);
    ASSERT_TRUE(log.WaitFor(DataFor(DEVBRIDGE_TAG_CTRL)));
}

// These names already consist of letters and underscores, so they serve as test names unchanged. A
// new case with spaces would need the replacement used for the hotplug suite.
INSTANTIATE_TEST_SUITE_P(Grants, HidAccessTest,
                         ::testing::Values(AccessCase{"announced_by_the_device_manager", true},
                                           AccessCase{"rights_changed_in_the_device_folder", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct VanishCase {
    const char* name;
    bool beforeWrite; // unplugged before the request is made, else when the keyboard reads it
};

void PrintTo(const VanishCase& c, std::ostream* os) {
    *os << c.name;
}

class HidVanishTest : public HidLibraryTest, public ::testing::WithParamInterface<VanishCase> {};

TEST_P(HidVanishTest, NodeVanishingMidRequestFailsTheRequest_TheCountNoticeFollows) {
    const VanishCase& c = GetParam();
    fake.Plug(StandardKeyboard());
    // Byte 3 of the request picks the behaviour: 0x01 is echoed as its answer, while 0x03 pulls
    // the keyboard out when the case asks for it.
    fake.SetResponder([&c](FakeNodeEnd& end, const std::vector<std::uint8_t>& request) {
        if (request[3] == 0x03 && !c.beforeWrite) {
            // The unplug is not announced, so the library has to learn of the loss from the node
            // itself.
            FakeHid::Instance().Unplug(false); // pulled out instead of answering
        } else {
            end.Send(request);
        }
    });
    // Declared before link, which is built on it, so that it is destroyed after link.
    DeviceServiceApi api;
    BindLinkedLibrary(api);
    ASSERT_GT(Init(0), 0);
    // A registration beside those of link, made so that the log sees the count notice itself.
    ASSERT_EQ(AsyncRead(UNIT_COMMAND, CallbackA, DEVBRIDGE_TAG_CTRL, nullptr), 1);
    auto link = std::make_unique<DeviceLink>(api);
    ASSERT_EQ(link->RegisterReaders(), 1);

    std::array<std::uint8_t, 64> answer{};
    std::size_t received = 0;
    // One full round trip first, so that the failure further down can be put down to the vanished
    // node and not to a link that never worked.
    ASSERT_EQ(link->TransactReport(CommandReport(0x01), answer, received), 1) << "answered while plugged";

    if (c.beforeWrite) {
        fake.Unplug(false);
    }
    // The launch policy matters: a deferred task would not start, and wait_for would then report
    // deferred instead of ready. On its own thread, a hanging request runs into the 10 s limit.
    auto transaction = std::async(std::launch::async, [&] {
        std::array<std::uint8_t, 64> vanished{};
        std::size_t length = 0;
        return link->TransactReport(CommandReport(0x03), vanished, length);
    });
    ASSERT_EQ(transaction.wait_for(10s), std::future_status::ready) << "the request hangs";
    const int result = transaction.get();
    // Only success is ruled out, because the exact result may depend on the moment the node went
    // away.
    EXPECT_NE(result, 1) << "a request to a vanished node cannot succeed";
    ASSERT_TRUE(log.WaitFor(CountNotice(0))) << "no count notice after the node vanished";
    EXPECT_EQ(link->DeviceCount(), 0);

    const std::size_t writes = fake.Writes().size();
    EXPECT_EQ(link->TransactReport(CommandReport(0x01), answer, received), 0) << "no keyboard: nothing is sent";
    EXPECT_EQ(fake.Writes().size(), writes);
    // The link is torn down while the library is still running; End comes after it.
    link.reset();
    EXPECT_GT(End(), 0);
}

INSTANTIATE_TEST_SUITE_P(Moments, HidVanishTest,
                         ::testing::Values(VanishCase{"before_the_request_is_written", true},
                                           VanishCase{"after_the_request_before_its_answer", false}),
                         [](const auto& info) { return std::string(info.param.name); });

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
            // The hook's own write brings a CTRL answer, which runs the hook again. Without this
            // guard each answer would cause another write, without end.
            return;
        }
        std::uint32_t ledId = 0;
        ledResult = StatusWrite(UNIT_LED, CallbackA, DEVBRIDGE_TAG_LED, Bytes{LED_REPORT_ID, 0x03}, &ledId);
        // A result of 1 for this id shows that the status write really made a registration, and it
        // removes it again.
        deleteResult = DeleteRequestFromUnitId(ledId);
        writeResult = WriteOne(UNIT_COMMAND, CommandReport(0x03));
        countResult = Count(UNIT_COMMAND);
        endResult = End();
        // Removes the very registration whose callback is running. It comes last, and its effect
        // is checked with the second event below.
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
    // A marker raised behind the consumer event: once this second CTRL notice is logged, the event
    // before it has had its turn. The first CTRL notice was the answer to the command written in
    // the hook.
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
    // The same callback and unit with another tag make a separate registration, so one event
    // yields three notices and deleting by callback removes two.
    ASSERT_EQ(AsyncRead(UNIT_CONSUMER, CallbackA, 0x41414141, &idA2), 1);
    ASSERT_EQ(AsyncRead(UNIT_CONSUMER, CallbackB, DEVBRIDGE_TAG_CONS, &idB), 1);

    fake.Raise(SHARED_NODE, ConsumerReport(0x1801));
    ASSERT_TRUE(log.WaitFor([](const auto& seen) { return seen.size() == 3; }));
    EXPECT_EQ(DeleteRequestFromHandle(CallbackA), 2);
    fake.Raise(SHARED_NODE, ConsumerReport(0x1802));
    // Three notices from the first event plus one from the second, since only B is left.
    ASSERT_TRUE(log.WaitFor([](const auto& seen) { return seen.size() == 4; }));
    EXPECT_EQ(log.All()[3].callback, 'B');
    EXPECT_EQ(DeleteRequestFromUnitId(idB), 1);
    fake.Raise(SHARED_NODE, ConsumerReport(0x1803));
    // With no reader left there is nothing to wait for, so a wrong delivery is simply given time
    // to show up.
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(log.All().size(), 4u);
}

TEST_F(HidLibraryTest, EndStopsEveryThreadAndClosesEveryNode) {
    quorvel::test::TempFolder devices;
    fake.SetDeviceFolder(devices.Path().string());
    fake.Plug(StandardKeyboard());
    AnswerCommandsAfter(0ms);
    ASSERT_GT(Init(0), 0);
    RegisterBoth();
    ASSERT_EQ(WriteOne(UNIT_COMMAND, CommandReport(0x01)), 1);
    ASSERT_TRUE(log.WaitFor(DataFor(DEVBRIDGE_TAG_CTRL)));
    EXPECT_EQ(fake.OpenEnds(), 1);
    // Each thread names itself once it runs; the watcher may not have run yet on a busy machine.
    const std::set<std::string> expected{"devbridge-call", "devbridge-io", "devbridge-watch"};
    std::set<std::string> running;
    for (const auto deadline = std::chrono::steady_clock::now() + 5s;
         running != expected && std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(10ms)) {
        // Each round starts afresh, so the set holds only threads alive at that moment. Comparing
        // for equality means an unexpected extra name fails as well as a missing one.
        running.clear();
        for (const auto& [tid, name] : LibraryThreads()) {
            running.insert(name);
        }
    }
    EXPECT_EQ(running, expected);

    ASSERT_GT(End(), 0);
    EXPECT_TRUE(LibraryThreads().empty()) << "a thread of the library outlived End";
    EXPECT_TRUE(fake.WaitForOpenEnds(0));
    EXPECT_EQ(fake.ExitCalls(), 1);
    // Both signals are given after End, a new keyboard and a new file in the folder. Opens must
    // stay at the 1 from before.
    fake.Plug(StandardKeyboard("-late"));
    quorvel::test::WriteFile(devices / "hidraw9", "");
    std::this_thread::sleep_for(250ms);
    EXPECT_EQ(fake.Opens(), 1) << "something still watched for keyboards after End";
    EXPECT_EQ(log.All().size(), 1u);

    // The library starts again from scratch.
    ASSERT_GT(Init(0), 0);
    // The first keyboard was never unplugged and the late one has joined it, so a fresh start
    // finds 2.
    EXPECT_EQ(Count(UNIT_COMMAND), 2);
    EXPECT_EQ(DeleteRequestFromHandle(CallbackA), 0) << "registrations do not outlive End";
}

TEST_F(HidLibraryTest, EndWhileRequestsAreUnderwayReturnsEveryCaller) {
    fake.Plug(StandardKeyboard());
    AnswerCommandsAfter(1ms);
    ASSERT_GT(Init(0), 0);
    std::vector<std::thread> callers;
    std::atomic<int> returned{0};
    for (int i = 0; i < 3; ++i) {
        callers.emplace_back([&] {
            // Writes until End turns them away.
            while (WriteOne(UNIT_COMMAND, CommandReport(0x01)) > 0) {
            }
            ++returned;
        });
    }
    // Makes sure End arrives amid steady traffic and not before the callers have started. The 30
    // writes are the total over the three threads.
    ASSERT_TRUE(fake.WaitForWrites(30));
    EXPECT_GT(End(), 0);
    for (std::thread& caller : callers) {
        caller.join();
    }
    EXPECT_EQ(returned, 3);
    EXPECT_TRUE(fake.WaitForOpenEnds(0));
    EXPECT_TRUE(LibraryThreads().empty());
}

} // namespace
} // namespace quorvel::devbridge::test
