// The entry points: argument and checksum checks, registrations, and where and when callbacks run.
#include <atomic>
#include <future>

#include "sim_support.h"

namespace quorvel::simtest {
namespace {

// Looks at the kind alone, not the tag, so a count notice sent to the wrong reader would match
// too; the tests that care compare the tag themselves.
bool IsCount(const Received& r) {
    return r.kind == DEVBRIDGE_NOTICE_COUNT;
}

// Needs kind and tag together: a count notice that strayed to the consumer reader would not match
// here, which is why the keyboard count test looks through the inbox snapshot for it.
bool IsConsumer(const Received& r) {
    return r.kind == DEVBRIDGE_NOTICE_DATA && r.tag == DEVBRIDGE_TAG_CONS;
}

const std::array<std::uint8_t, 2> kLedStatus = {0x05, 0x03};

// The checksum is taken over the same unit, callback, tag and bytes that are passed on, so a null
// callback has to go into the sum as null as well. Returns what the library returns: 1 for an
// accepted write, 0 when no keyboard is attached.
int32_t StatusWrite(std::span<const std::uint8_t> status, DeviceCallbackFn callback, std::uint32_t* requestId) {
    return Sim().RequestStatusWrite(&UNIT_LED, callback, DEVBRIDGE_TAG_LED, status.data(),
                                    static_cast<std::uint32_t>(status.size()),
                                    CallChecksum(UNIT_LED, callback, DEVBRIDGE_TAG_LED, status), requestId);
}

using EntryPointTest = SimTest;

// Every call that carries a checksum, made correctly (offset 0) or with a wrong checksum.
struct CheckedCall {
    const char* name;
    // The offset is added to the right checksum in 32-bit unsigned arithmetic, which wraps, so any
    // offset other than 0 is sure to give a different sum.
    std::function<int32_t(std::uint32_t offset)> call;
};

std::vector<CheckedCall> CheckedCalls() {
    // Static, as the lambdas run after this function has returned; being static, the report and
    // the buffer need no capture either.
    static const Report report = MakeReport(0x03, 44);
    static std::uint8_t statusBuffer[2];
    return {
        {"RequestGetDeviceCount",
         [](std::uint32_t off) {
             return Sim().RequestGetDeviceCount(&UNIT_COMMAND, nullptr, 0, CallChecksum(UNIT_COMMAND, nullptr, 0) + off,
                                                nullptr);
         }},
        {"RequestWriteOne",
         [](std::uint32_t off) {
             return Sim().RequestWriteOne(&UNIT_COMMAND, nullptr, 0, report.data(), 64,
                                          CallChecksum(UNIT_COMMAND, nullptr, 0, report) + off, nullptr);
         }},
        {"RequestWrite",
         [](std::uint32_t off) {
             return Sim().RequestWrite(&UNIT_COMMAND, nullptr, 0, report.data(), 64,
                                       CallChecksum(UNIT_COMMAND, nullptr, 0, report) + off, nullptr);
         }},
        {"RequestStatusWrite",
         [](std::uint32_t off) {
             return Sim().RequestStatusWrite(&UNIT_LED, nullptr, DEVBRIDGE_TAG_LED, kLedStatus.data(), 2,
                                             CallChecksum(UNIT_LED, nullptr, DEVBRIDGE_TAG_LED, kLedStatus) + off,
                                             nullptr);
         }},
        {"RequestStatusGet",
         [](std::uint32_t off) {
             // The buffer is output, so the sum covers only unit, callback and tag. The same sum
             // serves for any buffer size.
             return Sim().RequestStatusGet(&UNIT_LED, nullptr, 0, statusBuffer, 2,
                                           CallChecksum(UNIT_LED, nullptr, 0) + off, nullptr);
         }},
        {"RequestAsyncRead",
         [](std::uint32_t off) {
             // Throwaway id: the tests judge this call by its return value and by the number of
             // readers with the CONS tag. The call must name a callback, unlike the others in this
             // table, because a read without one is refused.
             std::uint32_t id = 0;
             return Sim().RequestAsyncRead(
                 &UNIT_CONSUMER, OtherRecordingCallback, DEVBRIDGE_TAG_CONS,
                 CallChecksum(UNIT_CONSUMER, OtherRecordingCallback, DEVBRIDGE_TAG_CONS) + off, &id);
         }},
    };
}

TEST_F(EntryPointTest, EveryCheckedCallIsRefusedWhenItsChecksumIsWrong) {
    for (const CheckedCall& c : CheckedCalls()) {
        // The counters are read anew for each entry, since the correct call that ends each round
        // may raise them.
        const std::uint32_t reports = Sim().CommandReportCount();
        const std::uint32_t leds = Sim().LedWriteCount(nullptr);
        const std::uint32_t readers = Sim().ReaderCount(DEVBRIDGE_TAG_CONS);
        // One too many, only the top bit flipped, and one too few: a right sum of 0x10 becomes
        // 0x11, 0x80000010 and 0x0F. A comparison that dropped the high or the low bits would let
        // one of these through.
        for (const std::uint32_t off : {1u, 0x80000000u, 0xFFFFFFFFu}) {
            EXPECT_LE(c.call(off), 0) << c.name << " with the checksum off by " << off;
        }
        EXPECT_EQ(Sim().CommandReportCount(), reports) << c.name;
        EXPECT_EQ(Sim().LedWriteCount(nullptr), leds) << c.name;
        EXPECT_EQ(Sim().ReaderCount(DEVBRIDGE_TAG_CONS), readers) << c.name;
        // Comes last because it takes effect and would spoil the comparisons above. It differs
        // from the refused calls only in the sum, which proves that the checksum was the reason
        // for the refusals.
        EXPECT_GT(c.call(0), 0) << c.name << " with the right checksum";
    }
}

TEST_F(EntryPointTest, ChecksumCoversCallbackTagAndData) {
    // The right sum for other arguments is the wrong sum for these.
    const Report report = MakeReport(0x03, 44);
    Report other = report;
    // One changed byte far behind the start of the report, so a sum that covered only the first
    // bytes would come out equal and the call would be accepted.
    other[40] = 1;
    EXPECT_LE(Sim().RequestWriteOne(&UNIT_COMMAND, nullptr, 0, report.data(), 64,
                                    CallChecksum(UNIT_COMMAND, nullptr, 0, other), nullptr),
              0);
    // Only the tag differs: the call passes 0, the sum was made for the CTRL tag.
    EXPECT_LE(Sim().RequestWriteOne(&UNIT_COMMAND, nullptr, 0, report.data(), 64,
                                    CallChecksum(UNIT_COMMAND, nullptr, DEVBRIDGE_TAG_CTRL, report), nullptr),
              0);
    // Only the callback differs: the call passes null, the sum was made for RecordingCallback.
    EXPECT_LE(Sim().RequestWriteOne(&UNIT_COMMAND, nullptr, 0, report.data(), 64,
                                    CallChecksum(UNIT_COMMAND, RecordingCallback, 0, report), nullptr),
              0);
    std::uint32_t id = 0;
    EXPECT_LE(Sim().RequestAsyncRead(&UNIT_COMMAND, RecordingCallback, DEVBRIDGE_TAG_CTRL,
                                     CallChecksum(UNIT_COMMAND, RecordingCallback, DEVBRIDGE_TAG_CONS), &id),
              0);
    // A refused registration must leave the caller's id untouched.
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(Sim().CommandReportCount(), 0u);
}

TEST_F(EntryPointTest, BadArgumentsFailWithoutACrash) {
    const Report report = MakeReport(0x03, 44);
    // Each altered unit differs from UNIT_COMMAND in a single field, so a refusal can be put down
    // to that field.
    DeviceUnit strange = UNIT_COMMAND;
    strange.usage = 0x0093;
    DeviceUnit otherSelector = UNIT_COMMAND;
    otherSelector.selector = 0x0E;
    std::uint32_t id = 0;
    std::uint8_t buffer[2] = {};

    struct Case {
        const char* name;
        std::function<int32_t()> call;
    };
    // Where a checksum can be computed it is the right one, so that the argument named in the case
    // is what gets refused. The 65-byte and 4 GiB cases pass 0 instead, because summing that many
    // bytes here would read past the end of the report.
    const Case cases[] = {
        {"WriteOne without a unit",
         [&] { return Sim().RequestWriteOne(nullptr, nullptr, 0, report.data(), 64, 0, nullptr); }},
        {"WriteOne without data",
         [&] {
             return Sim().RequestWriteOne(&UNIT_COMMAND, nullptr, 0, nullptr, 64,
                                          CallChecksum(UNIT_COMMAND, nullptr, 0), nullptr);
         }},
        {"WriteOne of 63 bytes",
         [&] {
             // The sum covers exactly the 63 bytes announced, which leaves the length as the only
             // thing wrong.
             return Sim().RequestWriteOne(&UNIT_COMMAND, nullptr, 0, report.data(), 63,
                                          CallChecksum(UNIT_COMMAND, nullptr, 0, std::span(report).first(63)), nullptr);
         }},
        {"WriteOne of 65 bytes (only 64 are ever read)",
         [&] { return Sim().RequestWriteOne(&UNIT_COMMAND, nullptr, 0, report.data(), 65, 0, nullptr); }},
        {"WriteOne of 4 GiB",
         [&] { return Sim().RequestWriteOne(&UNIT_COMMAND, nullptr, 0, report.data(), 0xFFFFFFFF, 0, nullptr); }},
        {"WriteOne on an unknown usage",
         [&] {
             return Sim().RequestWriteOne(&strange, nullptr, 0, report.data(), 64,
                                          CallChecksum(strange, nullptr, 0, report), nullptr);
         }},
        {"WriteOne with another selector",
         [&] {
             return Sim().RequestWriteOne(&otherSelector, nullptr, 0, report.data(), 64,
                                          CallChecksum(otherSelector, nullptr, 0, report), nullptr);
         }},
        {"WriteOne on the consumer unit",
         [&] {
             return Sim().RequestWriteOne(&UNIT_CONSUMER, nullptr, 0, report.data(), 64,
                                          CallChecksum(UNIT_CONSUMER, nullptr, 0, report), nullptr);
         }},
        {"StatusWrite of 3 bytes",
         [&] {
             // Three bytes from the report serve as a status that is one byte too long; kLedStatus
             // has only two to give.
             return Sim().RequestStatusWrite(&UNIT_LED, nullptr, 0, report.data(), 3,
                                             CallChecksum(UNIT_LED, nullptr, 0, std::span(report).first(3)), nullptr);
         }},
        {"StatusWrite on the command unit",
         [&] {
             return Sim().RequestStatusWrite(&UNIT_COMMAND, nullptr, 0, kLedStatus.data(), 2,
                                             CallChecksum(UNIT_COMMAND, nullptr, 0, kLedStatus), nullptr);
         }},
        {"StatusWrite without data",
         [&] {
             return Sim().RequestStatusWrite(&UNIT_LED, nullptr, 0, nullptr, 2, CallChecksum(UNIT_LED, nullptr, 0),
                                             nullptr);
         }},
        {"StatusGet into 1 byte",
         [&] {
             // One byte is too small for the two-byte status. The call has to refuse rather than
             // write past the length it was told.
             return Sim().RequestStatusGet(&UNIT_LED, nullptr, 0, buffer, 1, CallChecksum(UNIT_LED, nullptr, 0),
                                           nullptr);
         }},
        {"StatusGet into nothing",
         [&] {
             return Sim().RequestStatusGet(&UNIT_LED, nullptr, 0, nullptr, 2, CallChecksum(UNIT_LED, nullptr, 0),
                                           nullptr);
         }},
        {"AsyncRead without a callback",
         [&] {
             // A null callback is fine for the write calls, which then just report to nobody, but
             // a reader without one could never hear anything.
             return Sim().RequestAsyncRead(&UNIT_COMMAND, nullptr, DEVBRIDGE_TAG_CTRL,
                                           CallChecksum(UNIT_COMMAND, nullptr, DEVBRIDGE_TAG_CTRL), &id);
         }},
        {"AsyncRead on the LED unit",
         [&] {
             return Sim().RequestAsyncRead(&UNIT_LED, RecordingCallback, DEVBRIDGE_TAG_LED,
                                           CallChecksum(UNIT_LED, RecordingCallback, DEVBRIDGE_TAG_LED), &id);
         }},
        {"AsyncRead without a unit", [&] { return Sim().RequestAsyncRead(nullptr, RecordingCallback, 0, 0, &id); }},
        {"GetDeviceCount without a unit", [&] { return Sim().RequestGetDeviceCount(nullptr, nullptr, 0, 0, nullptr); }},
        {"GetDeviceCount on an unknown unit",
         [&] { return Sim().RequestGetDeviceCount(&strange, nullptr, 0, CallChecksum(strange, nullptr, 0), nullptr); }},
        {"SetFeature without data",
         [&] {
             return Sim().RequestStatusSetFeature(&UNIT_COMMAND, nullptr, 0, nullptr, 8,
                                                  CallChecksum(UNIT_COMMAND, nullptr, 0), nullptr);
         }},
        {"Delete of id 0", [&] { return Sim().DeleteRequestFromUnitId(0); }},
        {"Delete of an unknown id", [&] { return Sim().DeleteRequestFromUnitId(0xDEADBEEF); }},
        {"Delete of a null handle", [&] { return Sim().DeleteRequestFromHandle(nullptr); }},
        {"Delete of a handle never registered", [&] { return Sim().DeleteRequestFromHandle(OtherRecordingCallback); }},
    };
    // Zero and negative results both count as failure, so the cases do not pin down an error code.
    for (const Case& c : cases) {
        EXPECT_LE(c.call(), 0) << c.name;
    }
    // The refusals must also leave no trace: no id handed out, no report or LED write recorded,
    // and no reader left behind by the attempt on the LED unit.
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(Sim().CommandReportCount(), 0u);
    EXPECT_EQ(Sim().LedWriteCount(nullptr), 0u);
    EXPECT_EQ(Sim().ReaderCount(DEVBRIDGE_TAG_LED), 0u);
}

TEST_F(EntryPointTest, CallsBeforeInitFail) {
    // The fixture has already started the library, so the test has to end it first to reach the
    // state it is about.
    ASSERT_EQ(Sim().End(), 1);
    EXPECT_EQ(Sim().End(), 0) << "already ended";
    // The refused Init must not start the library by the way; the calls below would then succeed.
    EXPECT_EQ(Sim().Init(7), 0) << "the argument is 0";
    for (const CheckedCall& c : CheckedCalls()) {
        // The same table with correct checksums, so only the missing Init can be the reason for a
        // refusal.
        EXPECT_LE(c.call(0), 0) << c.name;
    }
    EXPECT_LE(Sim().Debug(3), 0);
    // This id and the callback below were registered until End, which makes these deletions differ
    // from those of ids that never existed.
    EXPECT_LE(Sim().DeleteRequestFromUnitId(ctrlId_), 0);
    EXPECT_LE(Sim().DeleteRequestFromHandle(RecordingCallback), 0);
    EXPECT_LE(Sim().RaiseConsumerEvent(0x02FF), 0);
    EXPECT_EQ(Sim().CommandReportCount(), 0u);
    // Started again so that the reader count speaks for the new session: a registration that
    // survived End would show up here.
    ASSERT_EQ(Sim().Init(0), 1);
    EXPECT_EQ(Sim().ReaderCount(DEVBRIDGE_TAG_CTRL), 0u) << "End released every registration";
}

TEST_F(EntryPointTest, DebugReturnsThePreviousLevel) {
    // The level starts at 0. Setting 2 returns that 0, and setting 0 returns the 2 and puts the
    // level back as it was.
    EXPECT_EQ(Sim().Debug(2), 0);
    EXPECT_EQ(Sim().Debug(0), 2);
}

TEST_F(EntryPointTest, CallbacksRunOnALibraryThreadNeverTheCallers) {
    // Three different causes of a callback are tried in turn: an answer, a consumer event and a
    // count notice.
    ASSERT_EQ(WriteOne(MakeReport(0x03, 44)), 1);
    const auto answer = Inbox::Get().Wait(IsAnswer);
    ASSERT_TRUE(answer);
    EXPECT_NE(answer->thread, std::this_thread::get_id());
    EXPECT_EQ(answer->tag, DEVBRIDGE_TAG_CTRL);
    // 64 bytes is the answer length as long as SetAnswerLength has not been called.
    EXPECT_EQ(answer->count, 64u);

    ASSERT_EQ(Sim().RaiseConsumerEvent(0x0401), 1);
    const auto event = Inbox::Get().Wait(IsConsumer);
    ASSERT_TRUE(event);
    EXPECT_NE(event->thread, std::this_thread::get_id());

    // The unplug has to come last, since a detached keyboard accepts neither reports nor consumer
    // events.
    ASSERT_EQ(Sim().SetAttached(0), 1);
    const auto count = Inbox::Get().Wait(IsCount);
    ASSERT_TRUE(count);
    EXPECT_NE(count->thread, std::this_thread::get_id());
}

TEST_F(EntryPointTest, AnswersReachEveryCommandReaderAndNoConsumerReader) {
    // A second reader on the same unit as the fixture's, with a tag and a callback of its own, so
    // that the two deliveries can be told apart in the inbox.
    const std::uint32_t second = Register(UNIT_COMMAND, 0x51525354, OtherRecordingCallback);
    ASSERT_NE(second, 0u);
    ASSERT_NE(second, ctrlId_);
    ASSERT_EQ(WriteOne(MakeReport(0x03, 44)), 1);
    EXPECT_TRUE(Inbox::Get().Wait(IsAnswer));
    const auto other = Inbox::Get().Wait([](const Received& r) { return r.tag == 0x51525354; });
    ASSERT_TRUE(other);
    EXPECT_EQ(other->callback, OtherRecordingCallback);
    EXPECT_EQ(other->data.size(), 64u);
    // A short limit, because the expected outcome is that nothing comes and the test sits out the
    // whole time.
    EXPECT_FALSE(Inbox::Get().Wait(IsConsumer, 50ms));
}

TEST_F(EntryPointTest, KeyboardCountChangesReachTheCommandReaders) {
    // On success this call returns the number of keyboards itself, so the 0 after the unplug is an
    // answer and not an error.
    EXPECT_EQ(Sim().RequestGetDeviceCount(&UNIT_COMMAND, nullptr, 0, CallChecksum(UNIT_COMMAND, nullptr, 0), nullptr),
              1);
    ASSERT_EQ(Sim().SetAttached(0), 1);
    auto notice = Inbox::Get().Wait(IsCount);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->tag, DEVBRIDGE_TAG_CTRL);
    EXPECT_EQ(notice->count, 0u);
    EXPECT_EQ(Sim().RequestGetDeviceCount(&UNIT_COMMAND, nullptr, 0, CallChecksum(UNIT_COMMAND, nullptr, 0), nullptr),
              0);
    EXPECT_EQ(WriteOne(MakeReport(0x03, 44)), 0) << "nothing to send to";
    EXPECT_EQ(StatusWrite(kLedStatus, nullptr, nullptr), 0);
    EXPECT_EQ(Sim().RaiseConsumerEvent(0x02FF), 0);

