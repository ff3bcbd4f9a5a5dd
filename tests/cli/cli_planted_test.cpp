// quorvelctl with files and paths somebody else could have planted, and with profile files built to
// cost a reader time and memory: every command finishes, writes nothing outside the user's own files
// and loses nothing the user had.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <set>

#include <nlohmann/json.hpp>

#include "device/device_report.h"
#include "model/configuration_sets.h"
#include "model/utf16.h"
#include "planted_files.h"
#include "profiles/profile_file.h"
#include "shared_text_file.h"
#include "sparse_text_file.h"
#include "text/safe_format.h"
#include "tool_run.h"

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

/// What a run may use at most: the bound a file of any shape must keep the tool under.
constexpr std::size_t MEMORY_LIMIT = std::size_t{256} << 20;

/// Every file and folder under `root` with its type and size, but the tool's captured output.
std::set<std::string> Listing(const fs::path& root) {
    std::set<std::string> entries;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path relative = fs::relative(it->path(), root);
        if (relative == "tool.out" || relative == "tool.err") {
            continue;
        }
        struct stat info {};
        ::lstat(it->path().c_str(), &info);
        entries.insert(relative.string() + " " + std::to_string(info.st_mode & S_IFMT) + " " +
                       std::to_string(S_ISREG(info.st_mode) ? info.st_size : 0));
    }
    return entries;
}

bool IsRoot() {
    return ::geteuid() == 0;
}

/// The slots whose key table was sent (each goes out in several reports; its first has the slot's
/// address).
int KeyTablesSent(const ToolFolder& folder) {
    int tables = 0;
    for (const auto& report : folder.TraceWrites()) {
        tables += report[REPORT_COMMAND_OFFSET] == CMD_WRITE_KEYMAP && AddressOf(report) % 378 == 0 ? 1 : 0;
    }
    return tables;
}

class CliPlanted : public ::testing::Test {
protected:
    void SetUp() override {
        sample = folder.File("sample.ktp");
        WorkingSet set = MakeSampleSet();
        ASSERT_TRUE(WriteProfileFile(sample, set));
        folder.LimitAddressSpace(MEMORY_LIMIT);
    }

    ToolResult Run(Args arguments) const {
        arguments.push_back("--simulate");
        return folder.Run(arguments);
    }

    ToolFolder folder;
    fs::path sample;
};

TEST_F(CliPlanted, FilesSharingOneLargeTextAreReadOnceAndBounded) {
    struct SharedCase {
        const char* what;
        SharedTextShape shape;
    };
    // Each makes a reader that copies the text per record keep it 2048 times, or rescan it per record.
    const SharedCase cases[] = {
        {"2048 records at one longest text", {.textChars = KEY_TEXT_MAX_CHARS}},
        {"2048 records at tails of one text", {.textChars = KEY_TEXT_MAX_CHARS, .stride = 2}},
        {"an unterminated text", {.textChars = KEY_TEXT_MAX_CHARS, .terminated = false, .stride = 2}},
        {"program paths", {.textChars = 3000, .kind = KIND_PROGRAM}},
        {"records spread over a 4 MiB area of longest texts",
         {.textChars = std::size_t{1} << 21, .stride = 2046, .terminatorEvery = KEY_TEXT_MAX_CHARS}},
    };
    const fs::path cache = folder.UserFolder() / "$Profile0";
    fs::create_directories(folder.UserFolder());
    for (const SharedCase& c : cases) {
        const std::vector<std::uint8_t> bytes = MakeSharedTextFile(c.shape);
        const fs::path file = folder.File("shared.ktp");
        WriteBytes(file, bytes);
        WriteBytes(cache, {1, 2, 3});

        ToolResult r = Run({"check", file.string()});
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;

        r = Run({"dump", file.string()});
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
        EXPECT_LT(r.out.size(), std::size_t{40} << 20) << c.what;
        if (c.shape.terminated && c.shape.textChars > 4096) {
            EXPECT_NE(r.out.find("characters in all)"), std::string::npos) << c.what;
        }

        r = Run({"dump", "--json", file.string()});
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
        const nlohmann::json dump = nlohmann::json::parse(r.out);
        const nlohmann::json& first = dump.at("slots").at(0).at("records").at(0);
        EXPECT_EQ(first.at("kind"), c.shape.kind == KIND_TEXT ? "text" : "program") << c.what;
        if (!c.shape.terminated) {
            EXPECT_TRUE(first.at("text").is_null()) << c.what;
        } else {
            EXPECT_EQ(first.at("text").get<std::string>().size(), std::min<std::size_t>(c.shape.textChars, 4096))
                << c.what;
            EXPECT_EQ(first.contains("textLength"), c.shape.textChars > 4096) << c.what;
        }

        folder.ClearTrace();
        r = Run({"restore", file.string()});
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
        EXPECT_EQ(KeyTablesSent(folder), 3) << c.what;
        // The cache keeps the shared text once: it is no larger than the file it came from.
        EXPECT_LE(fs::file_size(cache), bytes.size()) << c.what;
        WorkingSet cached;
        EXPECT_EQ(ReadProfileFile(cache, cached), 1) << c.what;
        EXPECT_EQ(cached.texts.Text(0).has_value(), c.shape.terminated) << c.what;
    }
}

