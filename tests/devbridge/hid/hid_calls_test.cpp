// The entry points of libDevBridge.so against the in-memory keyboard: what they refuse, how they
// find the keyboard, and how reports are framed on its nodes.
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <string>

#include "keyboard_fixture.h"
#include "temp_folder.h"

namespace quorvel::devbridge::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

/// Whether this process holds an flock on the file with inode `inode` (the kernel's lock table).
bool FlockHeldOn(ino_t inode) {
    // The kernel writes lines such as `1: FLOCK ADVISORY WRITE 1234 08:01:42 0 EOF`, with the
    // holder's pid, then device and inode. The blanks and the colon around the numbers force whole
    // matches: `:42 ` is not found in a line for inode 142, nor ` 12 ` in one for pid 123.
    std::ifstream locks("/proc/locks");
    const std::string pid = " " + std::to_string(getpid()) + " ";
    const std::string file = ":" + std::to_string(inode) + " ";
    for (std::string line; std::getline(locks, line);) {
        if (line.find("FLOCK") != std::string::npos && line.find(pid) != std::string::npos &&
            line.find(file) != std::string::npos) {
            return true;
        }
    }
    return false;
}

DeviceUnit WithUsage(DeviceUnit unit, std::uint16_t usage) {
    // The unit is a copy, so the shared constant passed in keeps its usage.
    unit.usage = usage;
    return unit;
}

/// One call of every entry point that takes a unit, with correct arguments and checksum.
struct EveryCall {
    std::array<std::uint8_t, 64> report = {4, 0, 0, 1};
    std::array<std::uint8_t, 16> buffer{};

    // The braces run the calls from top to bottom, and the caller judges the results. The checksum
    // for RequestStatusGet is taken over null and 0 instead of the buffer, because the buffer is
    // output and holds nothing to protect yet.
    std::vector<std::pair<const char*, int32_t>> Run() {
        const DeviceUnit& u = UNIT_COMMAND;
        const std::uint8_t* r = report.data();
        std::uint32_t id = 0;
        return {
            {"RequestGetDeviceCount", Count(u)},
            {"RequestAsyncRead", AsyncRead(u, CallbackA, DEVBRIDGE_TAG_CTRL, &id)},
            {"RequestWriteOne", WriteOne(u, report)},
            {"RequestWrite", RequestWrite(&u, nullptr, 0, r, 64, DevBridgeCallChecksum(&u, nullptr, 0, r, 64), &id)},
            {"RequestStatusWrite", StatusWrite(u, nullptr, 0, report, &id)},
            {"RequestStatusSetFeature",
             RequestStatusSetFeature(&u, nullptr, 0, r, 64, DevBridgeCallChecksum(&u, nullptr, 0, r, 64), &id)},
            {"RequestStatusGet", RequestStatusGet(&u, nullptr, 0, buffer.data(), 16,
                                                  DevBridgeCallChecksum(&u, nullptr, 0, nullptr, 0), &id)},
            {"DeleteRequestFromUnitId", DeleteRequestFromUnitId(1)},
            {"DeleteRequestFromHandle", DeleteRequestFromHandle(CallbackA)},
        };
    }
};

TEST_F(HidLibraryTest, EveryCallFailsBeforeInitAndAfterEnd) {
    fake.Plug(StandardKeyboard());
    // The keyboard is present and would answer, so a refusal can only come from the library not
    // running, not from a missing device.
    AnswerCommandsAfter(std::chrono::microseconds(0));
    EveryCall calls;
    for (const auto& [name, result] : calls.Run()) {
        EXPECT_LE(result, 0) << name << " before Init";
    }
    EXPECT_LE(End(), 0) << "End before Init";

    ASSERT_GT(Init(0), 0);
    EXPECT_GT(Init(0), 0) << "a second Init keeps the running library";
    EXPECT_LE(Init(1), 0) << "the argument is 0";
    // One End is enough after two successful Inits: they are not counted, and the calls below must
    // fail again. The refused Init(1) has not stopped the library either, or this would fail.
    ASSERT_GT(End(), 0);
    for (const auto& [name, result] : calls.Run()) {
        EXPECT_LE(result, 0) << name << " after End";
    }
    EXPECT_TRUE(fake.Writes().empty());
    // The debug level can be set without a running library. The second call reads the 3 back and
    // restores 0.
    EXPECT_EQ(Debug(3), 0);
    EXPECT_EQ(Debug(0), 3) << "Debug returns the level before";
}