    // Setting the state it already has succeeds but must stay silent. An extra notice with count 0
    // would be picked up by the next wait, which expects 1.
    EXPECT_EQ(Sim().SetAttached(0), 1) << "no change";
    // Refused values must leave the state alone; the step to 1 below then still counts as a change
    // and raises its notice.
    EXPECT_EQ(Sim().SetAttached(2), 0) << "one keyboard at most";
    EXPECT_EQ(Sim().SetAttached(-1), 0);
    ASSERT_EQ(Sim().SetAttached(1), 1);
    notice = Inbox::Get().Wait(IsCount);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->count, 1u);
    EXPECT_FALSE(Inbox::Get().Wait(IsCount, 50ms)) << "one notice per change";
    for (const Received& r : Inbox::Get().Snapshot()) {
        EXPECT_NE(r.tag, DEVBRIDGE_TAG_CONS) << "the consumer reader gets no count notices";
    }
}

TEST_F(EntryPointTest, UnplugLosesAnswersStillOnTheirWay) {
    // 300 ms leaves ample time for the unplug to happen before the answer is due.
    ASSERT_EQ(Sim().SetLatencyUs(300000), 1);
    ASSERT_EQ(WriteOne(MakeReport(0x03, 44)), 1);
    ASSERT_EQ(Sim().SetAttached(0), 1);
    EXPECT_TRUE(Inbox::Get().Wait(IsCount));
    // Waits 200 ms longer than the latency, so a missing answer is lost and not merely late.
    EXPECT_FALSE(Inbox::Get().Wait(IsAnswer, 500ms));
}

