/*
 * Checks reading, writing and deleting keys in INI files, and the cache of parsed files behind it.
 * A lookup parses a file once and again only after the file has changed, which the tests follow
 * through the parse count. A write puts a new file in place by rename, so a changed inode number
 * means a rewrite and an equal one means that nothing was written. Each test uses one
 * ProfileStrings object and a temporary folder of its own.
 */
#include "platform/profile_strings.h"

#include "temp_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempFolder;
using test::WriteFile;

// The members are built in the order they stand: file needs folder, so folder has to come first.
class ProfileStringsTest : public ::testing::Test {
protected:
    TempFolder folder;
    fs::path file = folder / "settings.ini";
    ProfileStrings strings;

    // Gives 0 when the file cannot be examined. It follows links, so for a link it reports the
    // target's number.
    ino_t Inode(const fs::path& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
    }

    /// Gives `path` a modification time no earlier write can have had, as a later edit would.
    void Touch(const fs::path& path, long nanoseconds) {
        // The first entry is the access time, the second the modification time. Fixed values let a
        // test give two different files exactly the same times.
        timespec times[2] = {{1'000'000'000, nanoseconds}, {1'000'000'000, nanoseconds}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
};

TEST_F(ProfileStringsTest, ReadsLikeTheProfileStringFunctions) {
    // The file starts with a UTF-8 byte order mark, which must not hide the comment or the section
    // after it.
    WriteFile(file, "\xEF\xBB\xBF; comment\n"
                    "[Text]\n"
                    "Caption = Grüße ↑ \n"
                    "Empty=\n"
                    "Quoted=\"  padded  \"\n"
                    "Single='x'\n"
                    "HalfQuote=\"open\n"
                    "Equals=a=b\n"
                    "[other]\n"
                    "Caption=second section\n");
    struct Case {
        const char* section;
        const char* key;
        bool found;
        const char* value;
    };
    // Names match without regard to case or surrounding blanks. A value loses its outer blanks and
    // then one matching pair of quotes, so "  padded  " keeps its inner blanks and a lone quote
    // stays. The first equals sign splits the line, so Equals gives "a=b". An empty value counts
    // as found, unlike a missing key.
    const Case cases[] = {
        {"Text", "Caption", true, "Grüße ↑"},
        {"TEXT", "caption", true, "Grüße ↑"},
        {" text ", " CAPTION ", true, "Grüße ↑"},
        {"Text", "Empty", true, ""},
        {"Text", "Quoted", true, "  padded  "},
        {"Text", "Single", true, "x"},
        {"Text", "HalfQuote", true, "\"open"},
        {"Text", "Equals", true, "a=b"},
        {"OTHER", "Caption", true, "second section"},
        {"Text", "Missing", false, ""},
        {"Nowhere", "Caption", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        // A failed lookup must leave the caller's string alone, so it starts with text that would
        // show a change.
        std::string value = "untouched";
        EXPECT_EQ(strings.Lookup(file, c.section, c.key, value), c.found);
        EXPECT_EQ(value, c.found ? c.value : "untouched");
        EXPECT_EQ(strings.Read(file, c.section, c.key, "#Default"), c.found ? c.value : "#Default");
    }
    EXPECT_EQ(strings.Read(folder / "absent.ini", "Text", "Caption", "#Default"), "#Default");
    // A folder in place of the file is treated like a missing file: the default comes back.
    EXPECT_EQ(strings.Read(folder.Path(), "Text", "Caption", "#Default"), "#Default");
}

TEST_F(ProfileStringsTest, UnchangedFileIsParsedOnce) {
    WriteFile(file, "[S]\nk=v1\n");
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(strings.Read(file, "S", "k", ""), "v1");
    }
    EXPECT_EQ(strings.ParseCount(), 1u);
}

TEST_F(ProfileStringsTest, EditsTakeEffectAtTheNextLookup) {
    WriteFile(file, "[S]\nk=v1\n");
    EXPECT_EQ(strings.Read(file, "S", "k", ""), "v1");

    // Edited in place, same inode and same size: only the times tell the versions apart.
    ino_t inode = Inode(file);
    {
        // Opening for both reading and writing keeps the old content. Byte 7 is the digit in
        // "k=v1", after 4 bytes of "[S]\n" and "k=v", so v1 becomes v2. The block closes the
        // stream before Touch, as a later flush would set the modification time again.
        std::fstream edit(file, std::ios::in | std::ios::out | std::ios::binary);
        edit.seekp(7);
        edit.put('2');
    }
    Touch(file, 111);
    ASSERT_EQ(Inode(file), inode);
    EXPECT_EQ(strings.Read(file, "S", "k", ""), "v2");

    // Replaced by another file with the same times and size.
    WriteFile(folder / "next.ini", "[S]\nk=v3\n");
    Touch(folder / "next.ini", 111);
    // The new file brings its own inode number, so a cache that compared only size and
    // modification time would still answer v2.
    fs::rename(folder / "next.ini", file);
    EXPECT_EQ(strings.Read(file, "S", "k", ""), "v3");

    fs::remove(file);
    EXPECT_EQ(strings.Read(file, "S", "k", "gone"), "gone");
    // One parse each for v1, v2 and v3. Finding the file gone adds none.
    EXPECT_EQ(strings.ParseCount(), 3u);
}

TEST_F(ProfileStringsTest, WriteChangesOneKeyAndKeepsTheRest) {
    WriteFile(file, "; kept comment\n[A]\nx=1\ny=2\n[B]\nz=3\n");
    // Fills the cache first, so the reads after the writes also show that a write does not leave
    // old values in it.
    EXPECT_EQ(strings.Read(file, "a", "x", ""), "1");
    ASSERT_EQ(strings.Write(file, "a", "X", "changed"), 1);
    // Neither section C nor its key exists yet; the write adds both.
    ASSERT_EQ(strings.Write(file, "C", "new", "Grüße"), 1);

    EXPECT_EQ(strings.Read(file, "A", "x", ""), "changed");
    EXPECT_EQ(strings.Read(file, "A", "y", ""), "2");
    EXPECT_EQ(strings.Read(file, "B", "z", ""), "3");
    EXPECT_EQ(strings.Read(file, "C", "new", ""), "Grüße");
    std::string text = ReadFile(file);
    EXPECT_NE(text.find("; kept comment"), std::string::npos);
    // The changed key keeps its original spelling rather than gaining a second entry.
    EXPECT_EQ(text.find("X="), std::string::npos);
}

TEST_F(ProfileStringsTest, WriteKeysChangesManyKeysInOneReplacement) {
    WriteFile(file, "; kept comment\n[A]\nx=1\ny=2\n[B]\nz=3\n");
    using Keys = std::vector<std::pair<std::string, std::string>>;
    const ino_t before = Inode(file);
    // One call covers three situations: x changes, y already has its value and w is new. The
    // section "a" and the key "X" match the existing A and x.
    ASSERT_EQ(strings.WriteKeys(file, "a", Keys{{"X", "10"}, {"y", "2"}, {"w", "new"}}), 1);
    EXPECT_EQ(strings.Read(file, "A", "x", ""), "10");
    EXPECT_EQ(strings.Read(file, "A", "y", ""), "2");
    EXPECT_EQ(strings.Read(file, "A", "w", ""), "new");
    EXPECT_EQ(strings.Read(file, "B", "z", ""), "3");
    EXPECT_NE(ReadFile(file).find("; kept comment"), std::string::npos);
    EXPECT_NE(Inode(file), before) << "replaced by rename";

    const ino_t written = Inode(file);
    // Both values are already stored, so the call reports success and skips the replacement.
    ASSERT_EQ(strings.WriteKeys(file, "A", Keys{{"x", "10"}, {"w", "new"}}), 1);
    EXPECT_EQ(Inode(file), written) << "nothing changed, nothing rewritten";

    const std::string text = ReadFile(file);
    // In this call and the next the first key is valid and the second is not. All keys have to be
    // checked before the file is touched, or x would end up as 11.
    EXPECT_EQ(strings.WriteKeys(file, "A", Keys{{"x", "11"}, {"v", "bad\nvalue"}}), 0);
    EXPECT_EQ(strings.WriteKeys(file, "A", Keys{{"x", "11"}, {"a=b", "v"}}), 0);
    EXPECT_EQ(strings.WriteKeys(file, "A]", Keys{{"x", "11"}}), 0);
    EXPECT_EQ(ReadFile(file), text) << "one key that cannot be stored: nothing is written";

    EXPECT_EQ(strings.WriteKeys(folder / "new.ini", "S", Keys{{"k", "v"}}), 1);
    EXPECT_EQ(strings.Read(folder / "new.ini", "S", "k", ""), "v");
}

TEST_F(ProfileStringsTest, WriteCreatesTheFileButNotItsFolder) {
    ASSERT_EQ(strings.Write(file, "S", "k", "v"), 1);
    EXPECT_EQ(strings.Read(file, "S", "k", ""), "v");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // A new file is readable and writable by its owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The caller has to provide the folder; a failed write must not leave one behind.
    EXPECT_EQ(strings.Write(folder / "missing/sub.ini", "S", "k", "v"), 0);
    EXPECT_FALSE(fs::exists(folder / "missing"));
}

TEST_F(ProfileStringsTest, WriteReplacesAtomicallyAndKeepsPermissions) {
    WriteFile(file, "[S]\nk=old\n");
    // Set explicitly, so that the expected mode depends neither on the umask nor on the 0600 given
    // to new files. The replacement has to copy it from the old file.
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    ino_t before = Inode(file);
    ASSERT_EQ(strings.Write(file, "S", "k", "new"), 1);
    EXPECT_NE(Inode(file), before) << "the file must be replaced by rename, not rewritten in place";
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.Path())) {
        ++entries;
    }
    // The one entry is settings.ini itself.
    EXPECT_EQ(entries, 1) << "no temporary file may be left behind";
}

