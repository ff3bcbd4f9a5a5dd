// Typed names of keys, multimedia and keyboard functions, in the shipped English texts.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core_harness.h"
#include "model/key_names.h"
#include "model/media_keys.h"

namespace quorvel::test {
namespace {

class TypedNames : public ::testing::Test {
protected:
    // Must stay declared before names, which is constructed from its texts; members are built in
    // order of declaration.
    CoreHarness harness;
    KeyNames names{*harness.texts};
};

// Case and blanks do not matter, so "CAPS  LOCK" finds 0x03A, and several names may lead to one
// key, as "Menu" and "App" do. Otherwise the whole name has to match: "CapsLok" finds nothing. G1
// is refused too, although KeyboardKeyName can show it.
TEST_F(TypedNames, KeysByTheirTextsEnglishNamesAndWithoutArrows) {
    struct Case {
        const char* typed;
        std::optional<KeyCode> code;
    };
    const Case cases[] = {
        {"CapsLock", 0x03A},   {"capslock", 0x03A},  {"Caps Lock", 0x03A},
        {"CAPS  LOCK", 0x03A}, {"LeftCtrl", 0x01D},  {"Ctrl", 0x01D},
        {"RightCtrl", 0x11D},  {"Menu", 0x15D},      {"App", 0x15D},
        {"F12", 0x058},        {"F13", 0x064},       {"Up", 0x148},
        {"↑", 0x148},          {"↑ Up", 0x148},      {"Left", 0x14B},
        {"LeftButton", 0x171}, {"WheelDown", 0x162}, {"RollDown", 0x162},
        {"VolumeUp", 0x130},   {"V+", 0x130},        {"RightShift", 0x036},
        {"=", 0x00D},          {"Num.", 0x053},      {"\\", 0x02B},
        {"\\(ISO)", 0x056},    {"K45", 0x056},       {"CapsLok", std::nullopt},
        {"", std::nullopt},    {"G1", std::nullopt}, {"none", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(names.Key(c.typed), c.code) << c.typed;
    }
}

// What is shown reads back as the same key, for every key of the table (the second Right Shift row
// shares its name with the first).
TEST_F(TypedNames, EveryShownNameReadsBackAsItsKey) {
    ASSERT_EQ(names.KeyNameList().size(), KEY_TABLE_FILLED_ROWS);
    for (unsigned row = 0; row < KEY_TABLE_ROWS; ++row) {
        if (KeyCodeTable[row].englishName.empty()) {
            continue;
        }
        const KeyCode code = CodeOfRow(row);
        const std::string shown = names.KeyName(code);
        ASSERT_FALSE(shown.empty()) << row;
        EXPECT_EQ(shown.find(' '), std::string::npos) << shown;
        // Both Right Shift rows show the same text, and a text can give back only one code: 0x036,
        // also for row code 0x136.
        EXPECT_EQ(names.Key(shown), code == 0x136 ? 0x036 : code) << shown;
    }
    EXPECT_EQ(names.KeyName(0x03A), "CapsLock");
    EXPECT_EQ(names.KeyName(0x148), "Up");
    EXPECT_EQ(names.KeyName(0x055), "");
}

// The G codes run through bank A and then bank B, nine keys each. 0x20B is 0x200 + 11, two past
// the start of bank B at 0x209, hence G3 of bank B; 0x212 is one past the last and has no name.
TEST_F(TypedNames, KeysOfTheKeyboardWithTheirBanks) {
    const std::pair<KeyCode, const char*> cases[] = {
        {0x03A, "CapsLock"},
        {0x200, "G1 of bank A"},
        {0x208, "G9 of bank A"},
        {0x20B, "G3 of bank B"},
        {0x211, "G9 of bank B"},
        {0x212, ""},
        {0x055, ""},
        {0x171, "LeftButton"},
    };
    for (const auto& [code, name] : cases) {
        EXPECT_EQ(names.KeyboardKeyName(code), name) << std::hex << code;
    }
}

// Media and Function give positions in their own lists, not key codes. A position past the end,
// such as 18 for multimedia, has an empty name.
TEST_F(TypedNames, MultimediaAndFunctionsByName) {
    for (unsigned position = 0; position < MEDIA_KEY_COUNT; ++position) {
        EXPECT_EQ(names.Media(names.MediaName(position)), position) << names.MediaName(position);
    }
    EXPECT_EQ(names.MediaName(6), "VolumeUp");
    EXPECT_EQ(names.Media("volumeup"), 6u);
    EXPECT_EQ(names.Media("WWW Home"), 8u);
    EXPECT_EQ(names.Media("CapsLock"), std::nullopt) << "a key, but no multimedia function";
    EXPECT_EQ(names.MediaName(18), "");

    ASSERT_EQ(names.FunctionNameList().size(), 11u);
    for (unsigned position = 0; position < 11; ++position) {
        EXPECT_EQ(names.Function(names.FunctionName(position)), position) << names.FunctionName(position);
    }
    EXPECT_EQ(names.FunctionName(7), "NextProfile");
    EXPECT_EQ(names.FunctionName(0), "LockTheWindowsKeys");
    EXPECT_EQ(names.Function("NextProfile"), 7u);
    EXPECT_EQ(names.Function("Next profile"), 7u);
    // The beginning of a name is not enough here; that is left to NearestName, which only
    // suggests.
    EXPECT_EQ(names.Function("Next"), std::nullopt);
}

// An empty result means no suggestion. "caps lck" is one letter short of CapsLock once case and
// blanks are ignored, and "Volume" begins VolumeUp. "Esx" is one letter off Esc, but "Ecs" has two
// wrong out of three and gets nothing. "F13" is one edit away from both F1 and F12; the answer is
// F1, which stands earlier in the list.
TEST(NearestName, SuggestsANearMissOrWhatItBegins) {
    const std::vector<std::string> list = {"CapsLock", "LeftCtrl", "Left", "Esc", "F1", "F12", "VolumeUp"};
    struct Case {
        const char* typed;
        const char* suggested;
    };
    const Case cases[] = {
        {"CapsLok", "CapsLock"},
        {"caps lck", "CapsLock"},
        {"Caps", "CapsLock"},
        {"LeftCtl", "LeftCtrl"},
        {"Lefft", "Left"},
        {"Ecs", ""},
        {"Esx", "Esc"},
        {"F13", "F1"},
        {"VolUp", ""},
        {"Volume", "VolumeUp"},
        {"Zzzzzzzzz", ""},
        {"", ""},
        {"capslock", "CapsLock"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NearestName(list, c.typed), c.suggested) << c.typed;
    }
}

} // namespace
} // namespace quorvel::test
