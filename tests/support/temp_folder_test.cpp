// The tests' temporary folder: where it is made, that a test without one stops, and that at the end
// it removes all it made and nothing else.
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;

/// Sets TMPDIR for the object's life.
class TmpDirSetting {
public:
    explicit TmpDirSetting(const fs::path& folder) {
        if (const char* before = std::getenv("TMPDIR")) {
            previous = before;
        }
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    ~TmpDirSetting() {
        if (previous) {
            ::setenv("TMPDIR", previous->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }
    TmpDirSetting(const TmpDirSetting&) = delete;
    TmpDirSetting& operator=(const TmpDirSetting&) = delete;

private:
    std::optional<std::string> previous;
};

TEST(TempFolder, IsMadeFreshUnderTmpDirForItsOwnerOnly) {
    TempFolder outer;
    const TmpDirSetting setting(outer.Path());
    TempFolder one("quorvel-one");
    TempFolder two("quorvel-one");
    EXPECT_EQ(one.Path().parent_path(), outer.Path());
    EXPECT_EQ(one.Path().filename().string().rfind("quorvel-one-", 0), 0u) << one.Path();
    EXPECT_NE(one.Path(), two.Path());
    EXPECT_TRUE(fs::is_empty(one.Path()));
    struct stat status {};
    ASSERT_EQ(::stat(one.Path().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

// Without its folder a test stops with the reason and where the folder was asked for; nothing is
// made, and nothing is removed, neither the temporary folder nor anything in it. A name longer than
// the file system takes makes mkdtemp itself fail, for the superuser too.
TEST(TempFolder, ThatCannotBeMadeStopsTheTestAndTouchesNothing) {
    TempFolder outer;
    WriteFile(outer / "kept.txt", "kept");
    const fs::path readOnly = outer / "read-only";
    fs::create_directory(readOnly);
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    const bool modesBind = ::access(readOnly.c_str(), W_OK) != 0; // the superuser writes anyway
    const std::string tooLong(300, 'q');
    const struct {
        fs::path base;
        std::string prefix;
    } cases[] = {{outer / "missing", "quorvel-never"}, {readOnly, "quorvel-never"}, {outer.Path(), tooLong}};
    for (const auto& c : cases) {
        if (c.base == readOnly && !modesBind) {
            continue;
        }
        const TmpDirSetting setting(c.base);
        try {
            TempFolder folder(c.prefix);
            ADD_FAILURE() << "made " << folder.Path() << " in " << c.base;
        } catch (const TempFolderError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find("temp_folder_test.cpp:"), std::string::npos) << message;
            EXPECT_NE(message.find(c.base.string()), std::string::npos) << message;
        }
    }
    fs::permissions(readOnly, fs::perms::owner_all);
    EXPECT_EQ(ReadFile(outer / "kept.txt"), "kept");
    EXPECT_TRUE(fs::is_empty(readOnly));
    EXPECT_FALSE(fs::exists(outer / "missing"));
    EXPECT_EQ(std::distance(fs::directory_iterator(outer.Path()), fs::directory_iterator()), 2)
        << "only kept.txt and read-only";
}

TEST(TempFolder, RemovesAllItMadeThoughTheTestShutItsFoldersButNotWhatLinksPointTo) {
    TempFolder outside;
    WriteFile(outside / "theirs" / "file.txt", "theirs");
    fs::path made;
    {
        TempFolder folder;
        made = folder.Path();
        WriteFile(folder / "shut" / "inner" / "file.txt", "mine");
        fs::create_directory_symlink(outside / "theirs", folder / "shut" / "link");
        fs::permissions(folder / "shut" / "inner", fs::perms::none);
        fs::permissions(folder / "shut", fs::perms::owner_read);
        fs::permissions(folder.Path(), fs::perms::owner_read | fs::perms::owner_exec);
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(made))) << made;
    EXPECT_EQ(ReadFile(outside / "theirs" / "file.txt"), "theirs");
}

} // namespace
} // namespace quorvel::test
