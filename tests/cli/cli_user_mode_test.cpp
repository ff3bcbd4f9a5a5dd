// quorvelctl and the user lighting modes on the simulated keyboard: choosing one, and what info and
// lighting show of them.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

#include "device/device_report.h"
#include "lighting/led_index.h"
#include "lighting/user_mode_file.h"
#include "platform/profile_strings.h"
#include "tool_run.h"

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

/// State file offset of the per-key colours, 512 bytes per slot.
constexpr std::size_t STATE_KEY_COLOURS = 0x0800;

// Fixture for tests that look at three places after each command: the simulated keyboard's state
// file, the trace of reports sent to it, and the user mode files in the tool's user folder. Tests
// write those files through UserModeFile, the class the expected colours are prepared with, and
// then run the tool on them.
class CliUserMode : public ::testing::Test {
protected:
    void SetUp() override {
        // This run makes the keyboard's state file, which the tests read and change directly. The
        // trace is cleared afterwards so that it holds only the reports of the test's own
        // commands. The run leaves no user folder behind, so a test that writes a file there first
        // has to create the folder.
        const ToolResult first = Run({"slot"});
        ASSERT_EQ(first.status, 0) << first.err;
        folder.ClearTrace();
    }

    ToolResult Run(Args arguments) const {
        arguments.push_back("--simulate");
        return folder.Run(arguments);
    }

    fs::path FileOf(int slot) const {
        return folder.UserFolder() / ("UserDengColor_" + std::to_string(slot) + ".userd");
    }

    /// A slot's 512 bytes of per-key colours in the keyboard's memory.
    std::vector<std::uint8_t> KeyColours(int slot) const {
        const auto state = folder.State();
        // Slot 1, for example, starts at 0x0800 + 512 = 0x0A00. The bytes are copied out, so the
        // result does not depend on the local state.
        const auto begin = state.begin() + static_cast<std::ptrdiff_t>(STATE_KEY_COLOURS + 512 * slot);
        return std::vector<std::uint8_t>(begin, begin + 512);
    }

    /// The 126 entries a user mode sends: `painted` (ledIndex, r, g, b) over red on every key and the
    /// G keys' entry, black where no key is.
    static std::vector<std::uint8_t> Entries(const std::vector<std::array<int, 4>>& painted) {
        // Three bytes for each of 126 entries make 378, all black until set.
        std::vector<std::uint8_t> bytes(3 * 126, 0);
        // An entry's red, green and blue lie side by side: index 64 fills bytes 192 to 194.
        auto set = [&](int led, int r, int g, int b) {
            bytes[static_cast<std::size_t>(3 * led)] = static_cast<std::uint8_t>(r);
            bytes[static_cast<std::size_t>(3 * led + 1)] = static_cast<std::uint8_t>(g);
            bytes[static_cast<std::size_t>(3 * led + 2)] = static_cast<std::uint8_t>(b);
        };
        for (const KeyLed& key : UserModeKeyLeds()) {
            set(key.ledIndex, 255, 0, 0);
        }
        set(G_KEY_LED_INDEX, 255, 0, 0);
        // Painted entries come last so that they replace the red put there before.
        for (const auto& [led, r, g, b] : painted) {
            set(led, r, g, b);
        }
        return bytes;
    }

    ToolFolder folder;
    ProfileStrings strings;
};