// Joins the fixture with a parameter, so that each code runs as a test of its own on a freshly set
// up library.
class ConsumerEvent : public SimTest, public ::testing::WithParamInterface<std::uint16_t> {};

TEST_P(ConsumerEvent, ReachesTheConsumerReaderInTheReportRecord) {
    const std::uint16_t code = GetParam();
    ASSERT_EQ(Sim().RaiseConsumerEvent(code), 1);
    const auto event = Inbox::Get().Wait(IsConsumer);
    ASSERT_TRUE(event);
    ASSERT_EQ(event->consumerReport.size(), 2u);
    // The low byte comes first: 0x0401 arrives as 0x01, 0x04, and 0x01 | (0x04 << 8) gives 0x0401
    // again.
    EXPECT_EQ(event->consumerReport[0] | (event->consumerReport[1] << 8), code) << "little-endian code";
    // The count may be larger than the two bytes that carry the code, hence a lower bound and no
    // exact value.
    EXPECT_GE(event->count, 2u);
    EXPECT_FALSE(Inbox::Get().Wait(IsAnswer, 20ms)) << "nothing for the command reader";
}

INSTANTIATE_TEST_SUITE_P(Codes, ConsumerEvent,
                         ::testing::Values(0x02FF, 0x0401, 0x1801, 0x1802, 0x1803, 0x1804, 0x1810, 0x1811));

