// Files and paths somebody else may have planted where the program saves: every save finishes,
// writes nothing outside the user's own files and loses nothing the user had.

#include "platform/atomic_file.h"
#include "platform/profile_strings.h"
#include "platform/settings_store.h"
#include "platform/write_target.h"

#include "planted_files.h"
#include "temp_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <vector>

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempFolder;
using test::WriteFile;

// Runs one complete save in the order the writer needs: open, write, commit. The result is 1 only
// if Open gives 1 and Commit then reports 1, so a refused path and a failed commit both show up as
// something else.
int Save(const fs::path& path, std::string_view content) {
    AtomicFileWriter writer(path);
    if (writer.Open() != 1) {
        return 0;
    }
    // The span only views the caller's text as bytes, so content has to stay alive until Write
    // returns.
    writer.Write(std::span(reinterpret_cast<const std::uint8_t*>(content.data()), content.size()));
    return writer.Commit();
}

// Tests the effective user, the one that decides whether files may be given to another owner.
bool IsRoot() {
    return ::geteuid() == 0;
}

// Follows the Linux rule for protected links: in a sticky folder that everyone can write to, a
// link is followed if it belongs to the user following it or to the folder's owner. Both rounds
// use the same target and the same link name, so the owner of the link is what decides.
TEST(AtomicFileWriter, FollowsALinkOnlyWhereTheKernelWouldOpenThroughIt) {
    if (!IsRoot()) {
        GTEST_SKIP() << "making another user's link needs root";
    }
    TempFolder root;
    WriteFile(root / "home/victim.txt", "the user's own file");
    ASSERT_TRUE(test::MakeStickyFolder(root / "shared"));
    struct Case {
        const char* what;
        // Returns false when the link could not be made, which stops the test before it checks the
        // wrong setup.
        std::function<bool(const fs::path& link)> plant;
        bool followed;
    };
    const fs::path victim = root / "home/victim.txt";
    const Case cases[] = {
        {"another user's link in a sticky shared folder",
         [&](const fs::path& l) { return test::MakeForeignSymlink(victim, l); }, false},
        {"the user's own link there", [&](const fs::path& l) { return ::symlink(victim.c_str(), l.c_str()) == 0; },
         true},
    };
    for (const Case& c : cases) {
        // Restored each round, because a followed link overwrites it.
        WriteFile(victim, "the user's own file");
        const fs::path link = root / "shared/export.ktp";
        fs::remove(link);
        ASSERT_TRUE(c.plant(link)) << c.what;
        // The refusal is checked on the resolved path first, then as the result of a real save.
        EXPECT_EQ(ResolveWriteTarget(link).refused, !c.followed) << c.what;
        EXPECT_EQ(Save(link, "new content"), c.followed ? 1 : 0) << c.what;
        EXPECT_EQ(ReadFile(victim), c.followed ? "new content" : "the user's own file") << c.what;
        // True in both cases: a followed save replaces the file the link points to, not the link,
        // and a refused one leaves the link alone.
        EXPECT_TRUE(fs::is_symlink(link)) << c.what;
        // A folder link planted by another user counts as much as a file link.
        fs::remove(link);
        ASSERT_TRUE(c.followed ? ::symlink((root / "home").c_str(), link.c_str()) == 0
                               : test::MakeForeignSymlink(root / "home", link))
            << c.what;
        // Here the link is a folder in the middle of the path and inside.txt does not exist yet,
        // so checking just the last part of the path would miss it.
        EXPECT_EQ(Save(link / "inside.txt", "x"), c.followed ? 1 : 0) << c.what;
        EXPECT_EQ(fs::exists(root / "home/inside.txt"), c.followed) << c.what;
        fs::remove(link);
        // Cleared so that the next round's existence check sees only its own save.
        fs::remove(root / "home/inside.txt");
    }

    // Outside a shared folder another user's link is followed, as the kernel does.
    ASSERT_TRUE(test::MakeForeignSymlink(victim, root / "home/link.txt"));
    EXPECT_EQ(Save(root / "home/link.txt", "through"), 1);
    EXPECT_EQ(ReadFile(victim), "through");
}