TEST_F(CliUserMode, ChoosingAUserModePutsExactlyItsColoursIntoTheSlotAndMode20IntoItsRecord) {
    fs::create_directories(folder.UserFolder());
    UserModeFile file(strings, FileOf(1));
    // The file's colour value has red in its lowest byte: 0x563412 is expected below as (0x12,
    // 0x34, 0x56), and 0xFF0000 as pure blue.
    ASSERT_EQ(file.WriteKeyEntry(3, 64, {0x563412, false}), 1);  // A
    ASSERT_EQ(file.WriteKeyEntry(3, 110, {0xFF0000, true}), 1);  // Fn
    ASSERT_EQ(file.WriteKeyEntry(3, 125, {0x00FF00, false}), 1); // the G keys
    // Must not show up: entry 65 is missing from the painted list below, so it is expected to be
    // red.
    ASSERT_EQ(file.WriteKeyEntry(2, 65, {0x000001, false}), 1);  // another user mode
    const auto before = folder.State();

    const ToolResult r = Run({"lighting", "--user-mode", "3", "--slot", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");

    const auto colours = KeyColours(1);
    const auto expected = Entries({{64, 0x12, 0x34, 0x56}, {110, 0, 0, 0xFF}, {125, 0, 0xFF, 0}});
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), colours.begin())) << "entries 0..125 of user mode 3";
    // The 126 entries end at byte 378, and the remaining 134 bytes of the slot's 512 must be as
    // they were.
    EXPECT_TRUE(std::equal(colours.begin() + 378, colours.end(), before.begin() + STATE_KEY_COLOURS + 512 + 378))
        << "the rest of the slot's area is untouched";
    const auto state = folder.State();
    for (const int slot : {0, 2}) {
        const auto at = static_cast<std::ptrdiff_t>(STATE_KEY_COLOURS + 512 * slot);
        EXPECT_TRUE(std::equal(state.begin() + at, state.begin() + at + 512, before.begin() + at)) << slot;
    }
    // A slot's lighting record is 42 bytes long and begins with its mode, so this is slot 1's
    // mode; the next check shows that slot 0 kept its own.
    EXPECT_EQ(state[STATE_LIGHTING + 42 + 0], 20) << "slot 1's record shows the user mode";
    EXPECT_EQ(state[STATE_LIGHTING + 0], before[STATE_LIGHTING + 0]);
    EXPECT_EQ(file.PresentMode(), 3) << "the choice is recorded in the slot's file";

    // The colours first, in seven chunks of slot 1, then the mode in a bracket of its own.
    std::vector<std::uint8_t> tail;
    std::vector<unsigned> addresses;
    for (const auto& w : folder.TraceWrites()) {
        if (w[REPORT_COMMAND_OFFSET] == CMD_WRITE_KEY_COLOURS) {
            addresses.push_back(AddressOf(w));
        }
    }
    // Each chunk carries 54 bytes, or 18 entries: seven of them make 378, from 512 up to 890, just
    // short of the untouched part.
    EXPECT_EQ(addresses, (std::vector<unsigned>{512, 566, 620, 674, 728, 782, 836}));
    const auto commands = CommandsOf(folder.TraceWrites());
    // The trace also holds the reads before the change, so only its end is compared: nine commands
    // for the colours with their begin and end, then three for the mode.
    const std::vector<std::uint8_t> last(commands.end() - 12, commands.end());
    EXPECT_EQ(last,
              (std::vector<std::uint8_t>{CMD_BEGIN, CMD_WRITE_KEY_COLOURS, CMD_WRITE_KEY_COLOURS, CMD_WRITE_KEY_COLOURS,
                                         CMD_WRITE_KEY_COLOURS, CMD_WRITE_KEY_COLOURS, CMD_WRITE_KEY_COLOURS,
                                         CMD_WRITE_KEY_COLOURS, CMD_END, CMD_BEGIN, CMD_WRITE_LIGHTING, CMD_END}));
}

TEST_F(CliUserMode, InfoAndLightingShowTheNamesAndTheChoiceStartingFromTheTemplate) {
    // Shows that the info command below is what creates the folder and its files.
    ASSERT_FALSE(fs::exists(folder.UserFolder()));
    const ToolResult info = Run({"info", "--json"});
    ASSERT_EQ(info.status, 0) << info.err;
    const nlohmann::json lighting = nlohmann::json::parse(info.out).at("lighting");
    ASSERT_EQ(lighting.size(), 3u);
    for (const nlohmann::json& slot : lighting) {
        const nlohmann::json& modes = slot.at("userModes");
        EXPECT_EQ(modes.at("selected"), 0);
        EXPECT_EQ(modes.at("names").size(), 10u);
        // Modes are numbered from 0 but the template's names from 1, so mode 9 is "User 10".
        EXPECT_EQ(modes.at("names")[0], "User 1") << "the skin's template, copied into the new user folder";
        EXPECT_EQ(modes.at("names")[9], "User 10");
    }
    // Asking for information is enough to create the files, for the last slot too.
    EXPECT_TRUE(fs::exists(FileOf(2)));

    // The comma is there on purpose: the text output separates modes by commas, and the name must
    // still come through whole, inside its quotes.
    ASSERT_EQ(UserModeFile(strings, FileOf(2)).WriteModeName(4, "Evening, late"), 1);
    ASSERT_EQ(Run({"lighting", "--slot", "2", "--user-mode", "4"}).status, 0);
    const ToolResult json = Run({"lighting", "--slot", "2", "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    const nlohmann::json l = nlohmann::json::parse(json.out);
    EXPECT_EQ(l.at("mode"), 20);
    EXPECT_EQ(l.at("userModes").at("selected"), 4);
    EXPECT_EQ(l.at("userModes").at("names")[4], "Evening, late");

    const ToolResult text = Run({"lighting", "--slot", "2"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("Slot 2 user modes: 0 \"User 1\", "), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("4 \"Evening, late\" (selected), 5 \"User 6\""), std::string::npos) << text.out;
    const ToolResult infoText = Run({"info"});
    // Renaming and choosing in slot 2 leaves slot 0 with its template names and mode 0 selected.
    EXPECT_NE(infoText.out.find("Slot 0 user modes: 0 \"User 1\" (selected), 1 \"User 2\""), std::string::npos)
        << infoText.out;
}

TEST_F(CliUserMode, OtherOptionsGoIntoTheSameRecordWrite) {
    // --mode 20 agrees with --user-mode and is accepted, while any other mode beside it, such as
    // 5, is refused in a later test. With no --slot given, the result is looked for in slot 0.
    ASSERT_EQ(Run({"lighting", "--user-mode", "0", "--brightness", "1", "--mode", "20"}).status, 0);
    const auto state = folder.State();
    EXPECT_EQ(state[STATE_LIGHTING + 0], 20);
    // The record's second byte is the brightness, directly after the mode.
    EXPECT_EQ(state[STATE_LIGHTING + 1], 1);
    const auto colours = KeyColours(0);
    // Nothing was painted in the file, so red on every key is the expected default.
    const auto expected = Entries({});
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), colours.begin()));
}

