/*
 * Drives the functions that load and write the keyboard's lighting records against a simulated
 * keyboard, then checks the reports they sent and the bytes left in its memory. A typical test
 * fills the simulator's lighting area, takes a trace mark, may arm a fault, makes one call and
 * then looks at the reports sent since the mark. The mark has to come before the call, or the
 * call's reports are missed. The fixture reaches the lighting area directly through the simulator,
 * so set-up and checks do not depend on the functions under test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "keyboard_fixture.h"
#include "lighting/lighting_device.h"

namespace quorvel::test {
namespace {

// Three records of 42 bytes, one per profile, make 126 bytes; they start at offsets 0, 42 and 84.
constexpr std::size_t LIGHTING_AREA_BYTES = 3 * LIGHTING_BLOCK_BYTES;

class LightingDevice : public KeyboardTest {
protected:
    std::array<std::uint8_t, LIGHTING_AREA_BYTES> KeyboardLighting() const {
        std::array<std::uint8_t, LIGHTING_AREA_BYTES> area{};
        // EXPECT, because a gtest ASSERT cannot be used in a function that returns a value.
        EXPECT_GT(sim->readArea(SIM_AREA_LIGHTING, 0, area.data(), area.size()), 0);
        return area;
    }

    void SetKeyboardLighting(const std::array<std::uint8_t, LIGHTING_AREA_BYTES>& area) {
        // A failed ASSERT leaves only this helper; the calling test goes on with whatever the area
        // held before.
        ASSERT_GT(sim->writeArea(SIM_AREA_LIGHTING, 0, area.data(), area.size()), 0);
    }

    /// Every byte of the area different: 1, 2, 3, ...
    static std::array<std::uint8_t, LIGHTING_AREA_BYTES> CountingArea() {
        std::array<std::uint8_t, LIGHTING_AREA_BYTES> area{};
        // Offset n holds n + 1, up to 126 at the end. That still fits in a byte, so no value
        // repeats and a byte that lands at the wrong offset is noticed.
        std::iota(area.begin(), area.end(), std::uint8_t{1});
        return area;
    }

    std::vector<DeviceReport> Writes(std::size_t mark) const { return sim->WritesSince(mark); }
};

std::uint16_t AddressOf(const DeviceReport& r) {
    // The low byte comes first: address 84 travels as 84, 0.
    return static_cast<std::uint16_t>(r[REPORT_ADDRESS_OFFSET] | (r[REPORT_ADDRESS_OFFSET + 1] << 8));
}

TEST_F(LightingDevice, LoadReadsTheInformationBlockThenThreeRecordsInABracket) {
    SetKeyboardLighting(CountingArea());
    // The entries after the third stay 0. The whole list is compared below, so those zeros have to
    // come back as well.
    std::array<std::uint8_t, 32> modes{};
    modes[0] = 4;
    modes[1] = 1;
    modes[2] = 17;
    ASSERT_GT(sim->writeArea(SIM_AREA_INFO, 12, modes.data(), modes.size()), 0);

    LightingRecords records;
    const std::size_t mark = sim->TraceMark();
    ASSERT_EQ(LoadLightingFromDevice(commands.get(), records), 0);

    const auto writes = Writes(mark);
    ASSERT_EQ(writes.size(), 6u);
    EXPECT_EQ(writes[0][REPORT_COMMAND_OFFSET], CMD_READ_DEVICE_INFO);
    EXPECT_EQ(writes[1][REPORT_COMMAND_OFFSET], CMD_BEGIN);
    for (int p = 0; p < 3; ++p) {
        const DeviceReport& read = writes[static_cast<std::size_t>(2 + p)];
        EXPECT_EQ(read[REPORT_COMMAND_OFFSET], CMD_READ_LIGHTING);
        // Each read asks for 56 bytes although the records lie 42 apart. The read for profile 0
        // covers offsets 0 to 55 and so brings along the first 14 bytes of profile 1, which must
        // not end up in its block.
        EXPECT_EQ(read[REPORT_LENGTH_OFFSET], 56);
        EXPECT_EQ(AddressOf(read), 42 * p);
    }
    EXPECT_EQ(writes[5][REPORT_COMMAND_OFFSET], CMD_END);

    EXPECT_EQ(records.supportedModes, modes);
    const auto area = CountingArea();
    for (std::size_t p = 0; p < 3; ++p) {
        EXPECT_TRUE(std::equal(records.blocks[p].begin(), records.blocks[p].end(), area.begin() + 42 * p))
            << "profile " << p;
        EXPECT_EQ(records.readResults[p], RESULT_DONE);
    }
    // The last record's read runs past the area; only its 42 bytes are kept.
    EXPECT_EQ(UnpackLightingBlock(records.blocks[2]).mode, 85);
}

TEST_F(LightingDevice, FailedInformationReadEmptiesTheModesAndReadsNothingElse) {
    LightingRecords records;
    // Marker values, to tell apart what a failed load clears (the modes) from what it must leave
    // alone (the blocks and the read results).
    records.supportedModes.fill(9);
    records.blocks[1].fill(0x77);
    records.readResults.fill(7);
    ASSERT_EQ(sim->setFaults("fe:3"), 1);
    const std::size_t mark = sim->TraceMark();
    EXPECT_EQ(LoadLightingFromDevice(commands.get(), records), -1);
    // Repeated tries of the information read are accepted here; a CMD_BEGIN or a record read would
    // fail the check.
    for (const DeviceReport& w : Writes(mark)) {
        EXPECT_EQ(w[REPORT_COMMAND_OFFSET], CMD_READ_DEVICE_INFO);
    }
    EXPECT_TRUE(
        std::all_of(records.supportedModes.begin(), records.supportedModes.end(), [](auto m) { return m == 0; }));
    EXPECT_TRUE(std::all_of(records.blocks[1].begin(), records.blocks[1].end(), [](auto b) { return b == 0x77; }));
    EXPECT_EQ(records.readResults, (std::array<int, 3>{7, 7, 7}));

    EXPECT_EQ(LoadLightingFromDevice(nullptr, records), -1) << "no keyboard library";
}

TEST_F(LightingDevice, WritesLandAtTheirOffsetsOfTheProfilesRecordInOneBracket) {
    SetKeyboardLighting(CountingArea());
    // For profile 1 these offsets become addresses 42, 46, 47 and 57. The third item carries three
    // bytes, so it fills 47 to 49 with a single report.
    const std::vector<LightingWrite> items = {{0, {6}}, {4, {0}}, {5, {0xAB, 0xCD, 0xEF}}, {15, {3}}};
    const std::size_t mark = sim->TraceMark();
    EXPECT_EQ(WriteLightingBytes(commands.get(), 1, items), RESULT_DONE);

    const auto writes = Writes(mark);
    ASSERT_EQ(writes.size(), 6u);
    EXPECT_EQ(writes.front()[REPORT_COMMAND_OFFSET], CMD_BEGIN);
    EXPECT_EQ(writes.back()[REPORT_COMMAND_OFFSET], CMD_END);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const DeviceReport& w = writes[1 + i];
        EXPECT_EQ(w[REPORT_COMMAND_OFFSET], CMD_WRITE_LIGHTING);
        EXPECT_EQ(AddressOf(w), 42 + items[i].offset);
        EXPECT_EQ(w[REPORT_LENGTH_OFFSET], items[i].bytes.size());
    }

    auto expected = CountingArea();
    expected[42 + 0] = 6;
    expected[42 + 4] = 0;
    expected[42 + 5] = 0xAB;
    expected[42 + 6] = 0xCD;
    expected[42 + 7] = 0xEF;
    expected[42 + 15] = 3;
    EXPECT_EQ(KeyboardLighting(), expected) << "only the written bytes change, and only in profile 1";
    const std::uint8_t late = 9;
    // The simulated keyboard refuses a lighting write outside a bracket, so this refusal proves
    // that CMD_END took effect and was not merely sent.
    EXPECT_EQ(commands->WriteLighting(std::span(&late, 1), 42), RESULT_REFUSED_FE) << "the bracket is closed";
}

TEST_F(LightingDevice, WritesOutsideTheRecordOrProfilesSendNothing) {
    const std::uint32_t before = sim->commandReportCount();
    const std::vector<LightingWrite> fine = {{1, {2}}};
    EXPECT_EQ(WriteLightingBytes(commands.get(), 3, fine), RESULT_SLOT_OUT_OF_RANGE);
    EXPECT_EQ(WriteLightingBytes(commands.get(), -1, fine), RESULT_SLOT_OUT_OF_RANGE);
    // The second item would cover offsets 40 to 42, one past the record's last offset, 41. The
    // first item is valid on its own, yet the unchanged report count below shows that the list is
    // checked as a whole before anything is sent.
    const std::vector<LightingWrite> pastEnd = {{1, {2}}, {40, {1, 2, 3}}};
    EXPECT_EQ(WriteLightingBytes(commands.get(), 0, pastEnd), RESULT_OUTSIDE_RECORD);
    const std::vector<LightingWrite> empty = {{1, {}}};
    EXPECT_EQ(WriteLightingBytes(commands.get(), 0, empty), RESULT_OUTSIDE_RECORD);
    EXPECT_EQ(WriteLightingBytes(commands.get(), 0, {}), RESULT_DONE) << "no items, no bracket";
    // Compared before the call without a device, so it covers the five calls above.
    EXPECT_EQ(sim->commandReportCount(), before);
    EXPECT_EQ(WriteLightingBytes(nullptr, 0, fine), RESULT_NO_DEVICE);
}

// Requests of a write of two items: CMD_BEGIN, the two writes, CMD_END. The first failure ends the
// writes and is reported; CMD_END is still sent, so the keyboard is not left inside a write sequence
// unless it refuses CMD_END itself.
TEST_F(LightingDevice, AFailedCommandEndsTheWritesAndTheBracketIsClosed) {
    const std::vector<LightingWrite> items = {{1, {5}}, {2, {4}}};
    // A fault names its kind, how often it strikes and, after the @, the request it starts at.
    // With "ff:3@2" request 2, the first write, is refused on all three tries, so the second item
    // is never sent. A rejected request is not tried again: "reject:1@3" leaves one traced write,
    // followed by CMD_END.
    struct Case {
        const char* faults;
        int result;
        std::vector<std::uint8_t> sent; // tries included; a rejected request is not traced
        std::uint8_t byte1, byte2;      // profile 0's bytes 1 and 2 afterwards (2 and 3 before)
        int leftOpen = 0;               // the keyboard's write sequence afterwards
    };
    const Case cases[] = {
        {"fe:3", RESULT_REFUSED_FE, {CMD_BEGIN, CMD_BEGIN, CMD_BEGIN, CMD_END}, 2, 3},
        {"ff:3@2",
         RESULT_REFUSED_FF,
         {CMD_BEGIN, CMD_WRITE_LIGHTING, CMD_WRITE_LIGHTING, CMD_WRITE_LIGHTING, CMD_END},
         2,
         3},
        {"reject:1@3", RESULT_NOT_ACCEPTED, {CMD_BEGIN, CMD_WRITE_LIGHTING, CMD_END}, 5, 3},
        {"fe:3@4",
         RESULT_REFUSED_FE,
         {CMD_BEGIN, CMD_WRITE_LIGHTING, CMD_WRITE_LIGHTING, CMD_END, CMD_END, CMD_END},
         5,
         4,
         1},
        {"unplug@3", RESULT_NOT_ACCEPTED, {CMD_BEGIN, CMD_WRITE_LIGHTING}, 5, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faults);
        // Earlier cases may have changed bytes 1 and 2, so each case starts from the counting
        // values again.
        SetKeyboardLighting(CountingArea());
        const std::size_t mark = sim->TraceMark();
        ASSERT_EQ(sim->setFaults(c.faults), 1);
        EXPECT_EQ(WriteLightingBytes(commands.get(), 0, items), c.result);
        std::vector<std::uint8_t> sent;
        for (const DeviceReport& w : Writes(mark)) {
            sent.push_back(w[REPORT_COMMAND_OFFSET]);
        }
        EXPECT_EQ(sent, c.sent);
        ASSERT_EQ(sim->setFaults(""), 1);
        const auto area = KeyboardLighting();
        EXPECT_EQ(area[1], c.byte1);
        EXPECT_EQ(area[2], c.byte2);
        // Has to be asked before the keyboard is detached below, which ends the open sequence.
        EXPECT_EQ(sim->writeBracketOpen(), c.leftOpen);
        // Plugged in again, the next case starts outside any sequence.
        sim->setAttached(0);
        sim->setAttached(1);
        ASSERT_TRUE(WaitUntil([&] { return sim->Count() == 1; }));
    }
}

// Requests of a load: the information block, CMD_BEGIN, the records of profiles 0, 1, 2, CMD_END. A
// record that was not read keeps what it held, and a failed bracket command fails the load.
TEST_F(LightingDevice, AFailedLoadSaysSoAndKeepsWhatWasNotRead) {
    SetKeyboardLighting(CountingArea());
    // Unlike a write, a load goes on after a record fails: with "ff:3@4" profile 1 is refused and
    // profile 2 is still read. If CMD_BEGIN fails, all three records take its result. With
    // "fe:3@6" every record arrives, but the refused CMD_END still makes the load incomplete.
    struct Case {
        const char* faults;
        std::array<int, 3> reads;
        int bracket;
    };
    const Case cases[] = {
        {"fe:3@2", {RESULT_REFUSED_FE, RESULT_REFUSED_FE, RESULT_REFUSED_FE}, RESULT_REFUSED_FE},
        {"ff:3@4", {RESULT_DONE, RESULT_REFUSED_FF, RESULT_DONE}, RESULT_DONE},
        {"reject:1@5", {RESULT_DONE, RESULT_DONE, RESULT_NOT_ACCEPTED}, RESULT_DONE},
        {"unplug@4", {RESULT_DONE, RESULT_NOT_ACCEPTED, RESULT_NO_DEVICE}, RESULT_NO_DEVICE},
        {"fe:3@6", {RESULT_DONE, RESULT_DONE, RESULT_DONE}, RESULT_REFUSED_FE},
    };
    const auto area = CountingArea();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faults);
        LightingRecords records;
        for (auto& block : records.blocks) {
            // The records start with 1, 43 and 85 in the counting area, so 0x77 (119) in a block's
            // first byte can only be the old content.
            block.fill(0x77);
        }
        const std::size_t mark = sim->TraceMark();
        ASSERT_EQ(sim->setFaults(c.faults), 1);
        EXPECT_EQ(LoadLightingFromDevice(commands.get(), records), LIGHTING_LOAD_INCOMPLETE);
        EXPECT_EQ(records.readResults, c.reads);
        EXPECT_EQ(records.BracketResult(), c.bracket);
        // In this table the first record shows a refusal only when CMD_BEGIN was refused, so the
        // expected value can be derived from it.
        EXPECT_EQ(records.beginResult, c.reads[0] == RESULT_REFUSED_FE ? RESULT_REFUSED_FE : RESULT_DONE);
        EXPECT_EQ(records.supportedModes[0], 1) << "the information block was read";
        for (std::size_t p = 0; p < 3; ++p) {
            const bool read = c.reads[p] == RESULT_DONE;
            EXPECT_EQ(records.blocks[p][0], read ? area[42 * p] : 0x77) << "profile " << p;
        }
        const auto sent = Writes(mark);
        if (c.reads[0] != RESULT_DONE) { // CMD_BEGIN failed
            EXPECT_TRUE(std::none_of(sent.begin(), sent.end(), [](const DeviceReport& w) {
                return w[REPORT_COMMAND_OFFSET] == CMD_READ_LIGHTING;
            })) << "nothing is read in a sequence the keyboard did not open";
        }
        // After the unplug no CMD_END can reach the keyboard. In the other cases it comes last,
        // even when CMD_BEGIN was refused.
        if (sim->Count() == 1) {
            EXPECT_EQ(sent.back()[REPORT_COMMAND_OFFSET], CMD_END);
        }
        ASSERT_EQ(sim->setFaults(""), 1);
        sim->setAttached(1);
        ASSERT_TRUE(WaitUntil([&] { return sim->Count() == 1; }));
    }
}

TEST_F(LightingDevice, DefaultRecordIsOneWriteOfThirtyFiveBytes) {
    SetKeyboardLighting(CountingArea());
    const std::size_t mark = sim->TraceMark();
    EXPECT_EQ(WriteDefaultLighting(commands.get(), 2), RESULT_DONE);
    const auto writes = Writes(mark);
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[1][REPORT_COMMAND_OFFSET], CMD_WRITE_LIGHTING);
    EXPECT_EQ(writes[1][REPORT_LENGTH_OFFSET], 35);
    EXPECT_EQ(AddressOf(writes[1]), 84);

    auto expected = CountingArea();
    const auto record = DefaultLightingRecord();
    // The default record fills offsets 84 to 118; offsets 119 to 125 keep their counting values
    // 120 to 126.
    std::copy(record.begin(), record.end(), expected.begin() + 84);
    EXPECT_EQ(KeyboardLighting(), expected) << "bytes 35..41 of the record stay as they were";

    // Reading the record back through the normal load shows that the bytes written also unpack to
    // the intended settings.
    LightingRecords records;
    ASSERT_EQ(LoadLightingFromDevice(commands.get(), records), 0);
    const LightingSettings s = UnpackLightingBlock(records.blocks[2]);
    EXPECT_EQ(s.mode, 1);
    EXPECT_EQ(s.brightness, 4);
    EXPECT_EQ(s.speed, 2);
    EXPECT_EQ(s.direction, 0);
    EXPECT_TRUE(s.multicolour);
    EXPECT_EQ(s.effectColour, 0xFFFFFFu);
}

} // namespace
} // namespace quorvel::test
