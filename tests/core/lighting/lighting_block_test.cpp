/*
 * Tests how the keyboard's lighting record is read and which writes a change of settings causes.
 * Reading goes from raw bytes to LightingSettings, with the list of supported modes taken from the
 * device information. Writing goes the other way, as a list of pairs of record offset and bytes,
 * so a change touches only the fields it names. The multicolour byte links the two halves, because
 * choosing a mode or a colour can also rewrite it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "lighting/lighting_block.h"
#include "lighting/lighting_writes.h"
#include "lighting_print.h"

namespace quorvel {
namespace {

// Builds a record from offset and value pairs; every byte not given keeps the filler value.
LightingBlock RecordWith(std::initializer_list<std::pair<std::size_t, std::uint8_t>> bytes) {
    LightingBlock block{};
    block.fill(0x5A); // bytes the program does not read must not leak into what it shows
    for (const auto& [offset, value] : bytes) {
        block[offset] = value;
    }
    return block;
}

TEST(LightingBlock, UnpacksEveryFieldFromItsOffset) {
    const LightingBlock block =
        RecordWith({{0, 13}, {1, 5}, {2, 1}, {3, 255}, {4, 1}, {5, 0x12}, {6, 0x34}, {7, 0x56}, {15, 2}, {17, 3}});
    const LightingSettings s = UnpackLightingBlock(block);
    EXPECT_EQ(s.mode, 13);
    EXPECT_EQ(s.brightness, 5);
    EXPECT_EQ(s.speed, 1);
    EXPECT_EQ(s.direction, 255);
    EXPECT_TRUE(s.multicolour);
    // The colour bytes 0x12, 0x34 and 0x56 sit at offsets 5 to 7. Red goes into the lowest byte
    // and blue into the third, which gives 0x563412.
    EXPECT_EQ(s.effectColour, 0x563412u) << "held as 0x00BBGGRR from red, green, blue";
    EXPECT_EQ(RedOf(s.effectColour), 0x12);
    EXPECT_EQ(GreenOf(s.effectColour), 0x34);
    EXPECT_EQ(BlueOf(s.effectColour), 0x56);
    EXPECT_EQ(s.reportRate, 2);
    EXPECT_EQ(s.choiceColour, 3);
}

TEST(LightingBlock, ReadsOutOfRangeValuesAsThePanelShowsThem) {
    struct Case {
        std::uint8_t multicolourByte;
        bool multicolour;
        std::uint8_t rateByte;
        int rate;
    };
    // Any multicolour byte other than 0 counts as on, including 0x80. Report rates above 3 are
    // held at 3, so 4, 7 and 255 all read as 3.
    for (const Case c : {Case{0, false, 0, 0}, Case{1, true, 3, 3}, Case{2, true, 4, 3}, Case{255, true, 7, 3},
                         Case{0x80, true, 255, 3}}) {
        const LightingSettings s = UnpackLightingBlock(RecordWith({{4, c.multicolourByte}, {15, c.rateByte}}));
        EXPECT_EQ(s.multicolour, c.multicolour) << int(c.multicolourByte);
        EXPECT_EQ(s.reportRate, c.rate) << int(c.rateByte);
    }
    // Direction and colour choice are kept as stored; the panel decides how to show them.
    const LightingSettings s = UnpackLightingBlock(RecordWith({{3, 17}, {17, 9}}));
    EXPECT_EQ(s.direction, 17);
    EXPECT_EQ(s.choiceColour, 9);
}

TEST(LightingBlock, SupportedModesAreInformationBytes12To43) {
    std::array<std::uint8_t, DEVICE_INFO_BYTES> info{};
    for (std::size_t i = 0; i < info.size(); ++i) {
        // Each byte holds 100 plus its own index, so a value tells where it was copied from: 112
        // is byte 12 and 143 is byte 43, which makes 32 modes.
        info[i] = static_cast<std::uint8_t>(100 + i);
    }
    const SupportedModes modes = SupportedModesOf(info);
    EXPECT_EQ(modes.front(), 112);
    EXPECT_EQ(modes.back(), 143);
}

TEST(LightingBlock, ModeTableListsTheKeyboardsModesInItsOrder) {
    SupportedModes modes{};
    // Entries 0, 3 and 31 are filled, the last being the end of the list. Skipping the gaps gives
    // them the indexes 0, 1 and 2, so an index in the table is not a position in the device's
    // list.
    modes[0] = 4;
    modes[3] = 1; // empty entries between listed modes are skipped
    modes[31] = 17;
    const ModeTable table(modes);
    EXPECT_EQ(table.Count(), 3);
    EXPECT_EQ(table.ModeAtIndex(0), 4);
    EXPECT_EQ(table.ModeAtIndex(1), 1);
    EXPECT_EQ(table.ModeAtIndex(2), 17);
    // An index past either end gives 0, which is also the value of an empty entry.
    EXPECT_EQ(table.ModeAtIndex(3), 0);
    EXPECT_EQ(table.ModeAtIndex(-1), 0);
    EXPECT_EQ(table.IndexOfMode(1), 1);
    EXPECT_EQ(table.IndexOfMode(17), 2);
    EXPECT_EQ(table.IndexOfMode(20), -1);
    EXPECT_EQ(table.IndexOfMode(0), -1) << "an empty entry is no mode";
    EXPECT_EQ(ModeTable().Count(), 0);
}

TEST(LightingBlock, DefaultRecordIsThirtyFiveBytes) {
    const auto record = DefaultLightingRecord();
    // Only the first eight bytes are compared by value; everything after them has to be zero.
    const std::array<std::uint8_t, 8> head = {1, 4, 2, 0, 255, 255, 255, 255};
    EXPECT_TRUE(std::equal(head.begin(), head.end(), record.begin()));
    EXPECT_TRUE(std::all_of(record.begin() + 8, record.end(), [](auto b) { return b == 0; }));
    EXPECT_EQ(record.size(), 35u);
}

TEST(LightingBlock, KnownModesAndTheirMulticolourVariant) {
    // The range runs one step past a byte on both sides. Mode 19 is a gap between known modes, so
    // a plain comparison with the highest mode would not do.
    for (int mode = -1; mode <= 256; ++mode) {
        const bool known = (mode >= 1 && mode <= 18) || mode == 20;
        EXPECT_EQ(KnownLightingMode(mode), known) << mode;
    }
    // Collected into one string so that a failure shows the complete list of modes and not just a
    // single wrong one.
    std::string withMulticolour;
    for (int mode = 0; mode <= 20; ++mode) {
        if (ModeSendsMulticolour(mode)) {
            withMulticolour += std::to_string(mode) + " ";
        }
    }
    EXPECT_EQ(withMulticolour, "1 2 3 5 7 8 9 13 14 15 ");
}

// ---- Writes of the controls --------------------------------------------------------------------

using Writes = std::vector<LightingWrite>;

TEST(LightingWrites, SingleControls) {
    // Each write is an offset and its bytes. A mode with a multicolour variant also sends byte 4,
    // even when the value is 0, as for mode 13 below.
    EXPECT_EQ(ModeSelectionWrites(1, true), (Writes{{0, {1}}, {4, {1}}}));
    EXPECT_EQ(ModeSelectionWrites(13, false), (Writes{{0, {13}}, {4, {0}}}));
    EXPECT_EQ(ModeSelectionWrites(6, true), (Writes{{0, {6}}})) << "mode 6 writes only its mode byte";
    EXPECT_EQ(ModeSelectionWrites(10, true), (Writes{{0, {10}}}));
    EXPECT_EQ(ModeSelectionWrites(19, true), Writes{}) << "an unknown mode sends nothing";
    // Choosing a colour first clears the multicolour byte at offset 4, then sends red, green and
    // blue together from offset 5.
    EXPECT_EQ(EffectColourWrites(ColourFromRgb(0x10, 0x20, 0x30)), (Writes{{4, {0}}, {5, {0x10, 0x20, 0x30}}}));
    EXPECT_EQ(FieldWrite(LIGHT_REPORT_RATE_OFFSET, 3), (LightingWrite{15, {3}}));
}

// One row of the parameterised test: the requested change, the multicolour state before it, and
// the exact writes expected. The name becomes part of the test's name.
struct ChangeCase {
    const char* name;
    LightingChange change;
    bool currentMulticolour;
    Writes writes;
};

// GoogleTest finds this overload by argument lookup and uses it to print the parameter. Without
// it, failures would show the struct as raw bytes.
void PrintTo(const ChangeCase& c, std::ostream* out) {
    *out << c.name;
}

class ChangeWrites : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ChangeWrites, WritesEachFieldOnceInRecordOrder) {
    const ChangeCase& c = GetParam();
    // Only the multicolour state is set, since it is the one current setting the cases vary. The
    // other fields keep their defaults.
    LightingSettings current;
    current.multicolour = c.currentMulticolour;
    EXPECT_EQ(WritesForChange(c.change, current), c.writes);
}

// Applies the given setters from left to right to an empty change, so fields that no setter
// touches stay unset. This matters for zero: a speed set to 0 must be written, while an unset
// speed must not.
LightingChange Change(auto&&... setters) {
    LightingChange change;
    (setters(change), ...);
    return change;
}

// Multicolour is settled in a fixed order of preference: a value given in the change, then off if
// a colour is given, then the current state if the mode has a variant. Mode 5 with a colour
// therefore sends byte 4 once, as 0, although multicolour was on before. The writes are compared
// in order, so they must follow rising offsets. GoogleTest requires the case names to be unique
// and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Lighting, ChangeWrites,
    ::testing::Values(
        ChangeCase{"Nothing", {}, true, {}},
        ChangeCase{"ModeKeepsTheCurrentMulticolour", Change([](auto& c) { c.mode = 2; }), true, {{0, {2}}, {4, {1}}}},
        ChangeCase{"ModeWithoutVariant", Change([](auto& c) { c.mode = 16; }), true, {{0, {16}}}},
        ChangeCase{"UnknownModeIsNotSent", Change([](auto& c) { c.mode = 19; }), true, {}},
        ChangeCase{"Brightness", Change([](auto& c) { c.brightness = 5; }), false, {{1, {5}}}},
        ChangeCase{"Speed", Change([](auto& c) { c.speed = 0; }), false, {{2, {0}}}},
        ChangeCase{"DirectionLeft", Change([](auto& c) { c.direction = 255; }), false, {{3, {255}}}},
        ChangeCase{"ColourClearsMulticolour",
                   Change([](auto& c) { c.colour = ColourFromRgb(1, 2, 3); }),
                   true,
                   {{4, {0}}, {5, {1, 2, 3}}}},
        ChangeCase{"MulticolourGivenWinsOverColour",
                   Change([](auto& c) { c.colour = ColourFromRgb(1, 2, 3); }, [](auto& c) { c.multicolour = true; }),
                   false,
                   {{4, {1}}, {5, {1, 2, 3}}}},
        ChangeCase{"ModeAndColourWriteMulticolourOnce",
                   Change([](auto& c) { c.mode = 5; }, [](auto& c) { c.colour = ColourFromRgb(9, 8, 7); }),
                   true,
                   {{0, {5}}, {4, {0}}, {5, {9, 8, 7}}}},
        ChangeCase{"MulticolourAlone", Change([](auto& c) { c.multicolour = false; }), true, {{4, {0}}}},
        ChangeCase{"ReportRateAndChoice",
                   Change([](auto& c) { c.reportRate = 3; }, [](auto& c) { c.choiceColour = 2; }),
                   false,
                   {{15, {3}}, {17, {2}}}},
        ChangeCase{"Everything",
                   Change([](auto& c) { c.mode = 1; }, [](auto& c) { c.brightness = 2; }, [](auto& c) { c.speed = 3; },
                          [](auto& c) { c.direction = 0; }, [](auto& c) { c.colour = ColourFromRgb(0xAA, 0xBB, 0xCC); },
                          [](auto& c) { c.reportRate = 1; }),
                   true,
                   {{0, {1}}, {1, {2}}, {2, {3}}, {3, {0}}, {4, {0}}, {5, {0xAA, 0xBB, 0xCC}}, {15, {1}}}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quorvel
