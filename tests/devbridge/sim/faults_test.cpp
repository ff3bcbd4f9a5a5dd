// Transport faults: what each kind does to the next requests or to the requests it names, in what
// order, unplugging at a request, and their syntax.
#include "sim_support.h"

namespace quorvel::simtest {
namespace {

using FaultTest = SimTest;

// Tests tell whether MatrixWrite was obeyed by comparing matrix bytes 0..2 with this, so memory
// must hold something else beforehand.
const std::vector<std::uint8_t> kPiece = {0xA1, 0xA2, 0xA3};

// A write that changes memory when obeyed: key matrix bytes 0..2 of profile 0.
Report MatrixWrite() {
    return MakeReport(0x08, 3, 0, kPiece);
}

struct FaultCase {
    const char* name;
    const char* faults;
    // Greater than 0 means the library took the report, even when the answer then refuses it or
    // never comes. Only `reject` gives 0 here.
    int32_t accepted;  // RequestWriteOne's result
    int answerCommand; // byte 3 of the answer, -1 for no answer
    // Byte 7 of the answer, compared only when answerCommand is not -1.
    int answerStatus;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class OneFault : public SimTest, public ::testing::WithParamInterface<FaultCase> {};

// The probe reads the same three bytes the faulted write aimed at. Its answer therefore both marks
// the end of what the fault produced and shows what memory holds. Waiting for the probe also saves
// a timeout when the fault gives no answer.
TEST_P(OneFault, ActsOnTheNextRequestAndLeavesMemoryAlone) {
    const FaultCase& c = GetParam();
    Begin();
    // Taken after Begin, so the report that opens the bracket is not in the difference checked
    // below.
    const std::uint32_t reports = Sim().CommandReportCount();
    const auto before = Area(SIM_AREA_KEYMAPS, 0, 3);
    ASSERT_EQ(Sim().SetFaults(c.faults), 1);

    EXPECT_EQ(WriteOne(MatrixWrite()), c.accepted);
    // A request without fault follows; its answer comes after whatever the faulted one produced.
    const Report probe = MakeReport(0x07, 3, 0);
    ASSERT_EQ(WriteOne(probe), 1);

    auto first = Inbox::Get().Wait(IsAnswer);
    ASSERT_TRUE(first);
    // For `drop` and `reject` this block is skipped, because the oldest answer in the inbox is
    // already the probe's.
    if (c.answerCommand >= 0) {
        EXPECT_EQ(first->data[3], c.answerCommand);
        EXPECT_EQ(first->data[7], c.answerStatus);
        EXPECT_EQ(first->data[0], 4);
        // A faulted answer still carries a valid checksum, low byte first, so a caller can't
        // dismiss it as line noise.
        EXPECT_EQ(first->data[1] | (first->data[2] << 8), ReportChecksum(first->data));
        first = Inbox::Get().Wait(IsAnswer);
        ASSERT_TRUE(first);
    }
    EXPECT_EQ(first->data[3], 0x07) << "the probe's answer";
    EXPECT_EQ(std::vector<std::uint8_t>(first->data.begin() + 8, first->data.begin() + 11), before)
        << "the faulted write was not obeyed";
    EXPECT_EQ(Area(SIM_AREA_KEYMAPS, 0, 3), before);
    // A rejected write is not counted: `reject` adds 1 for the probe alone, the other kinds add 2.
    EXPECT_EQ(Sim().CommandReportCount(), reports + (c.accepted > 0 ? 2 : 1));

    // Spent: the same write now goes through.
    EXPECT_EQ(Status(MatrixWrite()), 0x00);
    EXPECT_EQ(Area(SIM_AREA_KEYMAPS, 0, 3), kPiece);
}

// The echo row expects 0x08 ^ 0x80 = 0x88 as command byte. The ignore row expects the very answer
// of a successful write, so there only the memory checks show the fault.
INSTANTIATE_TEST_SUITE_P(
    Kinds, OneFault,
    ::testing::Values(FaultCase{"drop", "drop:1", 1, -1, 0}, FaultCase{"echo", "echo:1", 1, 0x08 ^ 0x80, 0x00},
                      FaultCase{"ff", "ff:1", 1, 0x08, 0xFF}, FaultCase{"fe", "fe:1", 1, 0x08, 0xFE},
                      FaultCase{"reject", "reject:1", 0, -1, 0}, FaultCase{"ignore", "ignore:1", 1, 0x08, 0x00}),
    [](const auto& info) { return std::string(info.param.name); });

// What each of `count` information-block reads met: its answer, "none", or "rejected".
std::vector<std::string> Outcomes(int count) {
    const Report read = MakeReport(0x03, 44);
    std::vector<std::string> seen;
    for (int i = 0; i < count; ++i) {
        // A refused request gets no answer, so waiting here would only cost the timeout.
        if (WriteOne(read) <= 0) {
            seen.push_back("rejected");
            continue;
        }
        // A lost request is told by the answer of the next one, which comes at once.
        const auto answer = Inbox::Get().Wait(IsAnswer, 200ms);
        // Only one read is under way at a time, so silence for 200 ms belongs to this read and not
        // to an earlier one.
        if (!answer) {
            seen.push_back("none");
        } else if (answer->data[3] != 0x03) {
            // Any command byte other than 0x03 lands here; the echo fault gives 0x03 ^ 0x80 =
            // 0x83.
            seen.push_back("echo");
        } else {
            // Any status besides 0xFF and 0xFE counts as "ok", not just 0x00.
            seen.push_back(answer->data[7] == 0xFF ? "ff" : answer->data[7] == 0xFE ? "fe" : "ok");
        }
    }
    return seen;
}

struct ListCase {
    const char* name;
    const char* faults;
    // Its size also sets how many reads are sent, so a closing "ok" is what proves the faults are
    // used up.
    std::vector<std::string> seen;
};

void PrintTo(const ListCase& c, std::ostream* os) {
    *os << c.faults;
}

class FaultList : public SimTest, public ::testing::WithParamInterface<ListCase> {};

// Reads need no write bracket, so nothing is sent between SetFaults and the first read, which is
// therefore request 1.
TEST_P(FaultList, ActsOnTheRequestsItNames) {
    ASSERT_EQ(Sim().SetFaults(GetParam().faults), 1);
    EXPECT_EQ(Outcomes(static_cast<int>(GetParam().seen.size())), GetParam().seen);
}

using Seen = std::vector<std::string>;

// `kind:count@place` covers `count` requests from `place`, counted from 1: `fe:3@4` meets 4, 5 and
// 6. Entries without a place take the first requests in list order, so `drop:1,fe:2@5,echo:1`
// drops 1, echoes 2 and refuses 5 and 6. In `fe:3@2,ff:3@3` both cover 3 and 4; the earlier entry
// takes them and leaves `ff` only 5. Rejected requests use up places too.
INSTANTIATE_TEST_SUITE_P(
    Lists, FaultList,
    ::testing::Values(
        ListCase{"InTurn", "ff:2, drop:1,echo:1,reject:1,fe:1",
                 Seen{"ff", "ff", "none", "echo", "rejected", "fe", "ok", "ok"}},
        ListCase{"PlacedRefusals", "fe:3@4", Seen{"ok", "ok", "ok", "fe", "fe", "fe", "ok"}},
        ListCase{"PlacedOnTheFirst", "ff:1@1", Seen{"ff", "ok"}},
        ListCase{"PlacedLoss", "drop:2@2", Seen{"ok", "none", "none", "ok"}},
        ListCase{"PlacedEcho", "echo:1@3", Seen{"ok", "ok", "echo", "ok"}},
        ListCase{"PlacedRejection", "reject:2@2", Seen{"ok", "rejected", "rejected", "ok"}},
        ListCase{"PlacedBetweenRunsInTurn", "drop:1,fe:2@5,echo:1", Seen{"none", "echo", "ok", "ok", "fe", "fe", "ok"}},
        ListCase{"PlacedBeforeInTurnDoesNotMoveThem", "ff:1@9,fe:1", Seen{"fe", "ok"}},
        ListCase{"FirstInTheListWinsAnOverlap", "fe:3@2,ff:3@3", Seen{"ok", "fe", "fe", "fe", "ff", "ok"}},
        ListCase{"ZeroCountPlacesNothing", "fe:0@1,ff:1@2", Seen{"ok", "ff", "ok"}}),
    [](const auto& info) { return std::string(info.param.name); });

// An ignored request is answered as done, so only the memory tells: a placed one loses exactly that
// write, and a read it meets answers zeros.
TEST_F(FaultTest, IgnoreLosesThePlacedWriteWithoutAWord) {
    Begin();
    std::vector<std::uint8_t> expected = Area(SIM_AREA_KEYMAPS, 0, 9);
    // Set after Begin, so the write at address 0 is request 1 and the write at address 3 is
    // request 2, the one that is lost.
    ASSERT_EQ(Sim().SetFaults("ignore:1@2"), 1);
    const std::vector<std::uint8_t> other = {0xB1, 0xB2, 0xB3};
    // If memory already held these bytes, a lost write would look the same as an obeyed one.
    ASSERT_NE(std::vector<std::uint8_t>(expected.begin() + 3, expected.begin() + 6), other);
    EXPECT_EQ(Status(MatrixWrite()), 0x00);
    EXPECT_EQ(Status(MakeReport(0x08, 3, 3, other)), 0x00) << "answered as done";
    EXPECT_EQ(Status(MakeReport(0x08, 3, 6, other)), 0x00);
    std::copy(kPiece.begin(), kPiece.end(), expected.begin());
    // Bytes 3..5 of `expected` keep their old values, because the write meant for them is the
    // ignored one.
    std::copy(other.begin(), other.end(), expected.begin() + 6);
    EXPECT_EQ(Area(SIM_AREA_KEYMAPS, 0, 9), expected) << "only the second write is lost";

    const auto info = Area(SIM_AREA_INFO, 0, 44);
    // The zeros expected in the answer prove something only if the real block is not all zeros.
    ASSERT_NE(info, std::vector<std::uint8_t>(44, 0));
    ASSERT_EQ(Sim().SetFaults("ignore:1"), 1);
    ASSERT_EQ(WriteOne(MakeReport(0x03, 44)), 1);
    const auto answer = Inbox::Get().Wait(IsAnswer);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->data[3], 0x03);
    EXPECT_EQ(answer->data[7], 0x00);
    // The payload starts at byte 8, so the 44 bytes asked for end before byte 52.
    EXPECT_EQ(std::vector<std::uint8_t>(answer->data.begin() + 8, answer->data.begin() + 52),
              std::vector<std::uint8_t>(44, 0));
}

TEST_F(FaultTest, PlacesCountFromTheLatestList) {
    ASSERT_EQ(Sim().SetFaults("fe:1@2"), 1);
    // Uses up place 1 of the first list. If counting went on across SetFaults, the next read would
    // be request 2 and meet `fe` at once, instead of "ok" first.
    EXPECT_EQ(Outcomes(1), Seen{"ok"});
    ASSERT_EQ(Sim().SetFaults("fe:1@2"), 1);
    EXPECT_EQ(Outcomes(3), (Seen{"ok", "fe", "ok"}));
}

TEST_F(FaultTest, UnplugAtARequestTakesTheKeyboardAwayUntilPluggedInAgain) {
    // Both texts unplug at the third request: one names the place, the other has two single faults
    // ahead of it. Those two still let WriteOne return 1, so the same checks fit both.
    for (const char* faults : {"unplug@3", "fe:1,ff:1,unplug"}) {
        SCOPED_TRACE(faults);
        // Needed in each round, since the unplugging of the round before closed the bracket.
        Begin();
        Inbox::Get().Clear();
        const std::uint32_t reports = Sim().CommandReportCount();
        ASSERT_EQ(Sim().SetFaults(faults), 1);
        ASSERT_EQ(WriteOne(MakeReport(0x03, 44)), 1);
        ASSERT_EQ(WriteOne(MakeReport(0x03, 44)), 1);
        EXPECT_EQ(WriteOne(MatrixWrite()), 0) << "the third request finds no keyboard";
        // The answers of the first two requests may lie ahead of this notice; Wait passes over
        // them and leaves them in the inbox.
        const auto notice = Inbox::Get().Wait([](const Received& r) { return r.kind == DEVBRIDGE_NOTICE_COUNT; });
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->count, 0u);
        EXPECT_EQ(
            Sim().RequestGetDeviceCount(&UNIT_COMMAND, nullptr, 0, CallChecksum(UNIT_COMMAND, nullptr, 0), nullptr), 0);
        EXPECT_EQ(WriteOne(MakeReport(0x03, 44)), 0) << "it stays away";
        EXPECT_EQ(Sim().WriteBracketOpen(), 0) << "the write bracket went with it";
        // The request that met the unplugging and the later one are not counted, just the first
        // two.
        EXPECT_EQ(Sim().CommandReportCount(), reports + 2);
        EXPECT_NE(Area(SIM_AREA_KEYMAPS, 0, 3), kPiece);

        ASSERT_EQ(Sim().SetAttached(1), 1);
        // Without this, Status would take the oldest answer, which in the second round has status
        // 0xFE.
        Inbox::Get().Clear(); // the answers of the first two
        EXPECT_EQ(Status(MakeReport(0x03, 44)), 0x00);
    }
}

// Several of these texts begin with a valid entry, such as `drop:1,`. A list is taken whole or not
// at all: if the valid part were kept, the next read would lose its answer and Status would return
// -1 instead of 0xFE.
TEST_F(FaultTest, BadSyntaxIsRefusedAndKeepsTheFaultsSet) {
    ASSERT_EQ(Sim().SetFaults("fe:1"), 1);
    for (const char* bad :
         {"drop",        "drop:",  "drop:x",           "drop:1x",  "drop:-1", "bogus:1",   "drop:1,", ",drop:1",
          "drop:1;fe:1", "DROP:1", "drop:99999999999", "fe@3",     "fe:1@0",  "fe:1@",     "fe:1@x",  "fe:1@-2",
          "fe:1@2@3",    "@3",     "unplug:1",         "unplug@0", "unplug@", "unplug:1@2"}) {
        EXPECT_EQ(Sim().SetFaults(bad), 0) << bad;
    }
    EXPECT_EQ(Sim().SetFaults(nullptr), 0);
    EXPECT_EQ(Status(MakeReport(0x03, 44)), 0xFE) << "the earlier fault still applies";
    EXPECT_EQ(Status(MakeReport(0x03, 44)), 0x00);
}

TEST_F(FaultTest, EmptyTextClearsTheFaults) {
    // Five drops would leave the read below without an answer, giving -1, if the empty text did
    // not clear them.
    ASSERT_EQ(Sim().SetFaults("drop:5"), 1);
    ASSERT_EQ(Sim().SetFaults(""), 1);
    EXPECT_EQ(Status(MakeReport(0x03, 44)), 0x00);
}

TEST_F(FaultTest, FaultsFromTheEnvironmentApplyFromInit) {
    // Starting the library and registering the readers use up no places, so the first read after
    // Restart meets the first fault.
    Restart({{"DEVBRIDGE_SIM_FAULTS", "fe:1,reject:1"}});
    EXPECT_EQ(Status(MakeReport(0x03, 44)), 0xFE);
    EXPECT_EQ(WriteOne(MakeReport(0x03, 44)), 0);
    EXPECT_EQ(Status(MakeReport(0x03, 44)), 0x00);

    Restart({{"DEVBRIDGE_SIM_FAULTS", "ff:1@2,unplug@3"}});
    // Outcomes sees just a refused WriteOne at the unplugging and calls it "rejected"; the device
    // count of 0 below tells the two apart.
    EXPECT_EQ(Outcomes(3), (Seen{"ok", "ff", "rejected"}));
    EXPECT_EQ(Sim().RequestGetDeviceCount(&UNIT_COMMAND, nullptr, 0, CallChecksum(UNIT_COMMAND, nullptr, 0), nullptr),
              0);
}

TEST_F(FaultTest, UnparsableEnvironmentFaultsAreIgnored) {
    // Restart asserts that Init succeeds, so a bad text here doesn't keep the library from
    // starting.
    Restart({{"DEVBRIDGE_SIM_FAULTS", "drop:two"}});
    EXPECT_EQ(Status(MakeReport(0x03, 44)), 0x00);
}

TEST_F(FaultTest, RefusedCallsDoNotSpendAFault) {
    ASSERT_EQ(Sim().SetFaults("fe:1"), 1);
    const Report report = MakeReport(0x03, 44);
    // The call checksum is passed as 0 instead of the value from CallChecksum, so the library
    // refuses the call before any fault is looked at.
    EXPECT_LE(Sim().RequestWriteOne(&UNIT_COMMAND, nullptr, 0, report.data(), 64, 0, nullptr), 0);
    ASSERT_EQ(Sim().SetAttached(0), 1);
    // With the keyboard detached the write fails as well, and `fe:1` must still be waiting for the
    // first request that gets through.
    EXPECT_EQ(WriteOne(report), 0);
    ASSERT_EQ(Sim().SetAttached(1), 1);
    EXPECT_EQ(Status(report), 0xFE);
}

} // namespace
} // namespace quorvel::simtest
