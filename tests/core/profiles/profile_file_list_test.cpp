// The profile manager's list of files as the settings keep it from one start to the next.
#include "profiles/profile_file_list.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core_harness.h"
#include "platform/settings_store.h"

namespace quorvel::test {
namespace {

using Paths = std::vector<std::filesystem::path>;

// A fresh harness for each list keeps one list's rows from showing up in the next, and the
// comparison covers order as well as content.
TEST(ProfileFileList, WrittenListsReadBackAsTheyWere) {
    // The third list names /home/u/a.ktp twice and must come back with both entries, so duplicates
    // are kept. The fourth holds characters that settings syntax could take for its own: quotes,
    // an equals sign, comment signs and blanks at the end.
    const Paths cases[] = {
        {},
        {"/home/u/one.ktp"},
        {"/home/u/a.ktp", "/home/u/Neues Profil ÄÖ.ktp", "/tmp/x/b.ktp", "/home/u/a.ktp"},
        {"/home/u/ ends with a blank ", "/home/u/\"quoted\"", "/home/u/'q'", "/home/u/=equals;semicolon#.ktp"},
    };
    for (const Paths& files : cases) {
        CoreHarness harness;
        ASSERT_TRUE(WriteProfileFileList(*harness.settings, files));
        // With four files the count row is 3 + 4 = 7, and the files sit in PROFILE04 to PROFILE07.
        EXPECT_EQ(ReadProfileFileList(*harness.settings), files);
        // The row count includes the keyboard's three profiles, whose rows name no file.
        EXPECT_EQ(harness.settings->ReadInt(SettingsStore::PROFILES_SECTION, "PROFILE00", -1),
                  static_cast<std::int64_t>(3 + files.size()));
        // The fallback differs from the expected empty string, so a row that falls back to its
        // default fails here.
        for (const char* slotRow : {"PROFILE01", "PROFILE02", "PROFILE03"}) {
            EXPECT_EQ(harness.settings->ReadString(SettingsStore::PROFILES_SECTION, slotRow, "<none>"), "");
        }
        // A shorter list written later is what is read.
        ASSERT_TRUE(WriteProfileFileList(*harness.settings, Paths{"/z.ktp"}));
        // After a longer list, the new count of 4 has to hide whatever rows lie past PROFILE04.
        EXPECT_EQ(ReadProfileFileList(*harness.settings), Paths{"/z.ktp"});
    }
}

// Settings written by hand or by an older build: only absolute file paths within the row count.
TEST(ProfileFileList, ReadsOnlyTheFilesRowsWithinTheCount) {
    // In the last case the count does not fit in 32 bits, yet reading ends after PROFILE1002,
    // which bounds the list at 1002 - 3 = 999 files.
    const struct {
        const char* what;
        const char* section;
        Paths files;
    } cases[] = {
        {"no settings", "", {}},
        {"the slots' rows named made-up files",
         "PROFILE00=5\nPROFILE01=/home/u/.local/share/Quorvel/Profile 1.ktp\nPROFILE02=/x/Profile 2.ktp\n"
         "PROFILE03=/x/Profile 3.ktp\nPROFILE04=/home/u/a.ktp\nPROFILE05=/home/u/b.ktp\n",
         {"/home/u/a.ktp", "/home/u/b.ktp"}},
        {"rows past the count", "PROFILE00=4\nPROFILE04=/a.ktp\nPROFILE05=/b.ktp\n", {"/a.ktp"}},
        {"a count that is no number", "PROFILE00=many\nPROFILE04=/a.ktp\n", {}},
        {"a negative count", "PROFILE00=-4\nPROFILE04=/a.ktp\n", {}},
        {"empty, missing and relative rows",
         "PROFILE00=8\nPROFILE04=\nPROFILE06=relative.ktp\nPROFILE07=~/home.ktp\nPROFILE08=/kept.ktp\n",
         {"/kept.ktp"}},
        {"a huge count",
         "PROFILE00=99999999999\nPROFILE04=/a.ktp\nPROFILE1002=/last.ktp\nPROFILE1003=/past.ktp\n",
         {"/a.ktp", "/last.ktp"}},
    };
    for (const auto& c : cases) {
        CoreHarness harness;
        if (*c.section != '\0') {
            std::filesystem::create_directories(harness.settings->File().parent_path());
            // The stream is a temporary, so it is flushed and closed at the end of this statement,
            // before the list is read.
            std::ofstream(harness.settings->File()) << "[PROFILES]\n" << c.section;
        }
        EXPECT_EQ(ReadProfileFileList(*harness.settings), c.files) << c.what;
    }
}

TEST(ProfileFileList, AListThatCannotBeKeptChangesNothing) {
    CoreHarness harness;
    ASSERT_TRUE(WriteProfileFileList(*harness.settings, Paths{"/kept.ktp"}));
    // One path with a line break refuses the whole list: /a.ktp, which is fine by itself, is not
    // stored either.
    EXPECT_FALSE(WriteProfileFileList(*harness.settings, Paths{"/a.ktp", "/line\nbreak.ktp"}));
    EXPECT_EQ(ReadProfileFileList(*harness.settings), Paths{"/kept.ktp"});

    // A second store on the same file, so the refusal comes from its access mode and the first
    // store can still show what the file holds.
    SettingsStore readOnly(harness.settings->File(), SettingsStore::Access::ReadOnly);
    EXPECT_FALSE(WriteProfileFileList(readOnly, Paths{"/other.ktp"}));
    EXPECT_EQ(ReadProfileFileList(*harness.settings), Paths{"/kept.ktp"});
}

} // namespace
} // namespace quorvel::test