TEST(AtomicFileWriter, ResolvesRelativeAndChainedLinks) {
    TempFolder root;
    WriteFile(root / "a/b/target.txt", "old");
    // A relative link counts from the folder it lies in: a/rel leads to a/b/target.txt. The chain
    // link then needs two steps, chain to a/rel to a/b/target.txt.
    fs::create_symlink("b/target.txt", root / "a/rel");
    fs::create_symlink(root / "a/rel", root / "chain");
    // From folder a, "../a/./b" goes up and down again to a/b. The resolved path must come out
    // without the dots.
    fs::create_symlink("../a/./b", root / "a/up");
    EXPECT_EQ(ResolveWriteTarget(root / "chain").path, root / "a/b/target.txt");
    EXPECT_EQ(ResolveWriteTarget(root / "a/up/new.txt").path, root / "a/b/new.txt");
    // A path whose folder does not exist comes back unchanged; it is not treated as a loop or a
    // refusal.
    EXPECT_EQ(ResolveWriteTarget(root / "missing/x.txt").path, root / "missing/x.txt");
    // The two links point at each other, so following them has no end. Resolving gives an empty
    // path, and a save to it returns 0 without hanging.
    fs::create_symlink(root / "loop2", root / "loop1");
    fs::create_symlink(root / "loop1", root / "loop2");
    EXPECT_TRUE(ResolveWriteTarget(root / "loop1").path.empty());
    EXPECT_EQ(Save(root / "loop1", "x"), 0);
    EXPECT_EQ(Save(root / "chain", "new"), 1);
    EXPECT_EQ(ReadFile(root / "a/b/target.txt"), "new");
}

TEST(AtomicFileWriter, ASaveRemovesWhatAKilledSaveOfTheSameFileLeft) {
    TempFolder root;
    const fs::path target = root / "profile.ktp";
    WriteFile(target, "old");
    const pid_t ended = test::EndedProcessId();
    // The leftovers differ from this one in one respect each: the process still runs, the target
    // is another file, or the owner is another user. Only this one meets all the conditions for
    // removal.
    const fs::path left = test::TemporaryOfSave(target, ended, 7);
    // The parent process is certain to have been alive when asked, and it is not the test process
    // itself.
    const fs::path running = test::TemporaryOfSave(target, ::getppid(), 1);
    const fs::path otherFile = test::TemporaryOfSave(root / "other.ktp", ended, 0);
    const fs::path notOurs = test::TemporaryOfSave(target, ended, 8);
    for (const fs::path& file : {left, running, otherFile, notOurs}) {
        WriteFile(file, "half a save");
    }
    if (IsRoot()) {
        // Only root can give a file away. Without root, notOurs remains an ordinary leftover of an
        // ended process and is removed as well, which is why its check below compares with
        // IsRoot().
        ASSERT_EQ(::chown(notOurs.c_str(), test::OTHER_USER, test::OTHER_USER), 0);
    }
    // Has the prefix and process number of a leftover, but ends in a letter where the others have
    // a number, so it has to survive.
    WriteFile(root / (".profile.ktp.tmp-" + std::to_string(ended) + "-x"), "not a save's name");

    ASSERT_EQ(Save(target, "new"), 1);
    EXPECT_EQ(ReadFile(target), "new");
    EXPECT_FALSE(fs::exists(left)) << "left by a process that has ended";
    EXPECT_TRUE(fs::exists(running)) << "a save that may still be running is left alone";
    EXPECT_TRUE(fs::exists(otherFile)) << "another file's leftover is not this save's business";
    EXPECT_EQ(fs::exists(notOurs), IsRoot()) << "another user's file is never removed";
    EXPECT_TRUE(fs::exists(root / (".profile.ktp.tmp-" + std::to_string(ended) + "-x")));
}

// One kind of file found at the settings path, and what a read and then a write should make of it.
// Whenever movedAside is true, written is true too, since the old file makes way for a new one.
struct SettingsCase {
    const char* what;
    std::function<bool(const fs::path& file)> plant;
    /// What a read gives for key S/k ("" for the fallback).
    const char* read;
    /// Whether a write succeeds; when it does on a file that was there, that file is moved aside.
    bool written;
    bool movedAside;
};

