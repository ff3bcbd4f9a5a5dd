// quorvelctl restore, export and key against a keyboard that answers one request "done" without
// obeying it (a read gives zeros, a write is lost), one run for each request of a clean run: the tool
// exits 0 only with the keyboard's memory and the file it writes exactly as a clean run leaves them;
// otherwise it exits 1 naming the step, with the file as it was and the keyboard holding no more than
// the writes it obeyed.

#include <gtest/gtest.h>

#include <algorithm>

#include "device/device_report.h"
#include "model/configuration_sets.h"
#include "profiles/profile_file.h"
#include "tool_run.h"

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

enum class Command { Restore, Export, Key };

struct IgnoreCase {
    const char* name;
    Command command;
};

void PrintTo(const IgnoreCase& c, std::ostream* out) {
    *out << c.name;
}

class CliIgnoredAnswer : public ::testing::TestWithParam<IgnoreCase> {
protected:
    void SetUp() override {
        // The keyboard holds the sample configuration with a macro named Build; slot 1 is active.
        WorkingSet sample = MakeSampleSet();
        sample.macros.push_back(MakeMacro(4, u"Build", 6, 2));
        ASSERT_TRUE(WriteProfileFile(folder.File("sample.ktp"), sample));
        ASSERT_EQ(Run({"restore", folder.File("sample.ktp").string()}).status, 0);
        ASSERT_EQ(Run({"slot", "1"}).status, 0);
        // The restore brings another configuration, macros long enough for several pieces.
        WorkingSet other = MakeSampleSet();
        other.image->SetRecord(RecordAddress(1, 0x20), {KIND_DISABLED, 0, 0, 0, 0});
        other.macros = {MakeMacro(1, u"long one", 40), MakeMacro(2, u"two", 25, 3)};
        ASSERT_TRUE(WriteProfileFile(folder.File("other.ktp"), other));
        // What the keyboard's configuration reads as before: the cache a key command makes first.
        ASSERT_EQ(Run({"export", folder.File("before.ktp").string()}).status, 0);
        fs::remove_all(folder.UserFolder());
        folder.ClearTrace();
    }

    ToolResult Run(Args arguments, const std::vector<std::pair<std::string, std::string>>& extra = {}) const {
        arguments.push_back("--simulate");
        return folder.Run(arguments, extra);
    }

    fs::path Cache() const { return folder.UserFolder() / "$Profile0"; }

    Args CommandLine() const {
        switch (GetParam().command) {
        case Command::Restore:
            return {"restore", folder.File("other.ktp").string()};
        case Command::Export:
            return {"export", folder.File("out.ktp").string()};
        case Command::Key:
            break;
        }
        return {"key", "CapsLock=LeftCtrl", "G3=macro:Build", "F12=none"};
    }

    // The file the command writes: the cache for a restore (which rewrites only an existing one) and
    // for a key command (which makes it from the keyboard first), the file named for an export.
    fs::path Written() const { return GetParam().command == Command::Export ? folder.File("out.ktp") : Cache(); }

    // Puts the keyboard and the files back as they were before the command.
    void Reset(const std::vector<std::uint8_t>& state) const {
        folder.SetState(state);
        fs::remove_all(folder.UserFolder());
        WorkingSet blank;
        blank.image = MakeBlankImage();
        if (GetParam().command == Command::Restore) {
            fs::create_directories(folder.UserFolder());
        }
        if (GetParam().command != Command::Key) {
            ASSERT_TRUE(WriteProfileFile(Written(), blank));
        }
        folder.ClearTrace();
    }

    static std::vector<std::uint8_t> BytesOf(const fs::path& file) {
        std::error_code error;
        return fs::exists(file, error) ? ReadBytes(file) : std::vector<std::uint8_t>{};
    }

    // The keyboard's state once the key table and macro writes among `reports` have been obeyed.
    static std::vector<std::uint8_t> AfterWrites(std::vector<std::uint8_t> state,
                                                 const std::vector<std::vector<std::uint8_t>>& reports) {
        for (const auto& report : reports) {
            const std::uint8_t command = report[REPORT_COMMAND_OFFSET];
            if (command == CMD_WRITE_KEYMAP || command == CMD_WRITE_MACROS) {
                const std::size_t base = command == CMD_WRITE_KEYMAP ? STATE_KEYMAPS : STATE_MACROS;
                std::copy_n(report.begin() + REPORT_PAYLOAD_OFFSET, report[REPORT_LENGTH_OFFSET],
                            state.begin() + static_cast<std::ptrdiff_t>(base + AddressOf(report)));
            }
        }
        return state;
    }

    ToolFolder folder;
};

TEST_P(CliIgnoredAnswer, ExitsZeroOnlyWithExactlyTheCleanResult) {
    const Command command = GetParam().command;
    const auto before = folder.State();
    Reset(before);
    const auto fileBefore = BytesOf(Written());
    // A key command that fails after reading leaves the cache it read: the keyboard's, unchanged.
    const auto cacheRead = ReadBytes(folder.File("before.ktp"));

    ToolResult r = Run(CommandLine());
    ASSERT_EQ(r.status, 0) << r.err;
    const auto plan = folder.TraceWrites();
    const auto clean = folder.State();
    const auto cleanFile = BytesOf(Written());
    ASSERT_NE(cleanFile, fileBefore);
    if (command == Command::Export) {
        ASSERT_EQ(clean, before);
    } else {
        ASSERT_NE(clean, before);
    }

    for (std::size_t i = 0; i < plan.size(); ++i) {
        const std::string fault = "ignore:1@" + std::to_string(i + 1);
        SCOPED_TRACE(fault);
        Reset(before);
        r = Run(CommandLine(), {{"DEVBRIDGE_SIM_FAULTS", fault}});
        const std::uint8_t report = plan[i][REPORT_COMMAND_OFFSET];
        auto obeyed = plan;
        obeyed.erase(obeyed.begin() + static_cast<std::ptrdiff_t>(i));
        const auto held = AfterWrites(before, obeyed);
        if ((report == CMD_WRITE_MACROS || report == CMD_WRITE_KEYMAP) && held != clean) {
            // The read-back finds the piece the keyboard lost.
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.err.find("the keyboard does not hold the "), std::string::npos) << r.err;
            EXPECT_EQ(folder.State(), held);
            EXPECT_EQ(BytesOf(Written()), command == Command::Key ? cacheRead : fileBefore);
        } else if (report == CMD_BEGIN) {
            // The keyboard refuses writes outside a write sequence: nothing is taken.
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.err.find("the macros could not be written (the keyboard refused it"), std::string::npos)
                << r.err;
            EXPECT_EQ(folder.State(), before);
            EXPECT_EQ(BytesOf(Written()), command == Command::Key ? cacheRead : fileBefore);
        } else {
            // A read answered with zeros is read again, never taken; the close of the sequence is
            // answered as done, and a piece the keyboard held already is not missed.
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(folder.State(), clean);
            EXPECT_EQ(BytesOf(Written()), cleanFile);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryRequest, CliIgnoredAnswer,
                         ::testing::Values(IgnoreCase{"Restore", Command::Restore},
                                           IgnoreCase{"Export", Command::Export}, IgnoreCase{"Key", Command::Key}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quorvel::test