TEST_F(HidLibraryTest, BadInputIsRefusedAndNothingIsWritten) {
    fake.Plug(StandardKeyboard());
    ASSERT_GT(Init(0), 0);
    const Bytes report = CommandReport(0x01);
    const std::uint8_t* r = report.data();
    const DeviceUnit& u = UNIT_COMMAND;
    // Covers the unit, no callback, tag 0 and the 64 bytes. Cases that keep using it after
    // changing one of these test the checksum itself. Cases about a unit or a length compute their
    // own, so that the changed field is the only reason left to refuse the call.
    const std::uint32_t good = DevBridgeCallChecksum(&u, nullptr, 0, r, 64);
    DeviceUnit reservedSet = UNIT_COMMAND;
    reservedSet.reserved[2] = 1;
    const DeviceUnit otherUsage = WithUsage(UNIT_COMMAND, 0x0093);
    Bytes otherId = report;
    otherId[0] = 5;
    Bytes tampered = report;
    std::uint8_t status[8];

    struct Case {
        const char* name;
        int32_t result;
    };
    // All calls are made while this array is built, in the order listed; the loop below only
    // compares results. That is why one case can change `tampered` in place just before its call:
    // `good` was computed over the report as it was.
    const Case cases[] = {
        {"null unit", RequestWriteOne(nullptr, nullptr, 0, r, 64, good, nullptr)},
        {"unit with a reserved byte set",
         RequestWriteOne(&reservedSet, nullptr, 0, r, 64, DevBridgeCallChecksum(&reservedSet, nullptr, 0, r, 64),
                         nullptr)},
        {"unknown usage", RequestWriteOne(&otherUsage, nullptr, 0, r, 64,
                                          DevBridgeCallChecksum(&otherUsage, nullptr, 0, r, 64), nullptr)},
        {"checksum off by one", RequestWriteOne(&u, nullptr, 0, r, 64, good + 1, nullptr)},
        {"checksum of other data",
         (tampered[10] = 0x55, RequestWriteOne(&u, nullptr, 0, tampered.data(), 64, good, nullptr))},
        {"checksum without the callback", RequestWriteOne(&u, CallbackA, 0, r, 64, good, nullptr)},
        {"null data", RequestWriteOne(&u, nullptr, 0, nullptr, 64, good, nullptr)},
        {"63 bytes", RequestWriteOne(&u, nullptr, 0, r, 63, DevBridgeCallChecksum(&u, nullptr, 0, r, 63), nullptr)},
        {"65 bytes",
         [&] {
             // The extra byte really exists, so length and checksum agree with the data and only
             // the size is wrong.
             Bytes longer = report;
             longer.push_back(0);
             return RequestWriteOne(&u, nullptr, 0, longer.data(), 65,
                                    DevBridgeCallChecksum(&u, nullptr, 0, longer.data(), 65), nullptr);
         }()},
        {"command report with id 5", WriteOne(u, otherId)},
        {"zero-length write", RequestWrite(&u, nullptr, 0, r, 0, DevBridgeCallChecksum(&u, nullptr, 0, r, 0), nullptr)},
        {"reader without callback", AsyncRead(u, nullptr, DEVBRIDGE_TAG_CTRL, nullptr)},
        {"count with bad checksum", RequestGetDeviceCount(&u, nullptr, 0, 0, nullptr)},
        {"status into null buffer",
         RequestStatusGet(&u, nullptr, 0, nullptr, 8, DevBridgeCallChecksum(&u, nullptr, 0, nullptr, 0), nullptr)},
        {"status with bad checksum", RequestStatusGet(&u, nullptr, 0, status, 8, 1, nullptr)},
        {"delete id 0", DeleteRequestFromUnitId(0)},
        {"delete unknown id", DeleteRequestFromUnitId(0xDEAD)},
        {"delete null handle", DeleteRequestFromHandle(nullptr)},
    };
    for (const Case& c : cases) {
        EXPECT_LE(c.result, 0) << c.name;
    }
    EXPECT_EQ(WriteOne(u, report), 1) << "the library still works after all that";
    // The node keeps the order of writes: had a refused call written anything, it would come first.
    ASSERT_TRUE(fake.WaitForWrites(1));
    ASSERT_EQ(fake.Writes().size(), 1u);
    EXPECT_EQ(fake.Writes()[0].bytes, report);
}

