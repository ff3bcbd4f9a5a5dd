#include "platform/settings_store.h"

#include "platform/scripted_prompts.h"
#include "temp_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;
using test::WriteFile;

TEST(SettingsStore, CreatesItsPrivateFolderAtTheFirstWrite) {
    TempFolder root;
    SettingsStore store(root / "config/Quorvel/quorvel.ini");
    EXPECT_EQ(store.ReadInt(SettingsStore::GENERAL_SECTION, SettingsStore::LANGUAGE_ID_VALUE, 0), 0);
    EXPECT_FALSE(fs::exists(root / "config")) << "reading must not create anything";

    ASSERT_EQ(store.WriteInt(SettingsStore::GENERAL_SECTION, SettingsStore::LANGUAGE_ID_VALUE, 1033), 1);
    ASSERT_EQ(store.WriteString(SettingsStore::PROFILES_SECTION, "PROFILE00", "2"), 1);
    struct stat info {};
    ASSERT_EQ(::stat((root / "config/Quorvel").c_str(), &info), 0);
    // The folder made by the store is closed to everyone but its owner.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A second store has nothing in memory, so these values must come from the file. It also finds
    // them under names in other case.
    SettingsStore again(store.File());
    EXPECT_EQ(again.ReadInt("general", "DWLANGUAGEID", 0), 1033);
    EXPECT_EQ(again.ReadString("profiles", "profile00", ""), "2");
}

TEST(SettingsStore, ReadsIntegersStrictly) {
    TempFolder root;
    WriteFile(root / "s.ini", "[N]\n"
                              "plain=1033\n"
                              "padded=  42  \n"
                              "plus=+5\n"
                              "minus=-3\n"
                              "letters=abc\n"
                              "trailing=12x\n"
                              "empty=\n"
                              "huge=99999999999999999999\n"
                              "hex=0x409\n");
    SettingsStore store(root / "s.ini");
    // The whole value has to be a decimal number that fits: 12x, 0x409 and the 20 digits of huge
    // give the fallback, -1, just as a missing key does. The minus case uses -3, which cannot be
    // mistaken for it.
    const std::pair<const char*, std::int64_t> cases[] = {
        {"plain", 1033},  {"padded", 42}, {"plus", 5},  {"minus", -3}, {"letters", -1},
        {"trailing", -1}, {"empty", -1},  {"huge", -1}, {"hex", -1},   {"missing", -1},
    };
    for (auto [name, expected] : cases) {
        EXPECT_EQ(store.ReadInt("N", name, -1), expected) << name;
    }
}

TEST(SettingsStore, UnusableStoreGivesDefaultsAndRefusesWrites) {
    TempFolder root;
    // A regular file stands where a folder is needed, so the store cannot create its path, even
    // when run as root.
    WriteFile(root / "blocked", "a file where the folder should be");
    SettingsStore blocked(root / "blocked/Quorvel/quorvel.ini");
    EXPECT_EQ(blocked.WriteInt(SettingsStore::GENERAL_SECTION, SettingsStore::LANGUAGE_ID_VALUE, 1033), 0);
    EXPECT_EQ(blocked.ReadInt(SettingsStore::GENERAL_SECTION, SettingsStore::LANGUAGE_ID_VALUE, 7), 7);

    // An empty path is a store without a file: it can be used, but it keeps nothing.
    SettingsStore nowhere{fs::path()};
    EXPECT_EQ(nowhere.WriteString("A", "b", "c"), 0);
    EXPECT_EQ(nowhere.ReadString("A", "b", "fallback"), "fallback");
}

TEST(ScriptedPrompts, AnswersFromItsQueueThenNo) {
    ScriptedPrompts prompts;
    // The questions go through the base interface, the way a caller sees it, while the queue and
    // the log are reached through the concrete type.
    Prompts& asked = prompts;
    prompts.QueueAnswer(true);
    asked.Inform("first");
    EXPECT_TRUE(asked.AskYesNo("second"));
    EXPECT_FALSE(asked.AskYesNo("third")) << "an unscripted question gets the default button, No";
    // Inform is logged but uses up no answer, so the queued yes goes to the second call and the
    // third finds the queue empty.
    ASSERT_EQ(prompts.Log().size(), 3u);
    EXPECT_EQ(prompts.Log()[0].kind, ScriptedPrompts::Kind::Inform);
    EXPECT_EQ(prompts.Log()[1].text, "second");
    EXPECT_TRUE(prompts.Log()[1].answer);
    EXPECT_FALSE(prompts.Log()[2].answer);
    EXPECT_EQ(prompts.PendingAnswers(), 0u);
}

} // namespace
} // namespace quorvel