TEST_F(EntryPointTest, LedStatusWritesAreRecordedAndReadBack) {
    std::uint8_t last[2] = {};
    // Returns the number of writes and, given a buffer, copies the last status into it; the other
    // tests pass null and take only the number.
    EXPECT_EQ(Sim().LedWriteCount(last), 0u);
    std::uint32_t id = 0;
    ASSERT_EQ(StatusWrite(kLedStatus, RecordingCallback, &id), 1);
    // Differs from the first write in its second byte, so the checks below can tell which of the
    // two was kept. With neither callback nor id it adds no registration.
    ASSERT_EQ(StatusWrite(std::array<std::uint8_t, 2>{0x05, 0x02}, nullptr, nullptr), 1);
    EXPECT_EQ(Sim().LedWriteCount(last), 2u);
    EXPECT_EQ(last[0], 0x05);
    EXPECT_EQ(last[1], 0x02);

    std::uint8_t read[4] = {};
    // The buffer holds 4 bytes but the result is 2: the return value is the number of bytes
    // delivered, not the room offered.
    EXPECT_EQ(Sim().RequestStatusGet(&UNIT_LED, nullptr, 0, read, 4, CallChecksum(UNIT_LED, nullptr, 0), nullptr), 2);
    EXPECT_EQ(read[1], 0x02);

    // The write with a callback and a requestId holds a registration until it is deleted.
    EXPECT_NE(id, 0u);
    EXPECT_EQ(Sim().ReaderCount(DEVBRIDGE_TAG_LED), 1u);
    EXPECT_EQ(Sim().DeleteRequestFromUnitId(id), 1);
    EXPECT_EQ(Sim().DeleteRequestFromUnitId(id), 0) << "already gone";
    EXPECT_EQ(Sim().ReaderCount(DEVBRIDGE_TAG_LED), 0u);
}