TEST_F(CliUserMode, AHostileFileGivesTheDefaultsNotACrash) {
    fs::create_directories(folder.UserFolder());
    std::vector<std::uint8_t> junk;
    // Binary junk without NUL bytes, so that the sections after it are still read.
    for (int i = 0; i < 50000; ++i) {
        // The remainder is taken before 1 is added, so each byte lies in 1 to 255 and is never
        // NUL: i = 1 gives 131 and then 132. The formula has no random part, so the junk is the
        // same on each run.
        junk.push_back(static_cast<std::uint8_t>(1 + ((i * 131) ^ (i >> 3)) % 255));
    }
    // The leading newline ends the junk's last line, so that the section header starts a line of
    // its own. The mode and entry 64 hold a number too large for 64 bits, entry 65 a negative one,
    // and only entry 66 is well formed.
    const std::string text = "\n[PRESENTMODE]\nmode=99999999999999999999\n[Mode0]\n64=1,2,3,99999999999999999999\n"
                             "65=-1,0,0,0\n66=9,9,9,0\n[MODENAME]\n0=" +
                             std::string(100000, 'n') + "\n";
    junk.insert(junk.end(), text.begin(), text.end());
    WriteBytes(FileOf(0), junk);

    const ToolResult r = Run({"lighting", "--user-mode", "0", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto colours = KeyColours(0);
    // Entry 66 must keep its colour, which shows that one bad entry does not spoil the others in
    // its section.
    const auto expected = Entries({{66, 9, 9, 9}});
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), colours.begin())) << "bad entries read as red";

    const ToolResult shown = Run({"lighting", "--json"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    const nlohmann::json modes = nlohmann::json::parse(shown.out).at("userModes");
    EXPECT_EQ(modes.at("selected"), 0);
    // The name of 100000 characters comes back cut to 260.
    EXPECT_EQ(modes.at("names")[0].get<std::string>().size(), 260u);
}

TEST_F(CliUserMode, RefusedChoicesSendNothing) {
    auto noUserModes = folder.State();
    // Rewrites the keyboard's list of modes so that it holds mode 1 alone. Mode 20, which shows
    // the user modes, is then no longer offered.
    std::fill_n(noUserModes.begin() + STATE_INFO + 12, 32, 0);
    noUserModes[STATE_INFO + 12] = 1;
    struct Case {
        const char* name;
        Args arguments;
        bool withoutMode20;
        const char* message;
    };
    const Case cases[] = {
        {"out of range", {"lighting", "--user-mode", "10"}, false, "--user-mode"},
        {"negative", {"lighting", "--user-mode", "-1"}, false, "--user-mode"},
        {"another mode", {"lighting", "--user-mode", "2", "--mode", "5"}, false, "--mode 5"},
        {"keyboard without user modes", {"lighting", "--user-mode", "2"}, true, "mode 20"},
    };
    // Taken once before the loop, so each case starts from the same keyboard whatever the one
    // before it did.
    const auto plain = folder.State();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.SetState(c.withoutMode20 ? noUserModes : plain);
        folder.ClearTrace();
        const ToolResult r = Run(c.arguments);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        const auto commands = CommandsOf(folder.TraceWrites());
        // Only the two writes are counted, because the tool may read from the keyboard before it
        // refuses.
        EXPECT_EQ(std::count(commands.begin(), commands.end(), CMD_WRITE_KEY_COLOURS), 0);
        EXPECT_EQ(std::count(commands.begin(), commands.end(), CMD_WRITE_LIGHTING), 0);
        EXPECT_EQ(folder.State(), c.withoutMode20 ? noUserModes : plain);
        // The file may exist, since a command can create it from the template, but it must not
        // record mode 2, the choice made in the last two cases. The existence check comes first,
        // so a missing file is not opened.
        EXPECT_FALSE(fs::exists(FileOf(0)) && UserModeFile(strings, FileOf(0)).PresentMode() == 2);
    }
}

TEST_F(CliUserMode, AChoiceTheFileCannotRecordIsShownButTheToolFails) {
    fs::create_directories(FileOf(0)); // a folder where the slot's file should be
    const ToolResult r = Run({"lighting", "--user-mode", "1"});
    // Status 1 sets this apart from a refused option, which gives 2 and sends no colours.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("could not be recorded"), std::string::npos) << r.err;
    const auto colours = KeyColours(0);
    // With no readable file the mode has no painted entries, so the red defaults are what the
    // keyboard must hold.
    const auto expected = Entries({});
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), colours.begin())) << "the colours were sent";
    EXPECT_EQ(folder.State()[STATE_LIGHTING], 20) << "and the keyboard shows them";
}

} // namespace
} // namespace quorvel::test