TEST(ProfileStrings, PlantedSettingsFilesNeverHangAndLoseNothing) {
    // The key comes first so that a read can still find it before the damage. The zero bytes are
    // added as a counted string, because a plain literal would end at the first one.
    const std::string junk = std::string("[S]\nk=kept\n\x01\x02 binary \xff\xfe\n") + std::string(3, '\0');
    const SettingsCase cases[] = {
        {"a FIFO", [](const fs::path& f) { return test::MakeFifo(f); }, "", false, false},
        {"a folder", [](const fs::path& f) { return fs::create_directory(f); }, "", false, false},
        {"junk",
         [&](const fs::path& f) {
             WriteFile(f, junk);
             return true;
         },
         "kept", true, true},
        {"a stray line",
         [](const fs::path& f) {
             WriteFile(f, "[S]\nk=kept\nno equals sign here\n");
             return true;
         },
         "kept", true, true},
        {"a huge file", [](const fs::path& f) { return test::MakeHugeFile(f, off_t{1} << 30); }, "", true, true},
        {"a clean file",
         [](const fs::path& f) {
             WriteFile(f, "; note\n[S]\nk=kept\n\n[T]\nx = 1\n");
             return true;
         },
         "kept", true, false},
    };
    // Each case gets a new folder and store, so neither a cached parse nor a .damaged file carries
    // over.
    for (const SettingsCase& c : cases) {
        TempFolder root;
        const fs::path file = root / "quorvel.ini";
        ASSERT_TRUE(c.plant(file)) << c.what;
        struct stat before {};
        // Taken before the store touches the path. The inode number shows later whether the file
        // was moved, replaced or left alone. lstat looks at the planted object itself without
        // opening it.
        ASSERT_EQ(::lstat(file.c_str(), &before), 0) << c.what;
        // Only regular files under 1 MiB are read here. Opening the FIFO would block, and the huge
        // file has 1 << 30 bytes, which is 1 GiB. For those cases content stays empty and the
        // comparison of contents below is skipped.
        const std::string content = S_ISREG(before.st_mode) && before.st_size < (1 << 20) ? ReadFile(file) : "";

        SettingsStore store(file);
        std::vector<std::string> warnings;
        store.SetWarningSink([&](const std::string& message) { warnings.push_back(message); });
        // The read comes before the write because the write may move the file and k with it.
        EXPECT_EQ(store.ReadString("S", "k", ""), c.read) << c.what;
        EXPECT_EQ(store.WriteString("S", "n", "new"), c.written ? 1 : 0) << c.what;

        const fs::path aside = root / "quorvel.ini.damaged";
        if (c.movedAside) {
            // The user is told once, with both the old and the new path, so that the file can be
            // found again.
            ASSERT_EQ(warnings.size(), 1u) << c.what;
            EXPECT_NE(warnings[0].find(file.string()), std::string::npos) << warnings[0];
            EXPECT_NE(warnings[0].find(aside.string()), std::string::npos) << warnings[0];
            struct stat moved {};
            ASSERT_EQ(::lstat(aside.c_str(), &moved), 0) << c.what;
            // A rename keeps the inode number while a copy would get a new one, so equal numbers
            // prove that nothing was copied, not even the 1 GiB file.
            EXPECT_EQ(moved.st_ino, before.st_ino) << c.what << ": the very file, moved";
            EXPECT_EQ(moved.st_size, before.st_size) << c.what;
            if (!content.empty()) {
                EXPECT_EQ(ReadFile(aside), content) << c.what;
            }
            // A new file has taken the old path and holds the key just written.
            EXPECT_EQ(store.ReadString("S", "n", ""), "new") << c.what;
        } else {
            EXPECT_TRUE(warnings.empty()) << c.what;
            EXPECT_FALSE(fs::exists(aside)) << c.what;
        }
        if (!c.written) {
            struct stat after {};
            ASSERT_EQ(::lstat(file.c_str(), &after), 0) << c.what;
            EXPECT_EQ(after.st_ino, before.st_ino) << c.what << ": left where it was";
            // Compares the type bits alone: a FIFO must still be a FIFO and a folder still a
            // folder.
            EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT) << c.what;
        }
        // Only the clean file gets here. Writing S/n must keep the other key of that section and
        // the other section too.
        if (c.written && !c.movedAside) {
            EXPECT_EQ(store.ReadString("S", "k", ""), "kept") << c.what;
            EXPECT_EQ(store.ReadString("T", "x", ""), "1") << c.what;
        }
    }
}

