// The file watch: a change of a watched file is told, one of another file is not, and a folder that
// is missing at first, or removed and made again, is watched once it is there.
#include "platform/file_change_watch.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <thread>

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;
using test::WriteFile;

/// Makes `change` and waits, at most `limit`, until `watch` tells of a change: false when it did not.
bool Told(const FileChangeWatch& watch, const std::function<void()>& change,
          std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const std::uint64_t before = watch.Changes();
    change();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (watch.Changes() == before) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(FileChangeWatch, TellsOfChangesOfTheWatchedNamesOnly) {
    TempFolder root("quorvel-watch");
    fs::create_directories(root / "program/Skins");
    FileChangeWatch watch({{root / "program", "Lang", ".ini"}});
    ASSERT_TRUE(watch.Active());
    // Another file of the folder, and a file of the watched name one folder down, tell nothing. That
    // nothing comes can only be seen by waiting; a notice, when it comes, comes in milliseconds.
    const struct {
        const char* change;
        std::function<void()> make;
    } others[] = {
        {"another name", [&] { WriteFile(root / "program/notes.txt", "x"); }},
        {"another extension", [&] { WriteFile(root / "program/Lang0409.txt", "x"); }},
        {"a subfolder's file", [&] { WriteFile(root / "program/Skins/Lang0409.ini", "x"); }},
    };
    for (const auto& other : others) {
        EXPECT_FALSE(Told(watch, other.make, std::chrono::milliseconds(150))) << other.change;
    }
    // A watched file written, replaced by a rename and removed is told each time.
    ASSERT_TRUE(Told(watch, [&] { WriteFile(root / "program/Lang0409.ini", "[TEXT]\n"); }));
    WriteFile(root / "ready.ini", "[TEXT]\nA=1\n");
    ASSERT_TRUE(Told(watch, [&] { fs::rename(root / "ready.ini", root / "program/Lang0407.ini"); }));
    EXPECT_TRUE(Told(watch, [&] { fs::remove(root / "program/Lang0409.ini"); }));
}

TEST(FileChangeWatch, AFolderMissingAtFirstOrMadeAgainIsWatchedOnceItIsThere) {
    TempFolder root("quorvel-watch");
    FileChangeWatch watch({{root / "config/Quorvel", "quorvel.ini", ""}});
    ASSERT_TRUE(watch.Active()) << "the folder above a missing one is watched";
    ASSERT_TRUE(Told(watch, [&] {
        fs::create_directories(root / "config/Quorvel");
        WriteFile(root / "config/Quorvel/quorvel.ini", "[General]\n");
    }));
    ASSERT_TRUE(Told(watch, [&] { WriteFile(root / "config/Quorvel/quorvel.ini", "[General]\nA=1\n"); }))
        << "the folder itself is watched now";
    ASSERT_TRUE(Told(watch, [&] { fs::remove_all(root / "config"); }));
    ASSERT_TRUE(Told(watch, [&] {
        fs::create_directories(root / "config/Quorvel");
        WriteFile(root / "config/Quorvel/quorvel.ini", "[General]\n");
    }));
    ASSERT_TRUE(Told(watch, [&] { WriteFile(root / "config/Quorvel/quorvel.ini", "[General]\nB=2\n"); }))
        << "the folder made again is watched";
    EXPECT_TRUE(watch.Active());
}

} // namespace
} // namespace quorvel
