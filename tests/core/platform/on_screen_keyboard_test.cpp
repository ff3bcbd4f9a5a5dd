/*
 * Checks how a command line is cut into words and how the on-screen keyboard program is chosen.
 * The lookup tests share a fixture with a temporary folder, a PATH of its own and a private
 * settings store. A test installs stub programs there, may change the setting or PATH, and
 * compares the command found, which is a program path plus its arguments. Programs and settings
 * change between lookups on the same objects, so a lookup has to reflect the state at the time of
 * the call.
 */
#include "platform/on_screen_keyboard.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/environment.h"
#include "platform/settings_store.h"
#include "temp_folder.h"

namespace quorvel::test {
namespace {

// No shell is involved, so "$(rm" and ";" come out as plain words. Empty quotes still make a word,
// and an unclosed quote runs to the end of the line.
TEST(SplitCommandLine, WordsQuotesAndEscapes) {
    const struct {
        const char* line;
        std::vector<std::string> words;
    } cases[] = {
        {"onboard", {"onboard"}},
        {"  onboard   --size 300x100 ", {"onboard", "--size", "300x100"}},
        {"florence --config '/tmp/my file'", {"florence", "--config", "/tmp/my file"}},
        {R"(kb "a \"b\" c" d\ e)", {"kb", R"(a "b" c)", "d e"}},
        {"kb ''", {"kb", ""}},
        {"kb 'open", {"kb", "open"}},
        {"kb $(rm -rf x) ; echo", {"kb", "$(rm", "-rf", "x)", ";", "echo"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitCommandLine(c.line), c.words) << c.line;
    }
}

class OnScreenKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override { environment.Set("PATH", (folder / "bin").string() + ":" + (folder / "more").string()); }
    // Returns the full path, which is what a lookup should report for this program.
    std::filesystem::path Install(const char* where, const char* name, bool executable = true) {
        const std::filesystem::path program = folder / where / name;
        WriteFile(program, "#!/bin/sh\n");
        std::filesystem::permissions(program, executable ? std::filesystem::perms::owner_all
                                                         : std::filesystem::perms::owner_read);
        return program;
    }

    // Must stay the first member: settings builds its path from it, and it is destroyed last.
    TempFolder folder;
    Environment environment;
    SettingsStore settings{folder / "config" / "quorvel.ini"};
};

TEST_F(OnScreenKeyboardTest, NoneInstalledFindsNothing) {
    Install("bin", "onboard", false); // present but not executable
    EXPECT_FALSE(FindOnScreenKeyboard(settings, environment).has_value());
}

TEST_F(OnScreenKeyboardTest, DefaultIsOnboardThenTheOthersInOrder) {
    // Each program installed from here on ranks above the ones before it, which stay in place, so
    // every new answer comes from the order of preference.
    const auto xvkbd = Install("more", "xvkbd");
    EXPECT_EQ(FindOnScreenKeyboard(settings, environment), (OnScreenKeyboardCommand{xvkbd, {}}));
    const auto florence = Install("more", "florence");
    EXPECT_EQ(FindOnScreenKeyboard(settings, environment), (OnScreenKeyboardCommand{florence, {}}));
    const auto onboard = Install("more", "onboard");
    EXPECT_EQ(FindOnScreenKeyboard(settings, environment), (OnScreenKeyboardCommand{onboard, {}}));
    // The first PATH folder wins.
    const auto first = Install("bin", "onboard");
    EXPECT_EQ(FindOnScreenKeyboard(settings, environment), (OnScreenKeyboardCommand{first, {}}));
}

TEST_F(OnScreenKeyboardTest, TheSettingNamesTheCommandWithItsArguments) {
    const auto mine = Install("bin", "my-keyboard");
    const auto onboard = Install("bin", "onboard");
    ASSERT_EQ(settings.WriteString(SettingsStore::GENERAL_SECTION, ON_SCREEN_KEYBOARD_VALUE,
                                   "my-keyboard --layout 'Full Keyboard'"),
              1);
    // The setting splits into three words: the first is looked up in PATH, and the quoted "Full
    // Keyboard" stays one argument.
    EXPECT_EQ(FindOnScreenKeyboard(settings, environment),
              (OnScreenKeyboardCommand{mine, {"--layout", "Full Keyboard"}}));
    // A full path is taken as it stands.
    ASSERT_EQ(settings.WriteString(SettingsStore::GENERAL_SECTION, ON_SCREEN_KEYBOARD_VALUE, mine.string() + " -x"), 1);
    EXPECT_EQ(FindOnScreenKeyboard(settings, environment), (OnScreenKeyboardCommand{mine, {"-x"}}));
    // A command that is not there falls back to the usual keyboards.
    ASSERT_EQ(settings.WriteString(SettingsStore::GENERAL_SECTION, ON_SCREEN_KEYBOARD_VALUE, "gone --big"), 1);
    // The arguments belonged to the missing command, so "--big" is not passed on to onboard.
    EXPECT_EQ(FindOnScreenKeyboard(settings, environment), (OnScreenKeyboardCommand{onboard, {}}));
}

TEST_F(OnScreenKeyboardTest, RelativeAndEmptyPathEntriesAreNotSearched) {
    std::filesystem::create_directories(folder / "cwd");
    Install("cwd", "onboard");
    const auto previous = std::filesystem::current_path();
    // The current folder belongs to the whole process, so it is restored below, before the fixture
    // deletes the folder. The check in between is an EXPECT so that the restore is reached even
    // when it fails.
    std::filesystem::current_path(folder / "cwd");
    // Gives an empty entry, "." and the relative "cwd". The first two would mean the current
    // folder, where an executable onboard is waiting.
    environment.Set("PATH", ":.:cwd");
    EXPECT_FALSE(FindOnScreenKeyboard(settings, environment).has_value());
    std::filesystem::current_path(previous);
}

} // namespace
} // namespace quorvel::test
