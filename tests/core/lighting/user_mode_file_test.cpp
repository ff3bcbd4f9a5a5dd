/*
 * Checks that user mode settings survive being written to and read from a text file of sections
 * and keys, and that missing or damaged values read back as defaults. The fixture creates the user
 * folder, builds the path for a profile and can put raw bytes there; the cases then read through
 * UserModeFile and, where the stored format matters, through ProfileStrings as well. The two
 * template cases do without the fixture, since the first of them needs the user folder to be
 * missing at the start.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core_harness.h"
#include "lighting/user_mode_file.h"
#include "platform/profile_strings.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

// Red sits in the low byte, so this value is full red and not blue.
constexpr std::uint32_t PAINT_RED = 0x0000FF;

class UserModeFileTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no case runs against a folder that
    // was not created.
    void SetUp() override { ASSERT_EQ(CreateUserFolder(harness.paths), 1); }

    fs::path FileOf(int profile) const { return UserModeFilePath(harness.paths, profile); }

    // Binary mode keeps line ends and odd bytes as given, and truncation drops whatever the file
    // held before. The stream closes on return, so the text is written out before the caller reads
    // it.
    void WriteText(const fs::path& file, std::string_view text) const {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }

    test::CoreHarness harness;
    ProfileStrings strings;
};

TEST_F(UserModeFileTest, AMissingFileReadsWithTheDefaults) {
    const UserModeFile file(strings, FileOf(1));
    // Building the object must not create the file, otherwise the reads below would not show the
    // missing-file case.
    ASSERT_FALSE(fs::exists(file.Path()));
    EXPECT_EQ(file.PresentMode(), 0);
    for (int i = 0; i < USER_MODE_COUNT; ++i) {
        EXPECT_EQ(file.ModeName(i), "0");
        EXPECT_EQ(file.Tools(i), (UserModeTools{TOOL_PAINT, 0, 0}));
    }
    for (const int led : {0, 64, 110, 125}) {
        EXPECT_EQ(file.KeyEntry(3, led), (KeyColourEntry{PAINT_RED, true})) << "never painted: red, following the base";
    }
    EXPECT_EQ(FileOf(1).filename(), "UserDengColor_1.userd");
    // Profile indexes run from 0 to 2; index 3 gives an empty path rather than a fourth file name.
    EXPECT_EQ(FileOf(3), fs::path()) << "three profiles only";
}

TEST_F(UserModeFileTest, WhatIsWrittenReadsBackInTheFilesOwnFormat) {
    UserModeFile file(strings, FileOf(2));
    ASSERT_EQ(file.WritePresentMode(7), 1);
    ASSERT_EQ(file.WriteModeName(4, "Night shift"), 1);
    ASSERT_EQ(file.WriteTools(7, {TOOL_BASE, ColourFromRgb(1, 2, 3), ColourFromRgb(250, 128, 0)}), 1);
    ASSERT_EQ(file.WriteKeyEntry(7, 64, {ColourFromRgb(10, 20, 30), false}), 1);
    ASSERT_EQ(file.WriteKeyEntry(7, 125, {ColourFromRgb(0, 0, 255), true}), 1);

    EXPECT_EQ(file.PresentMode(), 7);
    EXPECT_EQ(file.ModeName(4), "Night shift");
    EXPECT_EQ(file.Tools(7), (UserModeTools{TOOL_BASE, ColourFromRgb(1, 2, 3), ColourFromRgb(250, 128, 0)}));
    EXPECT_EQ(file.KeyEntry(7, 64), (KeyColourEntry{ColourFromRgb(10, 20, 30), false}));
    EXPECT_EQ(file.KeyEntry(7, 125), (KeyColourEntry{ColourFromRgb(0, 0, 255), true}));
    EXPECT_EQ(file.KeyEntry(6, 64), (KeyColourEntry{PAINT_RED, true})) << "each user mode has its own section";

    // Reading the raw keys pins the stored text. If writer and reader changed in step, the checks
    // above would still pass, yet files saved before the change would no longer read back.
    const fs::path path = file.Path();
    EXPECT_EQ(strings.Read(path, "PRESENTMODE", "mode", ""), "7");
    EXPECT_EQ(strings.Read(path, "MODENAME", "4", ""), "Night shift");
    EXPECT_EQ(strings.Read(path, "Mode7", "tool", ""), "1");
    // The first colour of the tools goes under jcolor and the second under color, each as decimal
    // red, green and blue.
    EXPECT_EQ(strings.Read(path, "Mode7", "jcolor", ""), "1,2,3");
    EXPECT_EQ(strings.Read(path, "Mode7", "color", ""), "250,128,0");
    // The fourth number is the flag for following the base: 0 for false here, 1 for true on LED
    // 125.
    EXPECT_EQ(strings.Read(path, "Mode7", "64", ""), "10,20,30,0");
    EXPECT_EQ(strings.Read(path, "Mode7", "125", ""), "0,0,255,1");

    // Out of range: nothing is written.
    EXPECT_EQ(file.WritePresentMode(10), 0);
    EXPECT_EQ(file.WriteModeName(-1, "x"), 0);
    // Tool 2 is one past TOOL_BASE, which is stored as 1; likewise LED 126 below is one past the
    // 125 written above.
    EXPECT_EQ(file.WriteTools(0, {2, 0, 0}), 0);
    EXPECT_EQ(file.WriteKeyEntry(0, 126, {}), 0);
    // The refused 10 must leave the earlier 7 in place.
    EXPECT_EQ(file.PresentMode(), 7);
}

TEST_F(UserModeFileTest, NamesAreKeptToTheirLengthAndOnOneLine) {
    UserModeFile file(strings, FileOf(0));
    const std::string longName(300, 'n');
    ASSERT_EQ(file.WriteModeName(1, longName), 1);
    // A name that is too long is cut and still counts as written: the write returned 1 although 40
    // of the 300 letters are gone.
    EXPECT_EQ(file.ModeName(1), std::string(260, 'n'));
    // A line break would end the entry and leave the rest of the name as a line of its own in the
    // file, so the write is refused and the name keeps its default.
    EXPECT_EQ(file.WriteModeName(2, "two\nlines"), 0);
    EXPECT_EQ(file.ModeName(2), "0");
    // Characters, not bytes: a name of 300 two-byte letters keeps 260 of them whole.
    std::string wide;
    // This makes 600 bytes. A cut at 260 bytes would keep only 130 letters; 260 letters need the
    // 520 bytes expected below.
    for (int i = 0; i < 300; ++i) {
        wide += "\xC3\xA9";
    }
    ASSERT_EQ(file.WriteModeName(3, wide), 1);
    EXPECT_EQ(file.ModeName(3), wide.substr(0, 520));

    // A huge name put into the file by other means is cut when read.
    WriteText(file.Path(), "[MODENAME]\n5=" + std::string(1 << 20, 'x') + "\n");
    // The file was replaced behind the object's back, so this read must take the present content
    // and nothing remembered from the writes above.
    EXPECT_EQ(file.ModeName(5), std::string(260, 'x'));
}

struct BadValue {
    const char* section;
    const char* key;
    const char* value;
};

// gtest finds this function through the argument type and uses it to show the parameter; without
// it a failing case would print the bytes of three pointers.
void PrintTo(const BadValue& c, std::ostream* out) {
    *out << c.section << "/" << c.key << "=" << c.value;
}

class UserModeFileBadValue : public UserModeFileTest, public ::testing::WithParamInterface<BadValue> {};

// The file holds one section with one bad key, so the other reads meet missing keys and must give
// their defaults too. That is why the same three checks fit each parameter.
TEST_P(UserModeFileBadValue, ReadsAsTheDefault) {
    const BadValue& c = GetParam();
    WriteText(FileOf(0), std::string("[") + c.section + "]\n" + c.key + "=" + c.value + "\n");
    const UserModeFile file(strings, FileOf(0));
    EXPECT_EQ(file.PresentMode(), 0);
    EXPECT_EQ(file.Tools(0), (UserModeTools{TOOL_PAINT, 0, 0}));
    EXPECT_EQ(file.KeyEntry(0, 64), (KeyColourEntry{PAINT_RED, true}));
}

// The values are picked so that a lenient parser would give something other than the default. Cut
// to 32 bits, 4294967299 would become mode 3 and 4294967297 would become tool 1; stopping at the
// first bad character would turn "3x" into 3. In a list, one bad, missing or extra number discards
// the whole entry: "1,2,3,x" must give red and not the colour 1,2,3.
INSTANTIATE_TEST_SUITE_P(
    Cases, UserModeFileBadValue,
    ::testing::Values(BadValue{"PRESENTMODE", "mode", "10"}, BadValue{"PRESENTMODE", "mode", "-1"},
                      BadValue{"PRESENTMODE", "mode", "4294967299"},
                      BadValue{"PRESENTMODE", "mode", "99999999999999999999999999"},
                      BadValue{"PRESENTMODE", "mode", "3x"}, BadValue{"PRESENTMODE", "mode", "0x3"},
                      BadValue{"PRESENTMODE", "mode", ""}, BadValue{"Mode0", "tool", "2"},
                      BadValue{"Mode0", "tool", "-1"}, BadValue{"Mode0", "tool", "1.0"},
                      BadValue{"Mode0", "tool", "4294967297"}, BadValue{"Mode0", "jcolor", "256,0,0"},
                      BadValue{"Mode0", "jcolor", "-1,0,0"}, BadValue{"Mode0", "jcolor", "1,2"},
                      BadValue{"Mode0", "jcolor", "1,2,3,4"}, BadValue{"Mode0", "jcolor", "1,,3"},
                      BadValue{"Mode0", "jcolor", "1,2,3,"}, BadValue{"Mode0", "jcolor", "a,b,c"},
                      BadValue{"Mode0", "jcolor", "1;2;3"}, BadValue{"Mode0", "color", "99999999999999999999,0,0"},
                      BadValue{"Mode0", "color", "4294967297,0,0"}, BadValue{"Mode0", "64", "0,0,255"},
                      BadValue{"Mode0", "64", "1,2,3,4,5"}, BadValue{"Mode0", "64", "300,0,0,0"},
                      BadValue{"Mode0", "64", "1,2,3,99999999999999999999"}, BadValue{"Mode0", "64", "1,2,3,x"},
                      BadValue{"Mode0", "64", "\xFF\xFE,\x01,2,3"}, BadValue{"Mode0", "64", ",,,"}));

TEST_F(UserModeFileTest, NumbersMayCarryBlanksAndAnyNonZeroFlagFollows) {
    WriteText(FileOf(0), "[PRESENTMODE]\nmode= 4 \n[Mode4]\ntool=1\njcolor=1, 2, 3\n64=9,8,7,-5\n65=9,8,7,0\n");
    const UserModeFile file(strings, FileOf(0));
    EXPECT_EQ(file.PresentMode(), 4);
    // Only jcolor is in the file, so the second colour falls back to 0 on its own while the first
    // is kept.
    EXPECT_EQ(file.Tools(4), (UserModeTools{TOOL_BASE, ColourFromRgb(1, 2, 3), 0}));
    EXPECT_EQ(file.KeyEntry(4, 64), (KeyColourEntry{ColourFromRgb(9, 8, 7), true}));
    EXPECT_EQ(file.KeyEntry(4, 65), (KeyColourEntry{ColourFromRgb(9, 8, 7), false}));
}

TEST_F(UserModeFileTest, BinaryJunkReadsWithTheDefaults) {
    std::string junk;
    for (int i = 0; i < 70000; ++i) {
        junk += static_cast<char>((i * 7919 + i / 13) & 0xFF);
    }
    // The array holds zero bytes, the first one at its very start, so its length has to come from
    // sizeof, less the closing terminator. Building the string from the bare pointer would stop at
    // once and insert nothing.
    constexpr char section[] = "\0[Mode0]\ntool=\x80\x81\n64=\0\0\n";
    junk.insert(1000, std::string(section, sizeof section - 1));
    WriteText(FileOf(0), junk);
    const UserModeFile file(strings, FileOf(0));
    EXPECT_EQ(file.PresentMode(), 0);
    EXPECT_EQ(file.Tools(0).tool, TOOL_PAINT);
    EXPECT_EQ(file.KeyEntry(0, 64), (KeyColourEntry{PAINT_RED, true}));
}

// ---- The template ---------------------------------------------------------------------------------

constexpr std::string_view TEMPLATE = "[PRESENTMODE]\r\nmode=2\r\n[MODENAME]\r\n2=Template two\r\n"
                                      "[Mode2]\r\ntool=1\r\njcolor=0,0,255\r\n64=0,255,0,0\r\n";

TEST(UserModeTemplate, ANewUserFolderGetsThreeCopiesAnExistingOneIsLeftAlone) {
    test::CoreHarness harness;
    harness.AddLightingTemplate(TEMPLATE);
    ASSERT_FALSE(fs::exists(harness.paths.userFolder));
    ASSERT_EQ(EnsureUserFolder(harness.paths), 1);
    // The template is written with CRLF line ends, so comparing bytes also shows that the copy
    // does not translate them.
    const std::vector<std::uint8_t> expected(TEMPLATE.begin(), TEMPLATE.end());
    for (int profile = 0; profile < 3; ++profile) {
        EXPECT_EQ(test::ReadBytes(UserModeFilePath(harness.paths, profile)), expected) << "byte for byte";
    }

    // One file is removed and another altered, so a second call that copied again would show up in
    // either of them.
    fs::remove(UserModeFilePath(harness.paths, 1));
    test::WriteBytes(UserModeFilePath(harness.paths, 0), {'x'});
    ASSERT_EQ(EnsureUserFolder(harness.paths), 1);
    EXPECT_FALSE(fs::exists(UserModeFilePath(harness.paths, 1))) << "an existing folder is left alone";
    EXPECT_EQ(test::ReadBytes(UserModeFilePath(harness.paths, 0)), std::vector<std::uint8_t>{'x'});

    // A missing template is no failure: the folder is still made, just without files in it.
    test::CoreHarness bare; // no template in the program folder
    ASSERT_EQ(EnsureUserFolder(bare.paths), 1);
    EXPECT_TRUE(fs::is_directory(bare.paths.userFolder));
    EXPECT_FALSE(fs::exists(UserModeFilePath(bare.paths, 0)));
}

TEST(UserModeTemplate, RestoringReplacesOneProfilesFileOrLeavesItWhole) {
    test::CoreHarness harness;
    ASSERT_EQ(CreateUserFolder(harness.paths), 1);
    const fs::path file = UserModeFilePath(harness.paths, 1);
    test::WriteBytes(file, {'o', 'l', 'd'});
    EXPECT_EQ(RestoreUserModeTemplate(harness.paths, 1), 0) << "no template";
    EXPECT_EQ(test::ReadBytes(file), (std::vector<std::uint8_t>{'o', 'l', 'd'}));

    harness.AddLightingTemplate(TEMPLATE);
    EXPECT_EQ(RestoreUserModeTemplate(harness.paths, 1), 1);
    EXPECT_EQ(test::ReadBytes(file), std::vector<std::uint8_t>(TEMPLATE.begin(), TEMPLATE.end()));
    EXPECT_FALSE(fs::exists(UserModeFilePath(harness.paths, 0))) << "only the profile asked for";
    // Profile 3 has no file, so the restore fails even though the template is there.
    EXPECT_EQ(RestoreUserModeTemplate(harness.paths, 3), 0);

    // The restored copy must also parse. The template has no color key for mode 2, hence the 0 for
    // the second colour.
    ProfileStrings strings;
    const UserModeFile restored(strings, file);
    EXPECT_EQ(restored.PresentMode(), 2);
    EXPECT_EQ(restored.ModeName(2), "Template two");
    EXPECT_EQ(restored.Tools(2), (UserModeTools{TOOL_BASE, ColourFromRgb(0, 0, 255), 0}));
    EXPECT_EQ(restored.KeyEntry(2, 64), (KeyColourEntry{ColourFromRgb(0, 255, 0), false}));
}

} // namespace
} // namespace quorvel
