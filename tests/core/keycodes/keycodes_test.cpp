/*
 * Pins down the key code table and the lookups built on it. A key code is folded into a table row
 * by RowOfCode, and from that row come its list position, its device usage and the text key of its
 * name; the tests follow these links in both directions. Several codes can share a row, and two
 * rows can share a position or a usage, so the way back gives one preferred code. The name tests
 * add a small language file, from which the text keys are resolved.
 */
#include "model/keycodes.h"

#include "language_fixture.h"
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <map>

namespace quorvel {
namespace {

TEST(KeyCodeTable, HasItsRowsAndPositions) {
    // Three tallies are gathered in one pass over the rows and checked afterwards: rows in use,
    // rows whose virtual key depends on Num Lock, and the rows found at each list position.
    std::size_t filled = 0;
    std::size_t numLockDiffers = 0;
    std::map<std::uint16_t, std::vector<unsigned>> rowsAtPosition;
    for (unsigned row = 0; row < KEY_TABLE_ROWS; ++row) {
        const KeyCodeRow& entry = KeyCodeTable[row];
        // An empty English name marks an unused row. All its other columns must then be blank too,
        // since lookups may land on it.
        if (entry.englishName.empty()) {
            EXPECT_EQ(entry.listPosition, LIST_POSITION_EMPTY) << row;
            // The OR is zero only if all three columns are zero.
            EXPECT_EQ(entry.virtualKey | entry.virtualKeyNumLockOff | entry.deviceUsage, 0) << row;
            EXPECT_TRUE(entry.textKey.empty()) << row;
            continue;
        }
        ++filled;
        // The comparison adds 1 or 0. Num 7 counts, with 0x67 against 0x24; Esc does not, with
        // 0x1B in both columns.
        numLockDiffers += entry.virtualKey != entry.virtualKeyNumLockOff;
        rowsAtPosition[entry.listPosition].push_back(row);
    }
    // The total follows from the positions checked below: 111 listed positions, one more row
    // because position 103 has two, and 45 hidden ones make 157.
    EXPECT_EQ(filled, 157u);
    EXPECT_EQ(numLockDiffers, 11u);
    EXPECT_TRUE(KeyCodeTable[0].englishName.empty());

    for (std::uint16_t position = 0; position < KEY_LIST_SIZE; ++position) {
        // Looked up with count first, because operator[] would insert an empty entry for a missing
        // position.
        ASSERT_TRUE(rowsAtPosition.count(position)) << "no key at list position " << position;
        EXPECT_EQ(rowsAtPosition[position].size(), position == 103 ? 2u : 1u) << position;
    }
    // The two codes of right Shift share this position. The order in the vector is fixed, as rows
    // were added in ascending order: 54 for 0x036, then 182 for 0x136.
    EXPECT_EQ(rowsAtPosition[103], (std::vector<unsigned>{RowOfCode(0x036), RowOfCode(0x136)}));
    // Hidden keys are numbered from 1 without gaps, with the marker bit set: Power is 0x8001 and
    // F13, as n = 45, is 0x802D.
    for (std::uint16_t n = 1; n <= 45; ++n) {
        EXPECT_EQ(rowsAtPosition[LIST_POSITION_HIDDEN | n].size(), 1u) << "hidden n = " << n;
    }
    // Catches rows at a position outside both ranges, which the loops above would never visit.
    EXPECT_EQ(rowsAtPosition.size(), KEY_LIST_SIZE + 45);
}

TEST(KeyCodeTable, RowsHoldTheirColumns) {
    struct Row {
        KeyCode code;
        std::uint8_t virtualKey;
        std::uint16_t listPosition;
        std::string_view englishName;
        std::uint8_t virtualKeyNumLockOff;
        std::uint8_t deviceUsage;
        std::string_view textKey;
    };
    // A sample chosen for its edge cases: keypad keys with two virtual keys, rows without a usage,
    // a row without a text key, hidden positions, and a name outside ASCII.
    const Row rows[] = {
        {0x001, 0x1B, 37, "Esc", 0x1B, 0x29, "IDS_KEYBOARD_ESC"},
        {0x02B, 0xDC, 45, "\\", 0xDC, 0x31, "IDS_KEYBOARD_AV"},
        {0x047, 0x67, 91, "Num 7", 0x24, 0x5F, "IDS_KEYBOARD_S_7"},
        {0x04C, 0x65, 89, "Num 5", 0x0C, 0x5D, "IDS_KEYBOARD_S_5"},
        {0x054, 0x2C, 0x8012, "Sys Req", 0x2C, 0x00, "IDS_KEYBOARD_SYSREQ"},
        {0x064, 0x7C, 0x802D, "F13", 0x7C, 0x00, ""},
        {0x070, 0xFF, 0x8018, "ROMA (133)", 0xFF, 0x88, "IDS_KEYBOARD_ROMA"},
        {0x110, 0xB1, 0x8021, "Prev Track", 0xB1, 0xD0, "MEDIA_PREV_TRACK_4"},
        {0x136, 0xA1, 103, "Right Shift", 0xA1, 0xE5, "IDS_KEYBOARD_RSHIFT"},
        {0x148, 0x26, 73, "↑", 0x26, 0x52, "IDS_KEYBOARD_UP"},
        {0x15E, 0xFF, 0x8001, "Power", 0xFF, 0x81, "IDS_KEYBOARD_POWER"},
        {0x161, 0xD1, 109, "Roll Up", 0xD1, 0xF4, "IDS_KEYBOARD_ROLL_UP"},
        {0x171, 0x01, 106, "Left Button", 0x01, 0xF1, "IDS_KEYBOARD_MOU_LEFT"},
        {0x17E, 0x9F, 0x8011, "Calendar", 0x9F, 0x00, "IDS_KEYBOARD_FUNC_CALENDAR"},
    };
    for (const Row& expected : rows) {
        const KeyCodeRow& row = KeyCodeTable[RowOfCode(expected.code)];
        // Adds the key's name to every failure in this pass, as the checks below carry no message
        // of their own.
        SCOPED_TRACE(expected.englishName);
        EXPECT_EQ(row.virtualKey, expected.virtualKey);
        EXPECT_EQ(row.listPosition, expected.listPosition);
        EXPECT_EQ(row.englishName, expected.englishName);
        EXPECT_EQ(row.virtualKeyNumLockOff, expected.virtualKeyNumLockOff);
        EXPECT_EQ(row.deviceUsage, expected.deviceUsage);
        EXPECT_EQ(row.textKey, expected.textKey);
    }
}

TEST(RowOfCode, FoldsCodesIntoRows) {
    // Codes below 0x80 are their own row. Those from 0x100 to 0x17F move down to 128 to 255, which
    // 0x080 to 0x0FF reach directly, so 0x0B0 and 0x130 both give 176. From 0x180 to 0x1FF they
    // fold back to the start: 0x1C5 becomes 69, the row of 0x045. From 0x200 up, 0x100 is
    // subtracted.
    const std::pair<KeyCode, unsigned> cases[] = {
        {0x000, 0}, {0x07F, 127}, {0x080, 128}, {0x0B0, 176},   {0x100, 128},   {0x130, 176},   {0x17F, 255},
        {0x180, 0}, {0x1C5, 69},  {0x1FF, 127}, {0x200, 0x100}, {0x211, 0x111}, {0x301, 0x201}, {0xFFFF, 0xFEFF},
    };
    for (auto [code, row] : cases) {
        EXPECT_EQ(RowOfCode(code), row) << std::hex << code;
    }
    // Going back, rows 128 to 255 always give the extended code, so 176 becomes 0x130 and never
    // 0x0B0. Row 0xFF00 would need code 0x10000, which is past the largest code 0xFFFF, and gives
    // 0.
    const std::pair<unsigned, KeyCode> inverse[] = {
        {0, 0}, {127, 127}, {128, 0x100}, {176, 0x130}, {255, 0x17F}, {256, 0x200}, {273, 0x211}, {0xFF00, 0},
    };
    for (auto [row, code] : inverse) {
        EXPECT_EQ(CodeOfRow(row), code) << row;
    }
    // Only this direction can hold for every value, since several codes fold into one row. ASSERT
    // stops at the first mismatch instead of reporting thousands.
    for (unsigned row = 0; row < 0xFF00; ++row) {
        ASSERT_EQ(RowOfCode(CodeOfRow(row)), row);
    }
}

TEST(KeyList, PositionsAndCodes) {
    // Hidden positions are accepted as well as listed ones. 0x10000 must give 0 and not be cut to
    // 16 bits, which would turn it into position 0, the key A.
    const std::pair<unsigned, KeyCode> atPosition[] = {
        {0, 0x01E}, {25, 0x02C}, {37, 0x001},     {103, 0x036}, {110, 0x162},
        {111, 0},   {0xFFFF, 0}, {0x802D, 0x064}, {0x10000, 0},
    };
    for (auto [position, code] : atPosition) {
        EXPECT_EQ(CodeAtPosition(position), code) << position;
    }
    // Codes are folded first, so 0x0B0 finds the position of volume up. A code on an empty row or
    // beyond the table gives 0xFFFF.
    const std::pair<KeyCode, std::uint16_t> positionOf[] = {
        {0x064, 0x802D}, {0x136, 103},    {0x036, 103},    {0x01E, 0},       {0x0B0, 0x8023},
        {0x12A, 0xFFFF}, {0x000, 0xFFFF}, {0x205, 0xFFFF}, {0xFFFF, 0xFFFF},
    };
    for (auto [code, position] : positionOf) {
        EXPECT_EQ(PositionOfCode(code), position) << std::hex << code;
    }
    // The opposite round trip would fail for 0x136, whose position 103 leads back to 0x036.
    for (unsigned position = 0; position < KEY_LIST_SIZE; ++position) {
        EXPECT_EQ(PositionOfCode(CodeAtPosition(position)), position);
    }
}

TEST(DeviceUsages, BothDirections) {
    // The table stores only the usage byte, so the page has to be worked out: 0x81 of Power
    // belongs to page 1, the mouse button's 0xF1 to page 2, and ordinary keys to page 7. Codes
    // without a usage give page 0 and usage 0.
    const std::pair<KeyCode, DeviceUsage> usageOf[] = {
        {0x130, {7, 0xC0}}, {0x15E, {1, 0x81}}, {0x163, {1, 0x83}}, {0x054, {0, 0}},    {0x171, {2, 0xF1}},
        {0x162, {2, 0xF5}}, {0x01E, {7, 0x04}}, {0x17C, {7, 0xD5}}, {0x176, {0, 0}},    {0x000, {0, 0}},
        {0x12A, {0, 0}},    {0x300, {0, 0}},    {0x0B0, {7, 0xC0}}, {0x070, {7, 0x88}},
    };
    for (auto [code, usage] : usageOf) {
        DeviceUsage got = UsageOfCode(code);
        EXPECT_EQ(got.page, usage.page) << std::hex << code;
        EXPECT_EQ(got.usage, usage.usage) << std::hex << code;
    }
    struct Reverse {
        unsigned page;
        unsigned usage;
        KeyCode code;
    };
    // Page 12 takes real consumer usages, so 0x00E9 gives volume up. On page 7 only the low byte
    // counts, which makes 0x104 the same as 0x04, the key A. Page 2 has no way back, although
    // UsageOfCode produces it.
    const Reverse codeOf[] = {
        {12, 0x00E9, 0x130}, {12, 0x0000, 0},  {12, 0x00B5, 0x119}, {12, 0x022A, 0x166}, {7, 0xE5, 0x036},
        {7, 0x48, 0x045},    {7, 0x28, 0x01C}, {7, 0x58, 0x11C},    {7, 0x104, 0x01E},   {7, 0x00, 0},
        {1, 0x81, 0x15E},    {1, 0x84, 0},     {1, 0x04, 0},        {2, 0xF1, 0},        {9, 0x01, 0},
    };
    for (const Reverse& c : codeOf) {
        EXPECT_EQ(CodeOfUsage(c.page, c.usage), c.code) << c.page << ":" << std::hex << c.usage;
    }
    // The position in ConsumerUsageList is what the table stores, as 0xC0 plus n. Reordering the
    // list would therefore change what the stored usages mean.
    for (std::size_t n = 0; n < ConsumerUsageList.size(); ++n) {
        KeyCode code = CodeOfUsage(12, ConsumerUsageList[n]);
        ASSERT_NE(code, 0) << n;
        EXPECT_EQ(KeyCodeTable[RowOfCode(code)].deviceUsage, 0xC0 + n);
    }
    // Every keyboard-page key comes back as itself or as the lower row sharing its usage.
    for (unsigned row = 1; row < KEY_TABLE_ROWS; ++row) {
        DeviceUsage usage = UsageOfCode(CodeOfRow(row));
        if (usage.page != 7) {
            continue;
        }
        KeyCode back = CodeOfUsage(7, usage.usage);
        // For example, row 182 of 0x136 has usage 0xE5, which comes back as 0x036 in row 54.
        EXPECT_LE(RowOfCode(back), row);
        EXPECT_EQ(KeyCodeTable[RowOfCode(back)].deviceUsage, usage.usage);
    }
}

TEST(VirtualKeyRowTable, MapsVirtualKeysToTheirKeys) {
    // Where several keys share a virtual key, one is preferred: 0x0D is the main Enter, 0x24 is
    // Home and not keypad 7, and 0x2C is Print Screen and not Sys Req. Row 0 means no key, as for
    // the mouse buttons and for 0x0C, which a key has only with Num Lock off.
    const std::pair<unsigned, KeyCode> cases[] = {
        {0x10, 0x02A}, {0x11, 0x01D}, {0x12, 0x038}, {0x0D, 0x01C}, {0x2C, 0x137}, {0xA1, 0x036},
        {0xA0, 0x02A}, {0xA3, 0x11D}, {0x41, 0x01E}, {0x24, 0x147}, {0x67, 0x047}, {0x6F, 0x135},
        {0x03, 0x146}, {0x13, 0x045}, {0x5B, 0x15B}, {0xD1, 0x161}, {0x01, 0},     {0x02, 0},
        {0x04, 0},     {0x88, 0},     {0x97, 0},     {0x9F, 0},     {0xFF, 0},     {0x0C, 0},
    };
    for (auto [vk, code] : cases) {
        EXPECT_EQ(CodeOfRow(VirtualKeyRowTable[vk]), code) << std::hex << vk;
    }
    for (unsigned vk = 0; vk < 256; ++vk) {
        unsigned row = VirtualKeyRowTable[vk];
        // The generic Shift, Ctrl and Alt codes are exempt because they point to the left key's
        // row, which holds the code for that side: 0x10 leads to the row of 0x02A, whose column is
        // 0xA0.
        if (row != 0 && vk != 0x10 && vk != 0x11 && vk != 0x12) {
            EXPECT_EQ(KeyCodeTable[row].virtualKey, vk) << std::hex << vk;
        }
    }
}

// Gives the name tests a language file with just a few texts, so that found, empty and absent
// entries can be told apart.
class KeyNames : public ::testing::Test {
protected:
    void SetUp() override {
        fixture.WriteLanguageFile("[TEXT]\n"
                                  "UNKNOWN_KEY=Key 0x%03X\n"
                                  "IDS_KEYBOARD_A=A\n"
                                  "IDS_KEYBOARD_RSHIFT=Right Shift\n"
                                  "IDS_KEYBOARD_PAUSE=Pause\n"
                                  "MEDIA_V_ADD_7=Volume Up\n"
                                  "IDS_KEYBOARD_UP=↑ Up\n"
                                  "IDS_KEYBOARD_ROLL_DOWN=Wheel Down\n"
                                  "IDS_KEYBOARD_ESC=\n");
    }
    // Must be declared before texts, because members are initialised in this order and the
    // reference below is taken from it.
    test::LanguageFixture fixture;
    // Bound before SetUp writes the file, so the fixture has to keep this same object while it
    // loads the texts.
    LanguageTexts& texts = *fixture.texts;
};

TEST_F(KeyNames, NameOfACode) {
    // A key without a text key, or with an empty text, falls back to UNKNOWN_KEY filled with the
    // code. A text key that the file lacks gives #Error instead. 0x1C5 is named Pause because it
    // folds into the row of 0x045.
    const std::pair<KeyCode, std::string> cases[] = {
        {0x01E, "A"},         {0x0B0, "Volume Up"}, {0x130, "Volume Up"}, {0x1C5, "Pause"},
        {0x000, "Key 0x000"}, {0x12A, "Key 0x12A"}, {0x064, "Key 0x064"}, // F13 has no name of its own
        {0x001, "Key 0x001"},                                             // an empty text counts as no name
        {0x205, "Key 0x205"}, {0x002, "#Error"},                          // a name missing from the file shows as such
    };
    for (const auto& [code, name] : cases) {
        EXPECT_EQ(KeyNameOf(texts, code), name) << std::hex << code;
    }
}

TEST_F(KeyNames, NamesAreCutToTheCapacity) {
    const std::string name = "Right Shift"; // 11 characters
    // The capacity includes room for a terminator: 12 holds all 11 characters, 11 cuts the name to
    // "Right Shif", and both 1 and 0 leave nothing.
    EXPECT_EQ(KeyNameOf(texts, 0x036, name.size() + 1), name) << "capacity - 1 characters fit whole";
    EXPECT_EQ(KeyNameOf(texts, 0x036, name.size()), name.substr(0, name.size() - 1));
    EXPECT_EQ(KeyNameOf(texts, 0x036, 1), "");
    EXPECT_EQ(KeyNameOf(texts, 0x036, 0), "");
    // Capacity counts characters, not bytes. The arrow takes three bytes in UTF-8 yet fits a
    // capacity of 2.
    EXPECT_EQ(KeyNameOf(texts, 0x148, 2), "↑") << "a character is never split";
    EXPECT_EQ(KeyNameOf(texts, 0x148, 4), "↑ U");
}

TEST_F(KeyNames, NameAtAListPosition) {
    EXPECT_EQ(KeyNameAtPosition(texts, 0), "A");
    EXPECT_EQ(KeyNameAtPosition(texts, 103), "Right Shift");
    EXPECT_EQ(KeyNameAtPosition(texts, 110), "Wheel Down");
    EXPECT_EQ(KeyNameAtPosition(texts, 111), "");
    // Unlike KeyNameOf, the lookup by position has no "Key 0x064" fallback, so callers must expect
    // an empty name.
    EXPECT_EQ(KeyNameAtPosition(texts, 0x802D), "") << "F13 has no text key";
    EXPECT_EQ(KeyNameAtPosition(texts, 37), "") << "present but empty";
}

} // namespace
} // namespace quorvel