TEST_F(CliPlanted, TheLargestSparseAreaIsDumpedAndRestoredFromTheTextsUsed) {
    // A file of 4 GiB that the check accepts, its text area a hole but for the texts the records use.
    struct SparseCase {
        const char* what;
        SparseTextFile shape;
    };
    const SparseCase cases[] = {
        {"a few texts far apart", FewTextsInTheLargestArea()},
        {"every record a longest text of its own", EveryRecordALongestText()},
    };
    const fs::path cache = folder.UserFolder() / "$Profile0";
    fs::create_directories(folder.UserFolder());
    for (const SparseCase& c : cases) {
        const fs::path file = folder.File("large.ktp");
        ASSERT_TRUE(WriteSparseTextFile(file, c.shape)) << c.what;
        WriteBytes(cache, {1, 2, 3});

        ToolResult r = Run({"check", file.string()});
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;

        r = Run({"dump", "--json", file.string()});
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
        const nlohmann::json dump = nlohmann::json::parse(r.out);
        std::size_t shown = 0;
        for (const AreaRecord& record : c.shape.records) {
            const unsigned slot = record.record / PROFILE_BLOCK_RECORDS;
            if (slot >= 3) {
                continue; // the fourth block is dumped apart
            }
            const AreaText* text = nullptr;
            for (const AreaText& t : c.shape.texts) {
                text = t.offset == record.code ? &t : text;
            }
            ASSERT_NE(text, nullptr) << c.what;
            for (const nlohmann::json& entry : dump.at("slots").at(slot).at("records")) {
                if (entry.at("index") == record.record % PROFILE_BLOCK_RECORDS) {
                    const std::string expected = Utf8FromUtf16(std::u16string_view(text->text).substr(0, 4096));
                    EXPECT_EQ(entry.at("text"), expected) << c.what << ", record " << record.record;
                    ++shown;
                }
            }
        }
        const auto inSlots = std::ranges::count_if(
            c.shape.records, [](const AreaRecord& a) { return a.record < 3 * PROFILE_BLOCK_RECORDS; });
        EXPECT_EQ(shown, static_cast<std::size_t>(inSlots)) << c.what;

        folder.ClearTrace();
        r = Run({"restore", file.string()});
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
        EXPECT_EQ(KeyTablesSent(folder), 3) << c.what;
        // The cache is written from what was read: the texts used, not the area they were in.
        std::uint64_t textBytes = 0;
        for (const AreaText& text : c.shape.texts) {
            textBytes += 2 * (text.text.size() + 1);
        }
        EXPECT_EQ(fs::file_size(cache), PROFILE_IMAGE_BYTES + textBytes) << c.what;
        WorkingSet cached;
        ASSERT_EQ(ReadProfileFile(cache, cached), 1) << c.what;
        for (const AreaRecord& record : c.shape.records) {
            ASSERT_TRUE(cached.texts.Text(record.record).has_value()) << c.what << ", record " << record.record;
        }
    }
}