TEST_F(EntryPointTest, DeletedReadersHearNothingMore) {
    EXPECT_EQ(Sim().DeleteRequestFromUnitId(ctrlId_), 1);
    // The report is still accepted and carried out; its answer simply has no reader left.
    ASSERT_EQ(WriteOne(MakeReport(0x03, 44)), 1);
    EXPECT_FALSE(Inbox::Get().Wait(IsAnswer, 100ms));

    // A new registration gets a new id; the old one stays unknown.
    const std::uint32_t again = Register(UNIT_COMMAND, DEVBRIDGE_TAG_CTRL);
    // Ids are not handed out a second time here, so a caller holding the old id cannot delete
    // somebody else's registration by mistake.
    EXPECT_NE(again, ctrlId_);
    EXPECT_EQ(Sim().DeleteRequestFromUnitId(ctrlId_), 0);

    // By handle: every registration made with that callback.
    Register(UNIT_CONSUMER, DEVBRIDGE_TAG_CONS, OtherRecordingCallback);
    EXPECT_EQ(Sim().DeleteRequestFromHandle(RecordingCallback), 2); // `again` and the fixture's CONS reader
    ASSERT_EQ(Sim().RaiseConsumerEvent(0x02FF), 1);
    // The event still goes out, now only to the reader whose callback was not the one deleted.
    const auto event = Inbox::Get().Wait(IsConsumer);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->callback, OtherRecordingCallback);
    EXPECT_FALSE(Inbox::Get().Wait(IsConsumer, 50ms));
}