TEST_F(ProfileStringsTest, WriteGoesThroughASymbolicLink) {
    WriteFile(folder / "real/target.ini", "[S]\nk=old\n");
    fs::create_symlink(folder / "real/target.ini", file);
    ASSERT_EQ(strings.Write(file, "S", "k", "new"), 1);
    // The rename has to happen at the link's target; done at the link's own path it would turn the
    // link into a regular file.
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(strings.Read(folder / "real/target.ini", "S", "k", ""), "new");
}

TEST_F(ProfileStringsTest, RefusesWhatAnIniFileCannotHold) {
    WriteFile(file, "[S]\nk=v\n");
    std::string before = ReadFile(file);
    struct Case {
        const char* section;
        const char* key;
        std::string value;
    };
    // Each of these would read back as something else or not at all. The key "k\n[T]\nx", for
    // example, would end its line and open a section T. The value with the NUL byte is built with
    // its length, 5, because otherwise it would stop at "nul".
    const Case refused[] = {
        {"S", "k", "line\nbreak"},
        {"S", "k", "carriage\rreturn"},
        {"S", "k", std::string("nul\0x", 5)},
        {"S", "a=b", "v"},
        {"S", "[T]", "v"},
        {"S", ";k", "v"},
        {"S", "#k", "v"},
        {"S", "k\n[T]\nx", "v"},
        {"S]", "k", "v"},
        {"S\n[T]", "k", "v"},
        {"", "k", "v"},
        {"S", "  ", "v"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(strings.Write(file, c.section, c.key, c.value), 0);
    }
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_TRUE(ProfileStrings::IsStorableName("Record pauses between keys"));
    // Only names are limited in this way. In a value, the characters = ; [ ] and # are fine,
    // because the value runs from the first equals sign to the end of the line.
    EXPECT_TRUE(ProfileStrings::IsStorableValue("a=b; [c] #d"));
}

TEST_F(ProfileStringsTest, NeverReplacesAFileItCannotRead) {
    fs::create_directory(file);
    EXPECT_EQ(strings.Write(file, "S", "k", "v"), 0);
    EXPECT_TRUE(fs::is_directory(file));
}

TEST_F(ProfileStringsTest, DeletesKeysAndSections) {
    WriteFile(file, "[A]\nx=1\ny=2\n[B]\nz=3\n");
    // Deleting matches names like a lookup does, so "a" and "X" remove x from section A.
    EXPECT_EQ(strings.DeleteKey(file, "a", "X"), 1);
    EXPECT_EQ(strings.Read(file, "A", "x", "none"), "none");
    EXPECT_EQ(strings.Read(file, "A", "y", ""), "2");
    EXPECT_EQ(strings.DeleteSection(file, "b"), 1);
    EXPECT_EQ(strings.Read(file, "B", "z", "none"), "none");

    // Removing what is not there succeeds and creates nothing.
    EXPECT_EQ(strings.DeleteKey(folder / "absent.ini", "A", "x"), 1);
    EXPECT_EQ(strings.DeleteSection(folder / "absent.ini", "A"), 1);
    EXPECT_FALSE(fs::exists(folder / "absent.ini"));
}

// Two threads change different keys of one file through the same object. Each write replaces the
// whole file, so without a lock around reading, changing and saving, one thread's keys would
// vanish under the other's.
TEST_F(ProfileStringsTest, ConcurrentWritersLoseNoKey) {
    constexpr int WRITES = 40;
    auto writer = [&](const char* key) {
        for (int i = 0; i < WRITES; ++i) {
            // The remainder of i by 4 spreads the 40 writes over four keys per thread, so each key
            // is written ten times.
            strings.Write(file, "S", key + std::to_string(i % 4), std::to_string(i));
            // Reads between the writes, so that the cache is used while the other thread replaces
            // the file.
            strings.Read(file, "S", "a0", "");
        }
    };
    std::thread first(writer, "a");
    std::thread second(writer, "b");
    first.join();
    second.join();
    for (const char* key : {"a0", "a1", "a2", "a3", "b0", "b1", "b2", "b3"}) {
        EXPECT_NE(strings.Read(file, "S", key, "lost"), "lost") << key;
    }
    // The last round is i = 39, and 39 % 4 is 3, so a3 has to end as 39. An older number would
    // mean that a later write was undone.
    EXPECT_EQ(strings.Read(file, "S", "a3", ""), std::to_string(WRITES - 1));
}

} // namespace
} // namespace quorvel
