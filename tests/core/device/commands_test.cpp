/*
 * Checks the exact reports that the keyboard commands send to a simulated keyboard, and the
 * results and data they hand back. Tests issue commands through `commands`, or raw reports through
 * `link`, and look at the other side through `sim`, whose trace, report counter and memory areas
 * do not depend on the code under test. The usual path is to take a trace mark, run a command,
 * fetch the writes since the mark and compare them field by field with ExpectPieces. Writes to the
 * keyboard's areas are bracketed by Begin and End, which Inside strips before the comparison. Two
 * parameterised suites cover the key matrix reads and the transport faults.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <chrono>
#include <functional>
#include <numeric>
#include <vector>

#include "device_fixture.h"

namespace quorvel::test {
namespace {

// Bytes beyond the given head are zero, so comparing with the result also checks that the rest of
// a report is empty. The head must not be longer than a report.
DeviceReport Report(std::initializer_list<std::uint8_t> head) {
    DeviceReport report{};
    std::copy(head.begin(), head.end(), report.begin());
    return report;
}

// Starts after bytes 1 and 2, which hold the checksum itself. The 61 bytes add up to at most 61 *
// 255 = 15555, so the mask cuts nothing from a real report.
std::uint16_t SumOfBytes3To63(const DeviceReport& report) {
    return static_cast<std::uint16_t>(std::accumulate(report.begin() + 3, report.end(), 0u) & 0xFFFFu);
}

// The low byte comes first, in byte 5.
std::uint16_t AddressOf(const DeviceReport& report) {
    return static_cast<std::uint16_t>(report[5] | (report[6] << 8));
}

// The step of 7 repeats a value only after 256 bytes. Neighbouring 56-byte pieces therefore start
// with different values (56 * 7 = 392, or 136 modulo 256), and a swapped or repeated piece shows
// up in a comparison.
std::vector<std::uint8_t> Pattern(std::size_t n, std::uint8_t seed) {
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i) {
        bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    }
    return bytes;
}

/// The reports between (not including) the bracket's CMD_BEGIN and CMD_END.
std::vector<DeviceReport> Inside(const std::vector<DeviceReport>& writes) {
    // The size is tested first because front() and back() need a non-empty vector. After a failure
    // the caller goes on with an empty list, which its own size checks then report.
    if (writes.size() < 2 || writes.front()[3] != CMD_BEGIN || writes.back()[3] != CMD_END) {
        ADD_FAILURE() << "expected a CMD_BEGIN/CMD_END bracket";
        return {};
    }
    return {writes.begin() + 1, writes.end() - 1};
}

// Expects one report for each entry of lengths, each addressed right after the piece before it,
// starting at base. With `written` given, the payloads must be its consecutive slices, padded with
// zeros; without it the reports are read requests, whose payload must be all zero.
void ExpectPieces(const std::vector<DeviceReport>& writes, std::uint8_t command, std::uint16_t base,
                  const std::vector<std::size_t>& lengths, std::span<const std::uint8_t> written = {}) {
    // Keeps lengths[i] in range below. A failure leaves only this helper, so the calling test
    // carries on.
    ASSERT_EQ(writes.size(), lengths.size());
    std::size_t offset = 0;
    for (std::size_t i = 0; i < writes.size(); ++i) {
        const DeviceReport& w = writes[i];
        SCOPED_TRACE("piece " + std::to_string(i));
        EXPECT_EQ(w[0], REPORT_ID);
        EXPECT_EQ(w[3], command);
        EXPECT_EQ(w[4], lengths[i]);
        EXPECT_EQ(AddressOf(w), base + offset);
        EXPECT_EQ(w[7], 0);
        // The checksum is stored low byte first and must match the sum taken over the report as
        // sent.
        EXPECT_EQ(w[1] | (w[2] << 8), SumOfBytes3To63(w));
        if (!written.empty()) {
            // For the second matrix piece the offset is 56, so payload bytes 8 to 63 are compared
            // with bytes 56 to 111 of the data.
            EXPECT_TRUE(std::equal(w.begin() + 8, w.begin() + 8 + lengths[i], written.begin() + offset));
            EXPECT_TRUE(std::all_of(w.begin() + 8 + lengths[i], w.end(), [](auto b) { return b == 0; }));
        } else {
            EXPECT_TRUE(std::all_of(w.begin() + 8, w.end(), [](auto b) { return b == 0; }));
        }
        offset += lengths[i];
    }
}

// A key matrix of 378 bytes: six full pieces make 336, and 42 bytes remain.
const std::vector<std::size_t> MATRIX_PIECES = {56, 56, 56, 56, 56, 56, 42};

TEST(DeviceReport, ChecksumKeepsTheLowSixteenBitsOfBytes3To63) {
    const std::vector<std::uint8_t> payload(PIECE_BYTES, 0xFF);
    const DeviceReport report = BuildRequest(0xFF, 0xFF, 0xFFFF, payload);
    // That is 60 * 255 = 15300, or 0x3BC4, so byte 1 holds 0xC4 and byte 2 holds 0x3B.
    const unsigned sum = 0xFF + 0xFF + 0xFF + 0xFF + 56 * 0xFF; // command, length, address, payload
    EXPECT_EQ(report[1] | (report[2] << 8), sum & 0xFFFF);
    EXPECT_EQ(report[7], 0);
    // The 80-byte payload is longer than the 56 bytes a report has room for; byte 63 is the last
    // one that can be filled.
    const DeviceReport longPayload = BuildRequest(CMD_WRITE_MACROS, 56, 0, std::vector<std::uint8_t>(80, 0xAB));
    EXPECT_EQ(longPayload[63], 0xAB) << "the payload fills bytes 8..63";
}

using CommandsTest = DeviceTest;

TEST_F(CommandsTest, BeginAndReadDeviceInfoGoOutAsTheirExactBytes) {
    std::size_t mark = sim->TraceMark();
    EXPECT_EQ(commands->Begin(), RESULT_DONE);
    auto writes = sim->WritesSince(mark);
    ASSERT_EQ(writes.size(), 1u);
    // The checksum 0x0001 is just the command byte 0x01, as all other summed bytes are zero.
    EXPECT_EQ(writes[0], Report({0x04, 0x01, 0x00, 0x01}));

    std::array<std::uint8_t, DEVICE_INFO_BYTES> info{};
    std::array<std::uint8_t, DEVICE_INFO_BYTES> expected{};
    // Read straight from the simulator, so the expected bytes do not pass through the command
    // being tested.
    ASSERT_EQ(sim->readArea(SIM_AREA_INFO, 0, expected.data(), expected.size()), 1);
    // A new mark leaves the Begin report out of the next comparison.
    mark = sim->TraceMark();
    EXPECT_EQ(commands->ReadDeviceInfo(info), RESULT_DONE);
    writes = sim->WritesSince(mark);
    ASSERT_EQ(writes.size(), 1u);
    // Command 0x03 plus length 0x2C gives the checksum 0x2F.
    EXPECT_EQ(writes[0], Report({0x04, 0x2F, 0x00, 0x03, 0x2C}));
    EXPECT_EQ(info, expected);
    EXPECT_EQ(commands->End(), RESULT_DONE);
}

TEST_F(CommandsTest, EndPausesBeforeItIsSent) {
    ASSERT_EQ(commands->Begin(), RESULT_DONE);
    // The clock starts after Begin, so only the time spent in End counts. Only a lower bound is
    // checked, which a slow machine cannot break.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(commands->End(), RESULT_DONE);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(10));
}

struct MatrixRead {
    const char* name;
    std::uint8_t command;
    int area;
    int profile; // -1: the factory matrix
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MatrixRead; without it a failure would print the raw bytes of the struct.
void PrintTo(const MatrixRead& c, std::ostream* out) {
    *out << c.name;
}

// The parameter comes in through WithParamInterface because DeviceTest already brings the
// GoogleTest base class; TestWithParam would add it a second time.
class MatrixReadTest : public DeviceTest, public ::testing::WithParamInterface<MatrixRead> {};

TEST_P(MatrixReadTest, ReadsSevenPiecesFromTheProfilesBase) {
    const MatrixRead& c = GetParam();
    // Profiles lie one after another, 378 bytes each: 0, 378 and 756. The factory matrix has its
    // own area and starts at 0.
    const auto base = static_cast<std::uint16_t>(c.profile < 0 ? 0 : KEY_MATRIX_BYTES * c.profile);
    // The seed differs for each case (0x2F for the factory matrix, 0x30 to 0x32 for the profiles),
    // so data read from the wrong profile does not match.
    const auto stored = Pattern(KEY_MATRIX_BYTES, static_cast<std::uint8_t>(0x30 + c.profile));
    // Stored through the simulator, so the read is tested without relying on WriteKeymap.
    ASSERT_EQ(sim->writeArea(c.area, base, stored.data(), KEY_MATRIX_BYTES), 1);

    std::array<std::uint8_t, KEY_MATRIX_BYTES> buffer{};
    const std::size_t mark = sim->TraceMark();
    const int result = c.profile < 0 ? commands->ReadDefaultKeymap(buffer) : commands->ReadKeymap(buffer, c.profile);
    EXPECT_EQ(result, RESULT_DONE);
    const auto writes = sim->WritesSince(mark);
    // Reads are sent without a Begin/End bracket here, so the writes are compared as they are.
    ExpectPieces(writes, c.command, base, MATRIX_PIECES);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), stored.begin()));
    // Address 756 is 0x02F4. The literal bytes pin the byte order without going through AddressOf.
    if (c.profile == 2) {
        // ExpectPieces may have failed on an empty list and returned, so writes[0] needs its own
        // guard.
        ASSERT_FALSE(writes.empty());
        EXPECT_EQ(writes[0][5], 0xF4);
        EXPECT_EQ(writes[0][6], 0x02);
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, MatrixReadTest,
                         ::testing::Values(MatrixRead{"Factory", CMD_READ_DEFAULT_KEYMAP, SIM_AREA_FACTORY_KEYMAP, -1},
                                           MatrixRead{"Profile0", CMD_READ_KEYMAP, SIM_AREA_KEYMAPS, 0},
                                           MatrixRead{"Profile1", CMD_READ_KEYMAP, SIM_AREA_KEYMAPS, 1},
                                           MatrixRead{"Profile2", CMD_READ_KEYMAP, SIM_AREA_KEYMAPS, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandsTest, WritesProfile2sKeyMatrixFromAddress756) {
    const auto matrix = Pattern(KEY_MATRIX_BYTES, 0x55);
    const std::size_t mark = sim->TraceMark();
    ASSERT_EQ(commands->Begin(), RESULT_DONE);
    // The span is built by hand because a vector does not convert implicitly to a span of fixed
    // length.
    EXPECT_EQ(
        commands->WriteKeymap(std::span<const std::uint8_t, KEY_MATRIX_BYTES>(matrix.data(), KEY_MATRIX_BYTES), 2),
        RESULT_DONE);
    ASSERT_EQ(commands->End(), RESULT_DONE);
    // The seven addresses run from 756 to 756 + 336 = 1092.
    ExpectPieces(Inside(sim->WritesSince(mark)), CMD_WRITE_KEYMAP, 756, MATRIX_PIECES, matrix);

    std::vector<std::uint8_t> stored(KEY_MATRIX_BYTES);
    ASSERT_EQ(sim->readArea(SIM_AREA_KEYMAPS, 756, stored.data(), KEY_MATRIX_BYTES), 1);
    EXPECT_EQ(stored, matrix);
}

TEST_F(CommandsTest, MacroTransfersCutAt56Bytes) {
    // The two sides of the piece limit: 56 bytes fill one report, and byte 57 needs a second one
    // at address 56.
    for (std::size_t count : {std::size_t{56}, std::size_t{57}}) {
        SCOPED_TRACE(count);
        // The count is also the seed, so bytes left in the keyboard by the first round cannot pass
        // for those of the second.
        const auto macros = Pattern(count, static_cast<std::uint8_t>(count));
        std::size_t mark = sim->TraceMark();
        ASSERT_EQ(commands->Begin(), RESULT_DONE);
        EXPECT_EQ(commands->WriteMacros(macros), RESULT_DONE);
        ASSERT_EQ(commands->End(), RESULT_DONE);
        const std::vector<std::size_t> pieces =
            count == 56 ? std::vector<std::size_t>{56} : std::vector<std::size_t>{56, 1};
        ExpectPieces(Inside(sim->WritesSince(mark)), CMD_WRITE_MACROS, 0, pieces, macros);

        std::vector<std::uint8_t> back(count);
        mark = sim->TraceMark();
        EXPECT_EQ(commands->ReadMacros(back), RESULT_DONE);
        ExpectPieces(sim->WritesSince(mark), CMD_READ_MACROS, 0, pieces);
        EXPECT_EQ(back, macros);
    }
}

TEST_F(CommandsTest, EmptyMacroTransferAndOutOfRangeProfileSendNothing) {
    std::array<std::uint8_t, KEY_MATRIX_BYTES> matrix{};
    // The counter must not move at all, which shows that the arguments are checked before anything
    // is sent.
    const std::uint32_t before = sim->commandReportCount();
    EXPECT_EQ(commands->WriteMacros({}), RESULT_DONE);
    EXPECT_EQ(commands->ReadMacros({}), RESULT_DONE);
    // Valid profiles are 0 to 2, so 3 and -1 are the nearest values outside the range.
    for (int profile : {3, -1, 100}) {
        SCOPED_TRACE(profile);
        EXPECT_EQ(commands->ReadKeymap(matrix, profile), RESULT_SLOT_OUT_OF_RANGE);
        EXPECT_EQ(commands->WriteKeymap(matrix, profile), RESULT_SLOT_OUT_OF_RANGE);
    }
    EXPECT_EQ(sim->commandReportCount(), before);
}

TEST_F(CommandsTest, SingleReportCommandsFillTheirFields) {
    // 42 bytes leave 14 payload bytes unused, which ExpectPieces requires to be zero.
    const auto lighting = Pattern(42, 0x11);
    const auto colours = Pattern(54, 0x22);
    const std::size_t mark = sim->TraceMark();
    ASSERT_EQ(commands->Begin(), RESULT_DONE);
    EXPECT_EQ(commands->WriteLighting(lighting, 84), RESULT_DONE);
    EXPECT_EQ(commands->WriteKeyColours(colours, 18, 1), RESULT_DONE);
    ASSERT_EQ(commands->End(), RESULT_DONE);
    const auto writes = Inside(sim->WritesSince(mark));
    ASSERT_EQ(writes.size(), 2u);
    // Each report is checked as a list of one, since the two differ in command and address.
    ExpectPieces({writes[0]}, CMD_WRITE_LIGHTING, 84, {42}, lighting);
    // The arguments 18 and 1 lead to address 512 + 54 = 566.
    ExpectPieces({writes[1]}, CMD_WRITE_KEY_COLOURS, 512 + 3 * 18, {54}, colours);

    std::vector<std::uint8_t> stored(54);
    ASSERT_EQ(sim->readArea(SIM_AREA_KEY_COLOURS, 512 + 54, stored.data(), 54), 1);
    EXPECT_EQ(stored, colours);

    // A piece longer than a report holds is not sent at all.
    const std::uint32_t before = sim->commandReportCount();
    // One byte more than the 56 that fit. The result is the same as with no keyboard attached, so
    // the unchanged counter is checked as well.
    EXPECT_EQ(commands->WriteLighting(std::vector<std::uint8_t>(57, 1), 0), RESULT_NO_DEVICE);
    EXPECT_EQ(commands->WriteKeyColours(std::vector<std::uint8_t>(57, 1), 0, 0), RESULT_NO_DEVICE);
    EXPECT_EQ(sim->commandReportCount(), before);
}

TEST_F(CommandsTest, ReadLightingCopiesAllFiftySixPayloadBytes) {
    std::array<std::uint8_t, PIECE_BYTES> out{};
    std::array<std::uint8_t, PIECE_BYTES> expected{};
    ASSERT_EQ(sim->readArea(SIM_AREA_LIGHTING, 0, expected.data(), 56), 1);
    ASSERT_EQ(commands->Begin(), RESULT_DONE);
    // Taken after Begin, so the trace holds just the read request.
    const std::size_t mark = sim->TraceMark();
    EXPECT_EQ(commands->ReadLighting(out, 56, 0), RESULT_DONE);
    ExpectPieces(sim->WritesSince(mark), CMD_READ_LIGHTING, 0, {56});
    EXPECT_EQ(commands->End(), RESULT_DONE);
    EXPECT_EQ(out, expected);
}

TEST_F(CommandsTest, NoKeyboardGivesZeroWithoutSending) {
    sim->setAttached(0);
    // The link notices the detached keyboard with a delay; a command issued before that could
    // still be sent.
    ASSERT_TRUE(WaitUntil([&] { return link->DeviceCount() == 0; }));
    const std::uint32_t before = sim->commandReportCount();
    const std::size_t mark = sim->TraceMark();

    std::array<std::uint8_t, DEVICE_INFO_BYTES> info{};
    std::array<std::uint8_t, KEY_MATRIX_BYTES> matrix{};
    std::array<std::uint8_t, PIECE_BYTES> piece{};
    std::vector<std::uint8_t> macros(100);
    // The calls are wrapped in functions so that one loop can check them all and name the failing
    // one by its index. They capture the buffers above by reference.
    const std::vector<std::function<int()>> everyCommand = {
        [&] { return commands->Begin(); },
        [&] { return commands->End(); },
        [&] { return commands->ReadDeviceInfo(info); },
        [&] { return commands->WriteDeviceInfo(info); },
        [&] { return commands->ReadLighting(piece, 56, 0); },
        [&] { return commands->WriteLighting(std::span(piece).first(42), 0); },
        [&] { return commands->ReadKeymap(matrix, 0); },
        [&] { return commands->WriteKeymap(matrix, 1); },
        [&] { return commands->ReadMacros(macros); },
        [&] { return commands->WriteMacros(macros); },
        [&] { return commands->ReadDefaultKeymap(matrix); },
        [&] { return commands->WriteKeyColours(std::span(piece).first(3), 0, 0); },
    };
    for (std::size_t i = 0; i < everyCommand.size(); ++i) {
        EXPECT_EQ(everyCommand[i](), RESULT_NO_DEVICE) << "command " << i;
    }
    EXPECT_EQ(sim->commandReportCount(), before);
    EXPECT_TRUE(sim->WritesSince(mark).empty());
    sim->setAttached(1);
}

TEST_F(CommandsTest, AnswerLongerThanTheCapacityIsCut) {
    // The answer is 100 bytes long, the buffer 80, and the capacity passed on only 64.
    sim->setAnswerLength(100);
    const DeviceReport request = BuildRequest(CMD_READ_DEVICE_INFO, DEVICE_INFO_BYTES, 0);
    std::array<std::uint8_t, 80> buffer;
    buffer.fill(0xA5);
    // A value no answer here can have, so a count that was never set is noticed.
    std::size_t received = 999;
    EXPECT_EQ(link->TransactReport(request, std::span(buffer).first(REPORT_BYTES), received), RESULT_DONE);
    EXPECT_EQ(received, REPORT_BYTES);
    EXPECT_EQ(buffer[3], CMD_READ_DEVICE_INFO);
    // Bytes 64 to 79 lie past the capacity and act as a guard: they keep 0xA5 unless the copy runs
    // over.
    EXPECT_TRUE(std::all_of(buffer.begin() + 64, buffer.end(), [](auto b) { return b == 0xA5; }));
}

TEST_F(CommandsTest, AnswerTooShortForItsDataFailsTheReadOnly) {
    // Command, status and 20 bytes of data.
    sim->setAnswerLength(REPORT_PAYLOAD_OFFSET + 20);
    std::array<std::uint8_t, DEVICE_INFO_BYTES> info;
    info.fill(0xA5);
    // The device info needs 44 bytes of data and the answer carries 20. The fill value shows that
    // not even those 20 are copied out.
    EXPECT_EQ(commands->ReadDeviceInfo(info), RESULT_NO_ANSWER);
    EXPECT_TRUE(std::all_of(info.begin(), info.end(), [](auto b) { return b == 0xA5; }));
    std::array<std::uint8_t, KEY_MATRIX_BYTES> matrix{};
    // The first piece alone asks for 56 bytes, so this read fails as well.
    EXPECT_EQ(commands->ReadKeymap(matrix, 0), RESULT_NO_ANSWER);

    // Exactly as many bytes as the answer carries, the largest read that still works.
    std::vector<std::uint8_t> head(20, 0xA5);
    EXPECT_EQ(commands->ReadMacros(head), RESULT_DONE) << "20 bytes fit";
    EXPECT_EQ(commands->Begin(), RESULT_DONE);
    EXPECT_EQ(commands->WriteKeymap(matrix, 0), RESULT_DONE) << "a write needs only the status";
    EXPECT_EQ(commands->End(), RESULT_DONE);
}

TEST_F(CommandsTest, ShortRequestIsZeroFilledAndLongRequestCut) {
    const std::uint8_t shortBegin[] = {0x04, 0x01, 0x00, 0x01};
    std::vector<std::uint8_t> longBegin(100, 0);
    std::copy(std::begin(shortBegin), std::end(shortBegin), longBegin.begin());
    // The bytes past 64 are not zero, so they would be noticed if they reached the report. The
    // first 64 are the same as those of the short request after zero filling.
    std::fill(longBegin.begin() + 64, longBegin.end(), 0x77);
    for (std::span<const std::uint8_t> request :
         {std::span<const std::uint8_t>(shortBegin), std::span<const std::uint8_t>(longBegin)}) {
        DeviceReport answer{};
        std::size_t received = 0;
        const std::size_t mark = sim->TraceMark();
        EXPECT_EQ(link->TransactReport(request, answer, received), RESULT_DONE);
        const auto writes = sim->WritesSince(mark);
        ASSERT_EQ(writes.size(), 1u);
        // Both requests must arrive as the same full report.
        EXPECT_EQ(writes[0], Report({0x04, 0x01, 0x00, 0x01}));
    }
}

// ---- Faults of the transport -------------------------------------------------------------------

struct FaultCase {
    const char* name;
    // The kind of fault and how many times it happens, as in "drop:1".
    const char* faults;
    int result;
    // How far the simulator's report counter moves, repeated tries included.
    std::uint32_t sends;
};

void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.name;
}

// Joined with WithParamInterface for the same reason as MatrixReadTest.
class FaultTest : public DeviceTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultTest, TurnsIntoItsResultAfterItsSends) {
    const FaultCase& c = GetParam();
    std::array<std::uint8_t, DEVICE_INFO_BYTES> expected{};
    ASSERT_EQ(sim->readArea(SIM_AREA_INFO, 0, expected.data(), expected.size()), 1);
    std::array<std::uint8_t, DEVICE_INFO_BYTES> info;
    // A recognisable fill, to tell a buffer left alone from one that was cleared or partly
    // written.
    info.fill(0xA5);

    // Set after the expected bytes were read and just before the one command that is to meet the
    // faults.
    ASSERT_EQ(sim->setFaults(c.faults), 1);
    const std::uint32_t before = sim->commandReportCount();
    const std::size_t mark = sim->TraceMark();
    EXPECT_EQ(commands->ReadDeviceInfo(info), c.result);
    // A difference, because the counter may already have moved before the test body.
    EXPECT_EQ(sim->commandReportCount() - before, c.sends);
    // Passes for an empty trace too; the number of sends is settled by the counter above.
    for (const DeviceReport& w : sim->WritesSince(mark)) {
        EXPECT_EQ(w, Report({0x04, 0x2F, 0x00, 0x03, 0x2C})) << "every try sends the same request";
    }
    if (c.result == RESULT_DONE) {
        EXPECT_EQ(info, expected);
    } else {
        EXPECT_TRUE(std::all_of(info.begin(), info.end(), [](auto b) { return b == 0xA5; }))
            << "a failed read leaves the buffer untouched";
    }

    // The faults are used up and nothing of them is left in the answer slot.
    std::array<std::uint8_t, KEY_MATRIX_BYTES> matrix{};
    std::array<std::uint8_t, KEY_MATRIX_BYTES> factory{};
    ASSERT_EQ(sim->readArea(SIM_AREA_FACTORY_KEYMAP, 0, factory.data(), factory.size()), 1);
    // A different command from the one that met the faults, so a late device info answer could not
    // pass for this one.
    EXPECT_EQ(commands->ReadDefaultKeymap(matrix), RESULT_DONE);
    EXPECT_EQ(matrix, factory);
}

// A request gets three tries in all: two faults still end in RESULT_DONE at the third send, three
// use up the tries. Dropped and echoed answers then give RESULT_NO_ANSWER, while the FF and FE
// refusals keep results of their own. A rejected report is not tried again, and the counter does
// not move for it.
INSTANTIATE_TEST_SUITE_P(Commands, FaultTest,
                         ::testing::Values(FaultCase{"DropOnce", "drop:1", RESULT_DONE, 2},
                                           FaultCase{"DropThrice", "drop:3", RESULT_NO_ANSWER, 3},
                                           FaultCase{"EchoTwice", "echo:2", RESULT_DONE, 3},
                                           FaultCase{"EchoThrice", "echo:3", RESULT_NO_ANSWER, 3},
                                           FaultCase{"RefuseFFOnce", "ff:1", RESULT_DONE, 2},
                                           FaultCase{"RefuseFFThrice", "ff:3", RESULT_REFUSED_FF, 3},
                                           FaultCase{"RefuseFETwice", "fe:2", RESULT_DONE, 3},
                                           FaultCase{"RefuseFEThrice", "fe:3", RESULT_REFUSED_FE, 3},
                                           FaultCase{"Reject", "reject:1", RESULT_NOT_ACCEPTED, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quorvel::test