TEST(ProfileStrings, ADataFileKeepsWhatParsesASettingsFileIsMovedAsideWhole) {
    TempFolder root;
    const fs::path file = root / "UserDengColor_0.userd";
    ProfileStrings strings;
    std::vector<std::string> warnings;
    strings.SetWarningSink([&](const std::string& message) { warnings.push_back(message); });

    // By default stray lines are dropped by a rewrite and the keys kept...
    WriteFile(file, "stray text\n[Mode0]\n64=1,2,3\n");
    // A write rebuilds the file from what was parsed. The stray line is lost, but Mode0 survives
    // next to the new section.
    ASSERT_EQ(strings.Write(file, "PRESENTMODE", "mode", "1"), 1);
    EXPECT_EQ(strings.Read(file, "Mode0", "64", ""), "1,2,3");
    EXPECT_TRUE(warnings.empty());
    EXPECT_FALSE(fs::exists(root / "UserDengColor_0.userd.damaged"));
    // ...but a file the parser can take only up to a NUL byte is kept whole, aside.
    const std::string broken = std::string("[Mode0]\n64=1,2,3\n") + '\0' + "\n65=4,5,6\n";
    // The key 65 stands after the NUL byte, so a rewrite from the parsed part alone would lose it.
    // That is why this file is moved aside even in the default mode.
    WriteFile(file, broken);
    ASSERT_EQ(strings.Write(file, "PRESENTMODE", "mode", "2"), 1);
    EXPECT_EQ(ReadFile(root / "UserDengColor_0.userd.damaged"), broken);
    EXPECT_EQ(warnings.size(), 1u);

    // A settings file's stray lines move it aside, every time to a free name.
    strings.SetStrayLinesMoveFileAside(true);
    // Both files in this test go through the same strings object, so the warnings keep adding up:
    // one from the broken data file and two from here make three.
    const fs::path settings = root / "wskb.ini";
    WriteFile(settings, "first junk\n");
    ASSERT_EQ(strings.Write(settings, "KEYCOLOR", "DengCheck", "1"), 1);
    WriteFile(settings, "second junk\n");
    // The name wskb.ini.damaged is taken by now, so the second file gets "-2" and the first one is
    // not overwritten.
    ASSERT_EQ(strings.Write(settings, "KEYCOLOR", "DengCheck", "0"), 1);
    EXPECT_EQ(ReadFile(root / "wskb.ini.damaged"), "first junk\n");
    EXPECT_EQ(ReadFile(root / "wskb.ini.damaged-2"), "second junk\n");
    EXPECT_EQ(warnings.size(), 3u);
    // A change that writes nothing moves nothing.
    WriteFile(settings, "third junk\n");
    // The key is not there, so the deletion succeeds with nothing to save, and the stray line
    // alone is no reason to touch the file.
    EXPECT_EQ(strings.DeleteKey(settings, "KEYCOLOR", "DengCheck"), 1);
    EXPECT_EQ(ReadFile(settings), "third junk\n");
}

// The same link rule as for AtomicFileWriter, seen through the settings store: the write reports
// 0, and both the link and the file behind it stay as they were.
TEST(ProfileStrings, ASettingsLinkPlantedInASharedFolderIsNotWrittenThrough) {
    if (!IsRoot()) {
        GTEST_SKIP() << "making another user's link needs root";
    }
    TempFolder root;
    WriteFile(root / "home/.bashrc", "the user's own file\n");
    ASSERT_TRUE(test::MakeStickyFolder(root / "shared"));
    ASSERT_TRUE(test::MakeForeignSymlink(root / "home/.bashrc", root / "shared/quorvel.ini"));
    SettingsStore store(root / "shared/quorvel.ini");
    EXPECT_EQ(store.WriteString("S", "k", "v"), 0);
    EXPECT_EQ(ReadFile(root / "home/.bashrc"), "the user's own file\n");
    EXPECT_TRUE(fs::is_symlink(root / "shared/quorvel.ini"));
}

TEST(SettingsStore, AReadOnlyStoreNeverWrites) {
    TempFolder root;
    SettingsStore store(root / "config/Quorvel/quorvel.ini", SettingsStore::Access::ReadOnly);
    // The write is refused before any folder is made, so not even the parent of the settings
    // folder appears.
    EXPECT_EQ(store.WriteInt(SettingsStore::GENERAL_SECTION, SettingsStore::LANGUAGE_ID_VALUE, 1033), 0);
    EXPECT_FALSE(fs::exists(root / "config"));
    // Put there without the store, to show that a read-only store still reads, and that a refused
    // write leaves an existing file's bytes unchanged.
    WriteFile(store.File(), "[General]\ndwLanguageId=2057\n");
    EXPECT_EQ(store.ReadInt(SettingsStore::GENERAL_SECTION, SettingsStore::LANGUAGE_ID_VALUE, 0), 2057);
    EXPECT_EQ(store.WriteString("General", "dwLanguageId", "1033"), 0);
    EXPECT_EQ(ReadFile(store.File()), "[General]\ndwLanguageId=2057\n");
}

} // namespace
} // namespace quorvel