TEST_F(EntryPointTest, LongerAnswersCarryTheReportThenZeros) {
    // 100 bytes are the 64 of the report and 36 more, which have to be zero and not leftover
    // memory.
    ASSERT_EQ(Sim().SetAnswerLength(100), 1);
    ASSERT_EQ(WriteOne(MakeReport(0x03, 44)), 1);
    const auto answer = Inbox::Get().Wait(IsAnswer);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->count, 100u);
    ASSERT_EQ(answer->data.size(), 100u);
    EXPECT_EQ(answer->data[3], 0x03);
    EXPECT_TRUE(std::all_of(answer->data.begin() + 64, answer->data.end(), [](auto b) { return b == 0; }));
    // The length must be at least 1; the control test below shows that 4097 is too long.
    EXPECT_EQ(Sim().SetAnswerLength(0), 0);
}

TEST_F(EntryPointTest, RequestWriteTakesAShortCommandReportPadded) {
    const Report full = MakeReport(0x03, 44);
    // RequestWrite takes these 8 bytes where RequestWriteOne refuses even 63.
    const std::span<const std::uint8_t> shortReport(full.data(), 8); // bytes 8..63 are 0 anyway
    // Length and checksum both describe the 8 bytes passed, not the 64 they are padded to. The sum
    // has to be made before any padding.
    ASSERT_EQ(Sim().RequestWrite(&UNIT_COMMAND, nullptr, 0, shortReport.data(), 8,
                                 CallChecksum(UNIT_COMMAND, nullptr, 0, shortReport), nullptr),
              1);
    const auto answer = Inbox::Get().Wait(IsAnswer);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->data[7], 0x00);
    // The data of an answer starts at byte 8, so this is its byte 11. A value other than 0 there
    // shows that the short report was really carried out and not just echoed with zeros behind it.
    EXPECT_EQ(answer->data[8 + 11], 64);
}

TEST_F(EntryPointTest, BankSwitchCallbackMayCallBackIntoTheLibrary) {
    // What the program does on the bank key: from inside the callback, delete the last LED
    // registration and write the LED status again, registering anew.
    std::atomic<std::uint32_t> ledId = 0;
    // Atomic, because the hook adds to it on a library thread while the test reads it on its own.
    std::atomic<int> results = 0;
    Inbox::Get().SetHook([&](const DeviceNotice& notice) {
        // Lets only consumer events through. The answers to the report sent below reach this hook
        // too, and without the filter each of them would send another report, without end.
        if (notice.request->tag != DEVBRIDGE_TAG_CONS) {
            return;
        }
        // On the first event the id is still 0, which the library refuses without harm, so the
        // result is not added up. On the second event it is the registration made during the
        // first.
        Sim().DeleteRequestFromUnitId(ledId);
        std::uint32_t id = 0;
        results += StatusWrite(kLedStatus, RecordingCallback, &id);
        ledId = id;
        results += WriteOne(MakeReport(0x03, 44)); // and even a transaction
    });
    ASSERT_EQ(Sim().RaiseConsumerEvent(0x02FF), 1);
    // The second event is the one that replaces a registration; one alone would only create it.
    ASSERT_EQ(Sim().RaiseConsumerEvent(0x02FF), 1);
    EXPECT_TRUE(Inbox::Get().Wait(IsConsumer));
    EXPECT_TRUE(Inbox::Get().Wait(IsConsumer));
    EXPECT_TRUE(Inbox::Get().Wait(IsAnswer));
    EXPECT_TRUE(Inbox::Get().Wait(IsAnswer));
    // Two events with two accepted calls each, and every accepted call returns 1.
    EXPECT_EQ(results, 4);
    EXPECT_EQ(Sim().LedWriteCount(nullptr), 2u);
    EXPECT_EQ(Sim().ReaderCount(DEVBRIDGE_TAG_LED), 1u) << "the first LED registration was replaced";
}

TEST_F(EntryPointTest, CallbackMayDeleteItsOwnRegistration) {
    std::promise<int32_t> result;
    // A promise can be set only once and a second set_value throws, so just the first notice for
    // this tag may get through.
    std::atomic<bool> once = false;
    Inbox::Get().SetHook([&](const DeviceNotice& notice) {
        if (notice.request->tag == DEVBRIDGE_TAG_CTRL && !once.exchange(true)) {
            // A deletion normally waits for a callback running on its registration. Here that
            // callback is the caller itself, so waiting would never end.
            result.set_value(Sim().DeleteRequestFromUnitId(ctrlId_));
        }
    });
    ASSERT_EQ(WriteOne(MakeReport(0x03, 44)), 1);
    // Taking the future after the callback may already have run is fine, since the promise keeps
    // the value until it is asked for.
    auto future = result.get_future();
    ASSERT_EQ(future.wait_for(2s), std::future_status::ready) << "deadlocked in its own deletion";
    EXPECT_EQ(future.get(), 1);
    EXPECT_EQ(Sim().ReaderCount(DEVBRIDGE_TAG_CTRL), 0u);
}