TEST_F(HidLibraryTest, RequestIdIsWrittenOnlyForARegistration) {
    fake.Plug(StandardKeyboard());
    ASSERT_GT(Init(0), 0);
    std::uint32_t first = 77;
    ASSERT_EQ(AsyncRead(UNIT_CONSUMER, CallbackA, DEVBRIDGE_TAG_CONS, &first), 1);
    std::uint32_t second = 77;
    ASSERT_EQ(AsyncRead(UNIT_COMMAND, CallbackA, DEVBRIDGE_TAG_CTRL, &second), 1);
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    // Had neither call stored an id, both would still be 77 and pass the checks against 0; this
    // one would fail.
    EXPECT_NE(first, second);
    // Starting from 77 shows that the call stores a 0 itself. With a variable that began as 0, an
    // untouched id would look the same.
    std::uint32_t none = 77;
    EXPECT_EQ(StatusWrite(UNIT_LED, nullptr, 0, Bytes{5, 2}, &none), 1);
    EXPECT_EQ(none, 0u) << "a write without a callback registers nothing";
    std::uint32_t refused = 77;
    EXPECT_LE(StatusWrite(UNIT_LED, CallbackA, DEVBRIDGE_TAG_LED, Bytes{4, 2}, &refused), 0);
    EXPECT_EQ(refused, 0u) << "a refused write leaves no registration";

    EXPECT_EQ(DeleteRequestFromUnitId(first), 1);
    EXPECT_EQ(DeleteRequestFromUnitId(first), 0) << "deleting twice";
    // Deleting the first request, even twice, has left the second one registered.
    EXPECT_EQ(DeleteRequestFromUnitId(second), 1);
}