TEST_F(CliPlanted, ATextPastTheLongestIsRefusedByEveryFileCommand) {
    const fs::path file = folder.File("long.ktp");
    WriteBytes(file, MakeSharedTextFile({.textChars = KEY_TEXT_MAX_CHARS + 1, .records = 1}));
    const fs::path cache = folder.UserFolder() / "$Profile0";
    fs::create_directories(folder.UserFolder());
    WriteBytes(cache, {1, 2, 3});
    const std::string message = FillString(Text("PROFILE_TEXT_TOO_LONG"), file.string()) + "\n";
    for (const Args& command : {Args{"check"}, Args{"dump"}, Args{"dump", "--json"}, Args{"restore"}}) {
        Args arguments = command;
        arguments.push_back(file.string());
        const ToolResult r = Run(arguments);
        EXPECT_EQ(r.status, 2) << command[0];
        EXPECT_EQ(r.out, "") << command[0];
        EXPECT_EQ(r.err.substr(0, message.size()), message) << command[0];
    }
    EXPECT_TRUE(folder.TraceWrites().empty()) << "nothing reached the keyboard";
    EXPECT_EQ(ReadBytes(cache), (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST_F(CliPlanted, CheckAndDumpWriteNothingAtAll) {
    const std::set<std::string> before = Listing(folder.Root());
    const std::pair<Args, int> runs[] = {
        {{"check", sample.string()}, 0},
        {{"dump", sample.string()}, 0},
        {{"dump", "--json", sample.string()}, 0},
        {{"check", "missing.ktp"}, 2},
        {{"frobnicate"}, 2},
    };
    for (const auto& [command, status] : runs) {
        const ToolResult r = folder.Run(command);
        EXPECT_EQ(r.status, status) << command[0] << ": " << r.err;
    }
    EXPECT_EQ(Listing(folder.Root()), before) << "not even a settings file";
}

struct PlantedSetting {
    const char* what;
    std::function<bool(const fs::path&)> plant;
};

TEST_F(CliPlanted, PlantedSettingsFilesStopNoCommandAndAreLeftAsTheyWere) {
    const PlantedSetting cases[] = {
        {"a FIFO", [](const fs::path& f) { return MakeFifo(f); }},
        {"a folder", [](const fs::path& f) { return fs::create_directory(f); }},
        {"junk",
         [](const fs::path& f) {
             WriteBytes(f, {0x00, 0xFF, '[', 'x', '\n', 0x01});
             return true;
         }},
        {"a huge file", [](const fs::path& f) { return MakeHugeFile(f, off_t{1} << 32); }},
    };
    const fs::path settings = folder.Root() / "config" / "Quorvel" / "quorvel.ini";
    fs::create_directories(settings.parent_path());
    const std::vector<Args> commands = {
        {"check", sample.string()}, {"dump", sample.string()},    {"info"}, {"slot"}, {"lighting", "--speed", "1"},
        {"export", "out.ktp"},      {"restore", sample.string()},
    };
    for (const PlantedSetting& c : cases) {
        fs::remove_all(settings);
        ASSERT_TRUE(c.plant(settings)) << c.what;
        const std::set<std::string> planted = Listing(settings.parent_path());
        for (const Args& command : commands) {
            const ToolResult r = Run(command);
            EXPECT_EQ(r.status, 0) << c.what << ", " << command[0] << ": " << r.err;
        }
        EXPECT_EQ(Listing(settings.parent_path()), planted) << c.what;
    }
}

TEST_F(CliPlanted, ExportThroughPlantedPathsWritesOnlyTheUsersOwnFiles) {
    const fs::path shared = folder.File("shared");
    ASSERT_TRUE(MakeStickyFolder(shared));
    const fs::path victim = folder.File("home-file.ktp");

    // The user's own link in a shared folder is followed.
    WriteBytes(victim, {'o', 'l', 'd'});
    ASSERT_EQ(::symlink(victim.c_str(), (shared / "mine.ktp").c_str()), 0);
    ToolResult r = Run({"export", (shared / "mine.ktp").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(shared / "mine.ktp"));
    EXPECT_EQ(Run({"check", victim.string()}).status, 0);

    // A save killed earlier left its temporary file; the next save of that file removes it.
    const fs::path leftover = TemporaryOfSave(victim, EndedProcessId(), 3);
    WriteBytes(leftover, {1, 2, 3});
    ASSERT_EQ(Run({"export", victim.string()}).status, 0);
    EXPECT_FALSE(fs::exists(leftover));

    // Somebody else's link there is not followed: nothing is sent and the file it points at stays.
    if (IsRoot()) {
        WriteBytes(victim, {'o', 'l', 'd'});
        ASSERT_TRUE(MakeForeignSymlink(victim, shared / "theirs.ktp"));
        folder.ClearTrace();
        r = Run({"export", (shared / "theirs.ktp").string()});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find((shared / "theirs.ktp").string()), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("another user"), std::string::npos) << r.err;
        EXPECT_EQ(ReadBytes(victim), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
        EXPECT_TRUE(folder.TraceWrites().empty());
    }

    // A FIFO in the file's place is neither waited on nor replaced.
    ASSERT_TRUE(MakeFifo(folder.File("pipe.ktp")));
    r = Run({"export", "pipe.ktp"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(folder.File("pipe.ktp").string()), std::string::npos) << r.err;
    struct stat info {};
    ASSERT_EQ(::lstat(folder.File("pipe.ktp").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(CliPlanted, AFifoInTheCachesPlaceStopsNoRestore) {
    fs::create_directories(folder.UserFolder());
    const fs::path cache = folder.UserFolder() / "$Profile0";
    ASSERT_TRUE(MakeFifo(cache));
    const ToolResult r = Run({"restore", sample.string()});
    // The file was good and went to the keyboard; the cache could not be written, and is left as it was.
    EXPECT_TRUE(r.status == 0 || r.status == 1) << r.status << ": " << r.err;
    EXPECT_EQ(KeyTablesSent(folder), 3);
    struct stat info {};
    ASSERT_EQ(::lstat(cache.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

} // namespace
} // namespace quorvel::test