// Holds the callback of one answer until released, to act while a delivery is in flight.
class HeldCallback {
public:
    // Only the first data notice with the CTRL tag is held. The exchange stands last in the
    // condition, so a notice of another kind or tag does not use up the one hold, and later
    // answers pass straight through.
    HeldCallback() {
        Inbox::Get().SetHook([this](const DeviceNotice& notice) {
            if (notice.kind != DEVBRIDGE_NOTICE_DATA || notice.request->tag != DEVBRIDGE_TAG_CTRL ||
                used_.exchange(true)) {
                return;
            }
            entered_.set_value();
            releasedFuture_.wait();
            // Set before left_ is signalled and before the hook returns, so whoever waited for the
            // callback to finish is sure to see it as true.
            returned_ = true;
            left_.set_value();
        });
    }
    // The hook is taken out first, so that later notices no longer find it. Releasing here covers
    // a test that stops early at a failed assertion, where the library thread would otherwise stay
    // blocked. If no answer was ever held, left_ is never set and waiting for it would hang, hence
    // the check of used_.
    ~HeldCallback() {
        Inbox::Get().SetHook({});
        if (used_) {
            Release();
            leftFuture_.wait(); // the hook runs on this object until it has left
        }
    }
    // Returns once the library thread is inside the callback. It has to be void because ASSERT_EQ
    // leaves the function with a plain return.
    void WaitEntered() { ASSERT_EQ(enteredFuture_.wait_for(2s), std::future_status::ready); }
    // May be called more than once: the tests call it and the destructor calls it again, but a
    // second set_value on the promise would throw.
    void Release() {
        if (!released_.exchange(true)) {
            release_.set_value();
        }
    }
    // Read right after Delete or End has returned, to show that the callback had finished by then.
    bool Returned() const { return returned_; }

private:
    std::atomic<bool> used_ = false;
    std::atomic<bool> released_ = false;
    std::atomic<bool> returned_ = false;
    std::promise<void> entered_;
    std::promise<void> release_;
    std::promise<void> left_;
    // The futures are made from the promises above, and members are initialised in the order of
    // declaration, so they have to stay below them.
    std::future<void> enteredFuture_ = entered_.get_future();
    std::shared_future<void> releasedFuture_ = release_.get_future().share();
    std::future<void> leftFuture_ = left_.get_future();
};

TEST_F(EntryPointTest, DeleteWaitsForACallbackInFlightOnItsRegistration) {
    HeldCallback held;
    ASSERT_EQ(WriteOne(MakeReport(0x03, 44)), 1);
    held.WaitEntered();

    // Runs on a thread of its own, because the call is meant to block until the Release further
    // down. Made directly, it would never let the test get there.
    auto deleted = std::async(std::launch::async, [this] { return Sim().DeleteRequestFromUnitId(ctrlId_); });
    EXPECT_EQ(deleted.wait_for(100ms), std::future_status::timeout) << "returned while the callback still runs";
    held.Release();
    EXPECT_EQ(deleted.get(), 1);
    // Together with the timeout above this shows both sides: the deletion blocked during the
    // callback and came back only after it.
    EXPECT_TRUE(held.Returned());

    ASSERT_EQ(WriteOne(MakeReport(0x03, 44)), 1);
    Inbox::Get().Clear();
    EXPECT_FALSE(Inbox::Get().Wait(IsAnswer, 100ms)) << "no callback after the registration is gone";
}

TEST_F(EntryPointTest, DeleteOfAnotherRegistrationDoesNotWait) {
    HeldCallback held;
    ASSERT_EQ(WriteOne(MakeReport(0x03, 44)), 1);
    held.WaitEntered();
    // Called directly on the test thread on purpose. If it waited for the held callback, the test
    // would hang here, as the release comes only afterwards.
    EXPECT_EQ(Sim().DeleteRequestFromUnitId(consId_), 1);
    held.Release();
}

TEST_F(EntryPointTest, EndWaitsForACallbackInFlight) {
    HeldCallback held;
    ASSERT_EQ(WriteOne(MakeReport(0x03, 44)), 1);
    held.WaitEntered();
    // On its own thread for the same reason as the deletion above: it cannot return before the
    // callback is released.
    auto ended = std::async(std::launch::async, [] { return Sim().End(); });
    EXPECT_EQ(ended.wait_for(100ms), std::future_status::timeout);
    held.Release();
    EXPECT_EQ(ended.get(), 1);
    EXPECT_TRUE(held.Returned());
}

TEST_F(EntryPointTest, EndFromInsideACallbackReturns) {
    std::promise<int32_t> result;
    std::atomic<bool> once = false;
    Inbox::Get().SetHook([&](const DeviceNotice& notice) {
        if (notice.request->tag == DEVBRIDGE_TAG_CTRL && !once.exchange(true)) {
            // End also waits for running callbacks, so when called from one it must leave out the
            // one it is in.
            result.set_value(Sim().End());
        }
    });
    ASSERT_EQ(WriteOne(MakeReport(0x03, 44)), 1);
    auto future = result.get_future();
    ASSERT_EQ(future.wait_for(2s), std::future_status::ready);
    EXPECT_EQ(future.get(), 1);
    EXPECT_LE(WriteOne(MakeReport(0x03, 44)), 0) << "ended";
    // The library starts again cleanly.
    Inbox::Get().SetHook({});
    // Sends a report after the restart and checks its outcome, so that a library left half stopped
    // by the End inside the callback would be noticed.
    Restart();
    EXPECT_EQ(Status(MakeReport(0x03, 44)), 0x00);
}