TEST_F(HidLibraryTest, KeyboardIsFoundByVendorProductAndCollection) {
    // This node and the next differ from the real one in a single id, so a search that looked at
    // the collections alone would count them as 1 instead of 0.
    FakeNode otherProduct = StandardKeyboard("-other")[1];
    otherProduct.productId = 0x7673;
    FakeNode otherVendor = StandardKeyboard("-vendor")[1];
    otherVendor.vendorId = 0x0C46;
    FakeNode withoutCommand = StandardKeyboard("-nocmd")[1];
    // Vendor and product still match here. Only the consumer collection among the three units is
    // left, hence the expected counts 0, 1, 0: each unit is looked up by its own collection, not
    // by the keyboard as a whole.
    withoutCommand.collections = {{0x0001, 0x0006}, {0x000C, 0x0001}};

    struct Case {
        const char* name;
        std::vector<FakeNode> nodes;
        std::array<int32_t, 3> counts; // command, consumer, LED
    };
    const Case cases[] = {
        {"nothing attached", {}, {0, 0, 0}},
        {"the keyboard", StandardKeyboard(), {1, 1, 1}},
        {"same collections, other product", {otherProduct}, {0, 0, 0}},
        {"same collections, other vendor", {otherVendor}, {0, 0, 0}},
        {"a node without the command collection", {withoutCommand}, {0, 1, 0}},
        {"two keyboards",
         [] {
             auto both = StandardKeyboard("-a");
             auto second = StandardKeyboard("-b");
             both.insert(both.end(), second.begin(), second.end());
             return both;
         }(),
         {2, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share the one fake, so the nodes of the case before must go first. The new
        // nodes are plugged before Init, so the counts do not depend on an announcement being
        // noticed in time.
        fake.Reset();
        fake.Plug(c.nodes);
        ASSERT_GT(Init(0), 0);
        EXPECT_EQ(Count(UNIT_COMMAND), c.counts[0]);
        EXPECT_EQ(Count(UNIT_CONSUMER), c.counts[1]);
        EXPECT_EQ(Count(UNIT_LED), c.counts[2]);
        // Without this the next Init would keep the running library, and the next case would not
        // start from a fresh search.
        End();
    }
}

TEST_F(HidLibraryTest, ReportsGoOutWhole_OnTheNodeOfTheirCollection) {
    fake.Plug(StandardKeyboard());
    ASSERT_GT(Init(0), 0);
    Bytes command = CommandReport(0x03, 0xA5);
    // A value in the middle of the report, so that the comparison below would notice shifted or
    // cleared bytes as well as a wrong length.
    command[4] = 0x2C;
    ASSERT_EQ(WriteOne(UNIT_COMMAND, command), 1);
    const Bytes led = {LED_REPORT_ID, 0x02};
    ASSERT_EQ(StatusWrite(UNIT_LED, nullptr, 0, led, nullptr), 1);

    // Report ids of the node's other collections are refused on a unit.
    EXPECT_LE(StatusWrite(UNIT_LED, nullptr, 0, Bytes{4, 0x02}, nullptr), 0);
    EXPECT_LE(StatusWrite(UNIT_LED, nullptr, 0, Bytes{KEYS_REPORT_ID, 0x02}, nullptr), 0);
    // The consumer unit refuses a write even with its own report id.
    EXPECT_LE(StatusWrite(UNIT_CONSUMER, nullptr, 0, Bytes{CONSUMER_REPORT_ID, 0xFF, 0x02}, nullptr), 0);
    // An accepted write that closes the sequence. Writes arrive in order, so a refused report that
    // slipped through would come before this one: the wait for three could then end early, but the
    // third entry would not be `last`.
    const Bytes last = {LED_REPORT_ID, 0x00};
    ASSERT_EQ(StatusWrite(UNIT_LED, nullptr, 0, last, nullptr), 1);

    ASSERT_TRUE(fake.WaitForWrites(3));
    const std::vector<FakeWrite> writes = fake.Writes();
    ASSERT_EQ(writes.size(), 3u) << "a refused report reached the node";
    EXPECT_EQ(writes[0].path, SHARED_NODE);
    EXPECT_EQ(writes[0].bytes, command) << "64 bytes, report id 4 first, nothing added or cut";
    EXPECT_EQ(writes[1].path, SHARED_NODE);
    EXPECT_EQ(writes[1].bytes, led);
    EXPECT_EQ(writes[2].bytes, last);
}

TEST_F(HidLibraryTest, WithoutDescriptorCommandsStillGoOut) {
    // Set before Init, so the library has no descriptor from the moment it opens the nodes.
    fake.SetDescriptorReadable(false);
    fake.Plug(StandardKeyboard());
    AnswerCommandsAfter(std::chrono::microseconds(0));
    ASSERT_GT(Init(0), 0);
    // Registered before the write, because the answer comes without delay and needs a reader to go
    // to.
    ASSERT_EQ(AsyncRead(UNIT_COMMAND, CallbackA, DEVBRIDGE_TAG_CTRL, nullptr), 1);
    ASSERT_EQ(WriteOne(UNIT_COMMAND, CommandReport(0x03)), 1);
    // The predicate returns a count, so the first data notice with this tag ends the wait. The
    // answer expected below has the same bytes as the command.
    ASSERT_TRUE(log.WaitFor([](const auto& seen) { return CountOf(seen, DEVBRIDGE_NOTICE_DATA, DEVBRIDGE_TAG_CTRL); }));
    EXPECT_EQ(log.All()[0].data, CommandReport(0x03));
}

TEST_F(HidLibraryTest, LockDeviceHoldsTheCommandNodeForThisProcessUntilUnlockOrEnd) {
    EXPECT_LT(DevBridgeLockDevice(0), 0) << "before Init";
    ASSERT_GT(Init(0), 0);
    // A positive result does not prove that something is held: without a keyboard the lock
    // succeeds, yet the unlock after it returns 0 because there is nothing to let go.
    EXPECT_GT(DevBridgeLockDevice(0), 0) << "no keyboard: nothing to hold, nothing in the way";
    EXPECT_EQ(DevBridgeUnlockDevice(), 0);
    ASSERT_GT(End(), 0);

    fake.Plug(StandardKeyboard());
    AnswerCommandsAfter(std::chrono::microseconds(0));
    ASSERT_GT(Init(0), 0);
    const int node = fake.LibraryFd(SHARED_NODE);
    ASSERT_GE(node, 0);
    struct stat info {};
    ASSERT_EQ(fstat(node, &info), 0);
    // The starting point: opening the node in Init does not lock it, so a lock found later comes
    // from DevBridgeLockDevice.
    EXPECT_FALSE(FlockHeldOn(info.st_ino));

    // Held; whether anybody changed the keyboard through a node that is no file cannot be told.
    ASSERT_EQ(DevBridgeLockDevice(0), 2);
    // Every program that opens the node sees the lock on it, whichever user runs it.
    EXPECT_TRUE(FlockHeldOn(info.st_ino));
    EXPECT_EQ(DevBridgeLockDevice(0), 1) << "held already";
    EXPECT_EQ(WriteOne(UNIT_COMMAND, CommandReport(0x03)), 1) << "the holder's reports go out";
    ASSERT_EQ(DevBridgeUnlockDevice(), 1);
    EXPECT_FALSE(FlockHeldOn(info.st_ino)) << "let go, though the node stays open";
    EXPECT_EQ(DevBridgeUnlockDevice(), 0);

    // Locked again and not unlocked, so that End has to do it. The inode was read earlier, so the
    // lock table can still be searched once the library has closed the node.
    ASSERT_GT(DevBridgeLockDevice(0), 0);
    ASSERT_TRUE(FlockHeldOn(info.st_ino));
    ASSERT_GT(End(), 0);
    EXPECT_FALSE(FlockHeldOn(info.st_ino)) << "End lets go";
}

// The node is watched by its file: a file stands in for it here, and the test is the other program.
TEST_F(HidLibraryTest, LockDeviceTellsWhetherAnotherProgramOpenedOrWroteTheNodeSinceThisOneLetGo) {
    const quorvel::test::TempFolder folder("hidlock");
    const std::string nodeFile = (folder / "hidraw-kbd1").string();
    // Creates the file with one byte, so it exists before Init. The fake compares paths only as
    // text: opening this path still yields a socket pair, while the file on disk is there to be
    // watched.
    std::ofstream(nodeFile).put('\0');
    std::vector<FakeNode> nodes = StandardKeyboard();
    for (FakeNode& node : nodes) {
        if (node.path == SHARED_NODE) {
            node.path = nodeFile;
        }
    }
    fake.Plug(nodes);
    AnswerCommandsAfter(std::chrono::microseconds(0));
    ASSERT_GT(Init(0), 0);
    // Opens, appends one byte and closes within one statement, so the change is complete before
    // the next lock call.
    const auto anotherProgramWrites = [&] { std::ofstream(nodeFile, std::ios::app).put('\1'); };

    // From here on 2 means that the node may have been changed by others since the last release,
    // and 1 that it was not. Each step unlocks again, so the next lock judges only the time since
    // then.
    EXPECT_EQ(DevBridgeLockDevice(0), 2) << "nothing is known of the time before the first hold";
    ASSERT_EQ(DevBridgeUnlockDevice(), 1);
    EXPECT_EQ(DevBridgeLockDevice(0), 1) << "nobody touched the node since";
    EXPECT_EQ(WriteOne(UNIT_COMMAND, CommandReport(0x03)), 1);
    ASSERT_EQ(DevBridgeUnlockDevice(), 1);
    EXPECT_EQ(DevBridgeLockDevice(0), 1) << "this process's own writes";
    ASSERT_EQ(DevBridgeUnlockDevice(), 1);

    anotherProgramWrites();
    EXPECT_EQ(DevBridgeLockDevice(0), 2);
    ASSERT_EQ(DevBridgeUnlockDevice(), 1);
    EXPECT_EQ(DevBridgeLockDevice(0), 1) << "told once";
    // The 2 was used up by the hold before: the change is reported to one lock call and not
    // repeated.
    ASSERT_EQ(DevBridgeUnlockDevice(), 1);

    { std::ifstream opened(nodeFile); } // an opening alone may be the start of a change
    EXPECT_EQ(DevBridgeLockDevice(0), 2);
    // Made between lock and unlock, unlike the earlier write. Only what happens after a release
    // counts, so the next lock returns 1.
    anotherProgramWrites(); // while this process holds the keyboard: taken for its own writes
    ASSERT_EQ(DevBridgeUnlockDevice(), 1);
    EXPECT_EQ(DevBridgeLockDevice(0), 1);
    ASSERT_EQ(DevBridgeUnlockDevice(), 1);

    ASSERT_GT(End(), 0);
}

} // namespace
} // namespace quorvel::devbridge::test