TEST_F(EntryPointTest, RequestsFromSeveralThreadsAreEachAnsweredOnce) {
    constexpr int kThreads = 4;
    constexpr int kEach = 100;
    std::vector<std::thread> senders;
    std::atomic<int> accepted = 0;
    for (int t = 0; t < kThreads; ++t) {
        senders.emplace_back([t, &accepted] {
            for (int i = 0; i < kEach; ++i) {
                // The thread number goes in as the address, so each answer can be traced to its
                // sender. It is captured by value because the loop goes on changing t while the
                // thread runs; the counter is shared by reference and atomic.
                accepted += WriteOne(MakeReport(0x07, 1, static_cast<std::uint16_t>(t)));
            }
        });
    }
    for (std::thread& sender : senders) {
        sender.join();
    }
    EXPECT_EQ(accepted, kThreads * kEach);
    std::array<int, kThreads> answered{};
    for (int i = 0; i < kThreads * kEach; ++i) {
        const auto answer = Inbox::Get().Wait(IsAnswer);
        ASSERT_TRUE(answer) << "after " << i << " answers";
        // The answer repeats the address in byte 5; with addresses 0 to 3 this one byte is enough.
        const int address = answer->data[5];
        ASSERT_LT(address, kThreads);
        // Compares the data with the key area at that address, so an answer carrying the address
        // of one request and the data of another would fail.
        EXPECT_EQ(answer->data[8], Area(SIM_AREA_KEYMAPS, static_cast<std::uint32_t>(address), 1)[0]);
        ++answered[static_cast<std::size_t>(address)];
    }
    // Counted per sender: a total of 400 alone would also come out if one thread got 101 answers
    // and another 99.
    EXPECT_EQ(answered, (std::array<int, kThreads>{kEach, kEach, kEach, kEach}));
    EXPECT_EQ(Sim().CommandReportCount(), static_cast<std::uint32_t>(kThreads * kEach));
}

TEST_F(EntryPointTest, ControlApiRefusesAccessOutsideTheAreas) {
    std::uint8_t buffer[64] = {};
    struct Case {
        const char* name;
        int32_t area;
        std::uint32_t offset;
        std::uint32_t length;
    };
    // Most cases overrun by a single byte, for example 40 + 5 = 45 of 44, or 1131 + 4 = 1135 of
    // 1134. In the wrapping case 0xFFFFFFF0 + 32 becomes 0x10 in 32 bits, which would look well
    // inside the area if the sum were checked without regard to overflow.
    const Case cases[] = {
        {"information block past its end", SIM_AREA_INFO, 40, 5},
        {"lighting past its end", SIM_AREA_LIGHTING, 126, 1},
        {"key matrices past their end", SIM_AREA_KEYMAPS, 1134 - 3, 4},
        {"factory matrix past its end", SIM_AREA_FACTORY_KEYMAP, 378, 1},
        {"key colours past their end", SIM_AREA_KEY_COLOURS, 1536 - 1, 2},
        {"macro area past its end", SIM_AREA_MACROS, 32640 - 63, 64},
        {"offset that wraps around", SIM_AREA_MACROS, 0xFFFFFFF0u, 32},
        {"area -1", -1, 0, 1},
        {"area 6", 6, 0, 1},
    };
    for (const Case& c : cases) {
        // Reading and writing have to keep to the same limits, so each case tries both.
        EXPECT_EQ(Sim().ReadArea(c.area, c.offset, buffer, c.length), 0) << c.name;
        EXPECT_EQ(Sim().WriteArea(c.area, c.offset, buffer, c.length), 0) << c.name;
    }
    EXPECT_EQ(Sim().ReadArea(SIM_AREA_INFO, 0, nullptr, 4), 0);
    EXPECT_EQ(Sim().WriteArea(SIM_AREA_INFO, 0, nullptr, 4), 0);
    EXPECT_EQ(Sim().SetAnswerLength(4097), 0);
    // The last byte of each area is within reach.
    for (const auto& [area, size] : std::vector<std::pair<int32_t, std::uint32_t>>{{SIM_AREA_INFO, 44},
                                                                                   {SIM_AREA_LIGHTING, 126},
                                                                                   {SIM_AREA_KEYMAPS, 1134},
                                                                                   {SIM_AREA_FACTORY_KEYMAP, 378},
                                                                                   {SIM_AREA_KEY_COLOURS, 1536},
                                                                                   {SIM_AREA_MACROS, 32640}}) {
        // Offset plus length is exactly the size here, for example 43 + 1 = 44, which must still
        // be allowed; a limit one too strict would fail.
        EXPECT_EQ(Sim().ReadArea(area, size - 1, buffer, 1), 1) << "area " << area;
    }
}

} // namespace
} // namespace quorvel::simtest
