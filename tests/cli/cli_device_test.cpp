// quorvelctl against the simulated keyboard: the commands that reach the keyboard.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>

#include <nlohmann/json.hpp>

#include "device/device_report.h"
#include "model/configuration_sets.h"
#include "profiles/profile_file.h"
#include "text/safe_format.h"
#include "tool_run.h"

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// Each test has its own folder, which holds the simulated keyboard's state file and its trace of
// reports. The state outlives a run, so what one command leaves on the keyboard is what the next
// one finds. Tests prepare the keyboard by taking State(), changing bytes and handing the whole
// back with SetState(), and they learn what was sent from TraceWrites().
class CliKeyboard : public ::testing::Test {
protected:
    void SetUp() override {
        // The first run makes the keyboard's state file from its factory state.
        const ToolResult first = Run({"slot"});
        ASSERT_EQ(first.status, 0) << first.err;
        // The tests index this state with operator[] at fixed offsets, which checks no bounds, so
        // a state of another size has to stop the test here: after a fatal failure in SetUp,
        // googletest doesn't run the test body.
        ASSERT_EQ(folder.State().size(), STATE_BYTES);
        // The run above left its own reports in the trace. Some tests compare the whole list of
        // commands, so they have to start from an empty one.
        folder.ClearTrace();
    }

    // Takes the arguments by value because it appends to them. `extra` holds environment variables
    // for this one run, which is how tests detach the keyboard or place faults. A test that picks
    // the library or the executable itself calls folder.Run instead.
    ToolResult Run(Args arguments, const std::vector<std::pair<std::string, std::string>>& extra = {}) const {
        arguments.push_back("--simulate");
        return folder.Run(arguments, extra);
    }

    /// A profile file with records of every kind and three macros.
    fs::path SampleFile() const {
        const fs::path file = folder.File("sample.ktp");
        WorkingSet sample = MakeSampleSet();
        // EXPECT rather than ASSERT, because ASSERT returns without a value and so can't be used
        // in a function that returns a path. A failed write is therefore reported, but the test
        // goes on.
        EXPECT_TRUE(WriteProfileFile(file, sample));
        return file;
    }

    // Reads the state file anew at each call, so it shows what the latest run left. The lighting
    // records lie one after another, 42 bytes each: brightness (offset 1) of slot 2 is at
    // STATE_LIGHTING + 84 + 1.
    std::uint8_t LightingByte(int slot, std::size_t offset) const {
        return folder.State().at(STATE_LIGHTING + 42 * static_cast<std::size_t>(slot) + offset);
    }

    ToolFolder folder;
};

TEST_F(CliKeyboard, InfoJsonDescribesTheKeyboardAndEachSlotsLighting) {
    ASSERT_EQ(
        Run({"lighting", "--slot", "2", "--direction", "left", "--colour", "102030", "--report-rate", "3"}).status, 0);
    // The state is taken after the lighting run, so the changes made here by hand are added to
    // what that command wrote for slot 2.
    auto state = folder.State();
    state[STATE_INFO + 11] = 10;    // macro area of 10 units
    state[STATE_LIGHTING + 15] = 9; // a report rate beyond the buttons reads as the last one
    folder.SetState(state);

    const ToolResult r = Run({"info", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const nlohmann::json info = nlohmann::json::parse(r.out);
    EXPECT_EQ(info.at("keyboards"), 1);
    EXPECT_EQ(info.at("activeSlot"), 0);
    // The size byte counts units of 128 bytes: 10 * 128 = 1280.
    EXPECT_EQ(info.at("macroAreaSize"), 1280);
    // The list has a gap, 19, so a range check on the mode number couldn't replace looking it up.
    EXPECT_EQ(info.at("supportedModes"),
              nlohmann::json({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20}));
    const nlohmann::json& lighting = info.at("lighting");
    ASSERT_EQ(lighting.size(), 3u);
    for (int slot = 0; slot < 3; ++slot) {
        const nlohmann::json& l = lighting[static_cast<std::size_t>(slot)];
        EXPECT_EQ(l.at("slot"), slot);
        for (const char* number : {"mode", "brightness", "speed", "multicolour", "reportRate"}) {
            EXPECT_TRUE(l.at(number).is_number_integer()) << number;
        }
        EXPECT_EQ(l.at("choiceColour"), "red");
        EXPECT_TRUE(std::regex_match(l.at("colour").get<std::string>(), std::regex("[0-9A-F]{6}")));
    }
    // The 9 put into slot 0's byte above comes out as 3, the highest rate, while the 3 of slot 2
    // further down was set through the option. The same number is reached in two ways.
    EXPECT_EQ(lighting[0].at("reportRate"), 3);
    EXPECT_EQ(lighting[0].at("direction"), "right");
    EXPECT_EQ(lighting[0].at("multicolour"), 1);
    EXPECT_EQ(lighting[2].at("direction"), "left");
    EXPECT_EQ(lighting[2].at("colour"), "102030");
    EXPECT_EQ(lighting[2].at("multicolour"), 0) << "picking a colour turns multicolour off";
    EXPECT_EQ(lighting[2].at("reportRate"), 3);
    EXPECT_EQ(lighting[2].at("mode"), 1);

    const ToolResult text = Run({"info"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("Slot 2: Wave (mode 1)"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("20 Custom"), std::string::npos) << "modes are named by the language file";
}

// Scripts read what the tool prints: it keeps the English texts on a desktop of another language and
// with another language chosen in the settings, whose translations lie beside it.
TEST_F(CliKeyboard, SpeaksEnglishWhateverLanguageTheDesktopOrTheUserPrefers) {
    fs::create_directories(folder.Root() / "config/Quorvel");
    std::ofstream(folder.Root() / "config/Quorvel/quorvel.ini") << "[General]\nLanguage=ja\n";
    // Without a German file beside the tool, English output would prove nothing, since there would
    // be no translation to choose by mistake.
    ASSERT_TRUE(fs::exists(fs::path(QUORVELCTL_PATH).parent_path() / "Lang0407.ini"));
    using Variables = std::vector<std::pair<std::string, std::string>>;
    // The first desktop names its language by LANG alone. The second also has a LANGUAGE list,
    // which gettext-style lookups put before LANG, so both ways of asking for another language are
    // covered.
    for (const Variables& desktop :
         {Variables{{"LANG", "de_DE.UTF-8"}}, Variables{{"LANGUAGE", "ru:fr"}, {"LANG", "ru_RU.UTF-8"}}}) {
        const ToolResult info = Run({"info"}, desktop);
        ASSERT_EQ(info.status, 0) << info.err;
        EXPECT_NE(info.out.find("20 Custom"), std::string::npos) << info.out;
        // A copy, so that the detached keyboard applies to this run only. It checks that the error
        // text on stderr stays English too, not just the mode names on stdout.
        Variables none = desktop;
        none.emplace_back("DEVBRIDGE_SIM_ATTACHED", "0");
        const ToolResult missing = Run({"info"}, none);
        EXPECT_EQ(missing.status, 1);
        EXPECT_EQ(missing.err, Text("MAIN_NO_DEVICE_PROMPT") + "\n");
    }
}

TEST_F(CliKeyboard, SlotIsSetOnTheKeyboardAndReadBack) {
    const ToolResult set = Run({"slot", "2"});
    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(set.out, "");
    EXPECT_EQ(folder.State().at(STATE_INFO + 10), 2);
    // Setting the slot takes one read of the information block and one write of it, with no
    // bracket and nothing read afterwards. The list is compared as a whole, so an extra report
    // fails the test.
    EXPECT_EQ(CommandsOf(folder.TraceWrites()),
              (std::vector<std::uint8_t>{CMD_READ_DEVICE_INFO, CMD_WRITE_DEVICE_INFO}));

    const ToolResult get = Run({"slot"});
    ASSERT_EQ(get.status, 0) << get.err;
    EXPECT_EQ(get.out, "2\n");
    const ToolResult json = Run({"slot", "--json"});
    EXPECT_EQ(nlohmann::json::parse(json.out), nlohmann::json({{"activeSlot", 2}}));

    // The lighting of the active slot is the one shown and changed by default.
    ASSERT_EQ(Run({"lighting", "--brightness", "1"}).status, 0);
    EXPECT_EQ(LightingByte(2, 1), 1);
    // Slot 0 still has its factory brightness of 4. This shows that the change followed the active
    // slot instead of going to the first one.
    EXPECT_EQ(LightingByte(0, 1), 4);
}

struct LightingCase {
    const char* name;
    Args options;
    int slot;
    // Offsets count from the start of the slot's 42-byte record. Each entry also stands for one
    // write report, so neighbouring fields that are sent separately need separate entries: a
    // colour is {4, {0}} for multicolour and {5, {r, g, b}}, two writes although the bytes adjoin.
    std::vector<std::pair<std::size_t, std::vector<std::uint8_t>>> bytes; // offset, bytes written there
};

// googletest finds this by argument-dependent lookup and prints the name of a failing case.
// Without it, the parameter would be printed as a dump of its bytes.
void PrintTo(const LightingCase& c, std::ostream* out) {
    *out << c.name;
}

// CliKeyboard is a plain fixture and not a TestWithParam, so the parameter comes in through
// WithParamInterface and SetUp and the helpers stay shared.
class CliLighting : public CliKeyboard, public ::testing::WithParamInterface<LightingCase> {};

TEST_P(CliLighting, OptionLandsAtItsOffsetOfTheSlotsRecordInOneBracket) {
    const LightingCase& c = GetParam();
    // A lighting area whose every byte differs from what the options write.
    auto before = folder.State();
    // The 126 bytes run from 0x80 to 0xFD. The 255 written for a direction is therefore not there
    // beforehand, and neither are the small values of modes, speeds and switches, so a write that
    // didn't happen can't pass as one that did.
    for (std::size_t i = 0; i < 3 * 42; ++i) {
        before[STATE_LIGHTING + i] = static_cast<std::uint8_t>(0x80 + i);
    }
    folder.SetState(before);

    Args arguments{"lighting"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ToolResult r = Run(arguments);
    ASSERT_EQ(r.status, 0) << r.err;

    auto expected = before;
    std::size_t items = 0;
    for (const auto& [offset, bytes] : c.bytes) {
        // For the colour of slot 1 the target is STATE_LIGHTING + 42 * 1 + 5, that is 47 bytes
        // into the lighting area.
        std::copy(bytes.begin(), bytes.end(), expected.begin() + STATE_LIGHTING + 42 * c.slot + offset);
        ++items;
    }
    // Compares the whole state and not only the lighting, so a write that strays into another
    // slot's record, the key tables or the information block fails as well.
    EXPECT_EQ(folder.State(), expected) << "only the option's bytes change";

    // After the reads, one bracket holding one write per field.
    const auto writes = folder.TraceWrites();
    const auto commands = CommandsOf(writes);
    // Guards the iterator arithmetic below, which would step before the first element if fewer
    // commands had been sent.
    ASSERT_GE(commands.size(), items + 2);
    // For the case "Together" with its four fields these are the last six commands: CMD_BEGIN,
    // four CMD_WRITE_LIGHTING and CMD_END.
    const std::vector<std::uint8_t> tail(commands.end() - static_cast<std::ptrdiff_t>(items + 2), commands.end());
    std::vector<std::uint8_t> bracket{CMD_BEGIN};
    bracket.insert(bracket.end(), items, CMD_WRITE_LIGHTING);
    bracket.push_back(CMD_END);
    EXPECT_EQ(tail, bracket);
    // Counts over the whole run, since the tail alone wouldn't show a lighting write sent before
    // the bracket.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), CMD_WRITE_LIGHTING), static_cast<std::ptrdiff_t>(items));
}

// Speed is stored the other way round, as 4 minus the position: 0 gives 4, 1 gives 3 and 4 gives
// 0. Up and left are stored as 255, inward and right as 0. Modes 2, 3 and 13 write multicolour 1
// with the mode, while 5, 6, 12 and 18 leave that byte alone. The direction cases name a mode
// because the bytes filled in before the run hold none of the keyboard's modes.
INSTANTIATE_TEST_SUITE_P(
    Options, CliLighting,
    ::testing::Values(
        LightingCase{"Brightness", {"--brightness", "3"}, 0, {{1, {3}}}},
        LightingCase{"SpeedSlowest", {"--slot", "1", "--speed", "0"}, 1, {{2, {4}}}},
        LightingCase{"SpeedPositionOne", {"--speed", "1"}, 0, {{2, {3}}}},
        LightingCase{"ChoiceColour", {"--choice-colour", "green"}, 0, {{17, {2}}}},
        LightingCase{"ChoiceColourBlue", {"--slot", "2", "--choice-colour", "blue"}, 2, {{17, {3}}}},
        LightingCase{"UpInMode12", {"--mode", "12", "--direction", "up"}, 0, {{0, {12}}, {3, {255}}}},
        LightingCase{"InwardInMode18", {"--mode", "18", "--direction", "inward"}, 0, {{0, {18}}, {3, {0}}}},
        LightingCase{"DirectionLeft",
                     {"--slot", "2", "--mode", "2", "--direction", "left"},
                     2,
                     {{0, {2}}, {3, {255}}, {4, {1}}}},
        LightingCase{"DirectionRight", {"--mode", "3", "--direction", "right"}, 0, {{0, {3}}, {3, {0}}, {4, {1}}}},
        LightingCase{"Colour", {"--slot", "1", "--colour", "12AB9F"}, 1, {{4, {0}}, {5, {0x12, 0xAB, 0x9F}}}},
        LightingCase{"MulticolourOn", {"--multicolour", "1"}, 0, {{4, {1}}}},
        LightingCase{"MulticolourOff", {"--slot", "2", "--multicolour", "0"}, 2, {{4, {0}}}},
        LightingCase{"ReportRate", {"--report-rate", "2"}, 0, {{15, {2}}}},
        LightingCase{"ModeWithoutMulticolour", {"--mode", "6"}, 0, {{0, {6}}}},
        LightingCase{"ModeWithMulticolour", {"--slot", "1", "--mode", "13"}, 1, {{0, {13}}, {4, {1}}}},
        LightingCase{"Together",
                     {"--slot", "2", "--mode", "5", "--colour", "#010203", "--speed", "4"},
                     2,
                     {{0, {5}}, {2, {0}}, {4, {0}}, {5, {1, 2, 3}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliKeyboard, LightingPrintsASlotAndRefusesAModeTheKeyboardLacks) {
    ASSERT_EQ(Run({"lighting", "--slot", "1", "--mode", "17", "--brightness", "2"}).status, 0);
    const ToolResult shown = Run({"lighting", "--slot", "1", "--json"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    const nlohmann::json l = nlohmann::json::parse(shown.out);
    EXPECT_EQ(l.at("slot"), 1);
    EXPECT_EQ(l.at("mode"), 17);
    EXPECT_EQ(l.at("brightness"), 2);

    auto state = folder.State();
    // Clears the 32 bytes that list the modes and then enters 4 and 1 alone. Mode 6, which the
    // factory list allows, is now one the keyboard lacks.
    std::fill_n(state.begin() + STATE_INFO + 12, 32, 0);
    state[STATE_INFO + 12] = 4;
    state[STATE_INFO + 13] = 1;
    folder.SetState(state);
    folder.ClearTrace();
    const ToolResult r = Run({"lighting", "--mode", "6"});
    // Status 2 stands for a request that is refused as such. A transfer or a keyboard that fails
    // gives 1.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("mode 6"), std::string::npos) << r.err;
    const auto commands = CommandsOf(folder.TraceWrites());
    EXPECT_EQ(std::count(commands.begin(), commands.end(), CMD_WRITE_LIGHTING), 0);
    EXPECT_EQ(folder.State(), state);
}

TEST_F(CliKeyboard, LightingIsShownInTheWindowsTerms) {
    // The four bytes are what the keyboard holds, the other fields what the tool must print for
    // them. It is the reverse of the table for CliLighting, with bytes added that the options
    // don't write.
    struct Shown {
        const char* name;
        std::uint8_t mode, speed, direction, choice;
        int position;
        const char* directionName; // null: the mode has none
        const char* choiceName;
    };
    // Position is 4 minus the speed byte, so 1 shows as 3, and the 9 of the last case shows as 0
    // instead of a negative number. Of the direction bytes only 255 means left, up or outward: the
    // 7 in mode 2 reads as right. A choice of 9 falls back to red, the name of 0.
    const Shown cases[] = {
        {"mode 12 upwards", 12, 1, 255, 3, 3, "up", "blue"},
        {"mode 12 downwards", 12, 0, 0, 1, 4, "down", "yellow"},
        {"mode 18 outwards", 18, 4, 255, 2, 0, "outward", "green"},
        {"mode 2 to the right", 2, 2, 7, 0, 2, "right", "red"},
        {"mode 5 has no direction", 5, 3, 255, 0, 1, nullptr, "red"},
        {"bytes past the controls", 1, 9, 0, 9, 0, "right", "red"},
    };
    for (const Shown& c : cases) {
        auto state = folder.State();
        // The offsets lack a slot term because a fresh keyboard has slot 0 active, and that is the
        // record `lighting` shows without --slot. Each case sets the same four bytes, so nothing
        // is carried over from the case before.
        state[STATE_LIGHTING + 0] = c.mode;
        state[STATE_LIGHTING + 2] = c.speed;
        state[STATE_LIGHTING + 3] = c.direction;
        state[STATE_LIGHTING + 17] = c.choice;
        folder.SetState(state);

        const ToolResult json = Run({"lighting", "--json"});
        ASSERT_EQ(json.status, 0) << c.name << ": " << json.err;
        const nlohmann::json l = nlohmann::json::parse(json.out);
        EXPECT_EQ(l.at("speed"), c.position) << c.name;
        // A default-constructed json is null. The key has to be there even for a mode without a
        // direction, since at() throws on a missing one.
        EXPECT_EQ(l.at("direction"), c.directionName ? nlohmann::json(c.directionName) : nlohmann::json()) << c.name;
        EXPECT_EQ(l.at("choiceColour"), c.choiceName) << c.name;

        const ToolResult text = Run({"lighting"});
        ASSERT_EQ(text.status, 0) << c.name << ": " << text.err;
        // The commas on both sides pin down the whole value, so a longer number that begins with
        // the same digit doesn't match.
        EXPECT_NE(text.out.find(", speed " + std::to_string(c.position) + ","), std::string::npos) << text.out;
        // The text leaves the direction out altogether where the JSON has null.
        EXPECT_EQ(text.out.find("direction") != std::string::npos, c.directionName != nullptr) << text.out;
        if (c.directionName) {
            EXPECT_NE(text.out.find(std::string("direction ") + c.directionName + ","), std::string::npos) << text.out;
        }
        EXPECT_NE(text.out.find(std::string("colour choice ") + c.choiceName), std::string::npos) << text.out;
    }
}

TEST_F(CliKeyboard, ADirectionTheModeLacksIsRefusedBeforeAnythingIsWritten) {
    struct Refused {
        std::uint8_t currentMode;
        Args options;
        const char* says;
        // With --mode among the options, the direction is judged by that mode and no report is
        // needed. Without it, the current mode of the active slot decides and has to be read
        // first.
        bool read; // whether the keyboard had to be asked for its mode
    };
    const Refused cases[] = {
        {5, {"--direction", "left"}, "mode 5 has no direction", true},
        {12, {"--direction", "left", "--brightness", "1"}, "mode 12 goes up or down, not left", true},
        {1, {"--direction", "up"}, "mode 1 goes left or right, not up", true},
        {1, {"--mode", "20", "--direction", "left"}, "mode 20 has no direction", false},
        {1, {"--mode", "18", "--direction", "up"}, "mode 18 goes outward or inward, not up", false},
    };
    for (const Refused& c : cases) {
        auto state = folder.State();
        state[STATE_LIGHTING] = c.currentMode;
        folder.SetState(state);
        folder.ClearTrace();
        Args arguments{"lighting"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ToolResult r = Run(arguments);
        EXPECT_EQ(r.status, 2) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        const auto commands = CommandsOf(folder.TraceWrites());
        EXPECT_EQ(std::count(commands.begin(), commands.end(), CMD_WRITE_LIGHTING), 0) << c.says;
        // Where the options alone show the mistake, the trace must be empty: not even a read or a
        // CMD_BEGIN goes out. The second case shows as well that a valid --brightness beside the
        // wrong direction isn't written on its own.
        EXPECT_EQ(commands.empty(), !c.read) << c.says;
        EXPECT_EQ(folder.State(), state) << c.says;
    }
}

TEST_F(CliKeyboard, AnActiveSlotByteBeyondTheSlotsGetsOneMessageEverywhere) {
    const fs::path sample = SampleFile();
    auto state = folder.State();
    // Byte 10 of the information block is the active slot. 7 lies beyond the last slot, 2, and
    // used as an index it would point past the three lighting records and key tables.
    state[STATE_INFO + 10] = 7;
    folder.SetState(state);
    const std::string message = "the keyboard reports active slot 7, which is none of its slots 0, 1 and 2";
    for (const Args& command :
         {Args{"info"}, Args{"info", "--json"}, Args{"slot"}, Args{"lighting"}, Args{"lighting", "--brightness", "1"},
          Args{"export", "out.ktp"}, Args{"restore", sample.string()}}) {
        folder.ClearTrace();
        const ToolResult r = Run(command);
        EXPECT_EQ(r.status, 1) << command[0];
        EXPECT_NE(r.err.find(message), std::string::npos) << command[0] << ": " << r.err;
        EXPECT_EQ(r.out, "") << command[0];
        const auto commands = CommandsOf(folder.TraceWrites());
        // Reads are allowed, as the slot byte has to be read to be found wrong. For `restore` this
        // means that the slot is checked before the first piece of the configuration is sent.
        for (const std::uint8_t written : {CMD_WRITE_LIGHTING, CMD_WRITE_KEYMAP, CMD_WRITE_MACROS}) {
            EXPECT_EQ(std::count(commands.begin(), commands.end(), written), 0) << command[0];
        }
    }
    EXPECT_FALSE(fs::exists(folder.File("out.ktp")));
    // Choosing a slot mends it.
    ASSERT_EQ(Run({"slot", "1"}).status, 0);
    // Setting a slot has to work while the stored one is invalid, because the other commands
    // refuse to run until it is replaced.
    EXPECT_EQ(folder.State().at(STATE_INFO + 10), 1);
    EXPECT_EQ(Run({"slot"}).out, "1\n");
}

TEST_F(CliKeyboard, ExportAndRestoreRoundTrip) {
    const fs::path sample = SampleFile();
    const auto factory = folder.State();
    ToolResult r = Run({"restore", sample.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // All three slots were sent, and the keyboard's tables changed.
    std::vector<unsigned> keymapAddresses;
    for (const auto& report : folder.TraceWrites()) {
        if (report[REPORT_COMMAND_OFFSET] == CMD_WRITE_KEYMAP) {
            keymapAddresses.push_back(AddressOf(report));
        }
    }
    for (unsigned slot = 0; slot < 3; ++slot) {
        // A slot's key table takes 378 bytes, so the tables start at 0, 378 and 756. Finding a
        // write at each start shows that the slot was sent, and the comparison of the exports
        // below covers the contents.
        EXPECT_NE(std::find(keymapAddresses.begin(), keymapAddresses.end(), 378 * slot), keymapAddresses.end()) << slot;
    }
    EXPECT_NE(folder.State(), factory);

    // The relative name ends up in the test's folder, where folder.File looks for it below.
    r = Run({"export", "first.ktp"});
    ASSERT_EQ(r.status, 0) << r.err;
    WorkingSet exported;
    ASSERT_EQ(ReadProfileFile(folder.File("first.ktp"), exported), 1);
    EXPECT_EQ(exported.image->Record(RecordAddress(0, 0x1E)), (KeyAction{KIND_KEY, 0, 0x030, 0, 0})) << "A sends B";
    EXPECT_EQ(exported.image->Record(RecordAddress(1, 0x3B)).code, 0x171u) << "F1 of slot 1: left button";
    // ASSERT, because the next line indexes the third macro.
    ASSERT_EQ(exported.MacroCount(), 3);
    EXPECT_EQ(exported.macros[2].EventCount(), 12);

    // What came back goes out and comes back the same.
    ASSERT_EQ(Run({"restore", "first.ktp"}).status, 0);
    ASSERT_EQ(Run({"export", "second.ktp"}).status, 0);
    // The two exports are compared with each other, byte for byte, and not with the sample: this
    // shows that a configuration, once it has been through the keyboard, no longer changes on the
    // way out and back.
    EXPECT_EQ(ReadBytes(folder.File("first.ktp")), ReadBytes(folder.File("second.ktp")));
    EXPECT_EQ(Run({"check", "second.ktp"}).status, 0);
}

TEST_F(CliKeyboard, RestoreRewritesTheCacheOnlyWhenItExists) {
    const fs::path sample = SampleFile();
    const fs::path cache = folder.UserFolder() / "$Profile0";
    ASSERT_EQ(Run({"restore", sample.string()}).status, 0);
    EXPECT_FALSE(fs::exists(cache));

    fs::create_directories(folder.UserFolder());
    // Three bytes are no valid profile. The restore must replace the file all the same, as its
    // existence alone decides and its contents don't matter.
    WriteBytes(cache, {1, 2, 3});
    ASSERT_EQ(Run({"restore", sample.string()}).status, 0);
    // The cache holds the restored configuration (a text left on a record of another kind is not
    // part of a configuration that was read from a file, so the header's text length may differ).
    WorkingSet cached;
    WorkingSet original;
    ASSERT_EQ(ReadProfileFile(cache, cached), 1);
    ASSERT_EQ(ReadProfileFile(sample, original), 1);
    // Starts at the records and leaves out the header in front of them, where the text length may
    // differ for the reason given above. The macros and texts are compared separately.
    EXPECT_TRUE(std::equal(cached.image->Bytes().begin() + RECORDS_OFFSET, cached.image->Bytes().end(),
                           original.image->Bytes().begin() + RECORDS_OFFSET));
    EXPECT_EQ(cached.macros, original.macros);
    for (unsigned record = 0; record < RECORD_COUNT; ++record) {
        EXPECT_EQ(cached.texts.Length(record), original.texts.Length(record)) << record;
    }
    EXPECT_EQ(*cached.texts.Text(RecordAddress(0, 0x15)), u"/usr/bin/gimp");
}

TEST_F(CliKeyboard, RestoreOfAFileThatFailsTheCheckSendsNothing) {
    const fs::path sample = SampleFile();
    auto bytes = ReadBytes(sample);
    // The rest of the file stays as it was written, so this one byte is what the check rejects.
    bytes[30] = 2; // headerFlag
    WriteBytes(sample, bytes);
    const ToolResult r = Run({"restore", sample.string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(FillString(Text("PROFILE_FORMAT_ERROR"), sample.string())), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(Text("MAIN_PROMPT_INPORT")), std::string::npos) << r.err;
    // The file is checked before the keyboard is asked anything, so there isn't even a read in the
    // trace.
    EXPECT_TRUE(folder.TraceWrites().empty());
}

TEST_F(CliKeyboard, WithoutAKeyboardEveryKeyboardCommandSaysSoAndFails) {
    const fs::path sample = SampleFile();
    for (const Args& command :
         {Args{"info"}, Args{"info", "--json"}, Args{"slot"}, Args{"slot", "1"}, Args{"export", "out.ktp"},
          Args{"restore", sample.string()}, Args{"lighting"}, Args{"lighting", "--brightness", "1"}}) {
        const ToolResult r = Run(command, {{"DEVBRIDGE_SIM_ATTACHED", "0"}});
        EXPECT_EQ(r.status, 1) << command[0];
        // Compares all of stderr, so a second message, such as one about the failed transfer,
        // would also fail the test.
        EXPECT_EQ(r.err, Text("MAIN_NO_DEVICE_PROMPT") + "\n") << command[0];
        EXPECT_EQ(r.out, "") << command[0];
    }
    // The trace isn't cleared between the commands, so this one check covers the eight runs.
    EXPECT_TRUE(folder.TraceWrites().empty());
    EXPECT_FALSE(fs::exists(folder.File("out.ktp")));
}

TEST_F(CliKeyboard, TransferFailuresExitWithOne) {
    // The information block is refused: the slot stays as it was.
    ToolResult r = Run({"slot", "1"}, {{"DEVBRIDGE_SIM_FAULTS", "fe:3"}});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(r.err.empty());
    EXPECT_EQ(folder.State().at(STATE_INFO + 10), 0);

    // No report is taken: the export writes no file.
    r = Run({"export", "out.ktp"}, {{"DEVBRIDGE_SIM_FAULTS", "reject:1000"}});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("information block"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(folder.File("out.ktp")));

    // Nothing is taken: the lighting cannot even be read.
    r = Run({"lighting", "--speed", "1"}, {{"DEVBRIDGE_SIM_FAULTS", "reject:1000"}});
    EXPECT_EQ(r.status, 1);
}

// The lighting read: its CMD_BEGIN, a slot's record or its CMD_END failing fails the command that
// needs it, with the step named; a record the command does not need does not count.
TEST_F(CliKeyboard, LightingReadFailuresAreNamed) {
    // Expected messages may be partial. The addresses are those of the lighting records, 42 *
    // slot: 42 is slot 1 and 84 slot 2.
    struct Case {
        Args command;
        std::uint8_t report; // the fault lands on the first report of this command at `address`
        unsigned address;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {{"info"}, CMD_BEGIN, 0, 1, "the keyboard did not open the lighting read (CMD_BEGIN, result -103)"},
        {{"info"}, CMD_READ_LIGHTING, 84, 1, "the lighting of slot 2 could not be read (result -103)"},
        {{"info"}, CMD_END, 0, 1, "the keyboard did not close the lighting read (CMD_END, result -103)"},
        {{"lighting", "--slot", "1"}, CMD_READ_LIGHTING, 42, 1, "the lighting of slot 1 could not be read"},
        {{"lighting", "--slot", "1"}, CMD_END, 0, 1, "did not close the lighting read"},
        {{"lighting", "--slot", "1"}, CMD_READ_LIGHTING, 0, 0, ""},
    };
    for (const Case& c : cases) {
        folder.ClearTrace();
        // A run without faults shows where the report lies, so the test needs no fixed positions
        // that would shift whenever the tool sends one report more. The run only reads, so the
        // state needn't be put back for the second one.
        ASSERT_EQ(Run(c.command).status, 0);
        const auto clean = folder.TraceWrites();
        const auto at = std::find_if(clean.begin(), clean.end(), [&](const auto& report) {
            return report[3] == c.report && AddressOf(report) == c.address;
        });
        ASSERT_NE(at, clean.end());
        // Faults count reports from 1 and the trace from 0: the report at index 4 is "@5". The
        // three refusals use up the tries for that one request.
        const std::string faults = "fe:3@" + std::to_string(at - clean.begin() + 1);
        const ToolResult r = Run(c.command, {{"DEVBRIDGE_SIM_FAULTS", faults}});
        EXPECT_EQ(r.status, c.status) << c.command[0] << " " << faults << ": " << r.err;
        // For the last case the message is empty, which find() meets at position 0, so this check
        // passes there and the status and the output carry the test.
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.command[0] << " " << faults << ": " << r.err;
        // A failing command prints nothing on stdout, not even the slots it had already read, so a
        // script never gets half an answer.
        EXPECT_EQ(r.out.empty(), c.status != 0) << c.command[0] << " " << faults;
    }
}

// A transfer that fails at one of its steps: the step is named, and neither the file written nor
// the cache has changed.
struct StepFailure {
    const char* name;
    bool restore;
    std::uint8_t command; // the report the fault is placed on: the first with this command and address
    unsigned address;
    // The number after the colon says how many reports are hit. "fe", "ff" and "echo" need 3 to
    // outlast the tries, while "reject" and "ignore" take effect with 1.
    const char* fault; // placed with "@N"
    const char* message;
};

void PrintTo(const StepFailure& c, std::ostream* out) {
    *out << c.name;
}

class CliStepFailure : public CliKeyboard, public ::testing::WithParamInterface<StepFailure> {};

TEST_P(CliStepFailure, ExitsWithOneNamingTheStepAndKeepsTheFiles) {
    const StepFailure& c = GetParam();
    const fs::path cache = folder.UserFolder() / "$Profile0";
    fs::create_directories(cache.parent_path());
    // The cache has to exist beforehand, since a restore writes it only then. Both files start as
    // blank profiles, so each command has something it could wrongly overwrite.
    ASSERT_EQ(CreateBlankProfileFile(cache), 1);
    ASSERT_EQ(CreateBlankProfileFile(folder.File("out.ktp")), 1);
    const Args command = c.restore ? Args{"restore", SampleFile().string()} : Args{"export", "out.ktp"};
    const fs::path written = c.restore ? cache : folder.File("out.ktp");
    const auto state = folder.State();
    const auto file = ReadBytes(written);
    // Where the report lies in a clean run.
    ASSERT_EQ(Run(command).status, 0);
    const auto clean = folder.TraceWrites();
    const auto at = std::find_if(clean.begin(), clean.end(), [&](const auto& report) {
        return report[3] == c.command && AddressOf(report) == c.address;
    });
    ASSERT_NE(at, clean.end());
    // The clean run has already put the configuration on the keyboard. If it stayed there, a write
    // lost through "ignore" would leave the right bytes in place, and the read-back would find no
    // difference. The file is put back for the same reason: it must hold the old contents for the
    // comparison below to mean anything.
    folder.SetState(state);
    WriteBytes(written, file);
    folder.ClearTrace();

    // The parentheses make the right side a std::string first. Without them two character pointers
    // would be added, which doesn't compile.
    const std::string faults = c.fault + ("@" + std::to_string(at - clean.begin() + 1));
    const ToolResult r = Run(command, {{"DEVBRIDGE_SIM_FAULTS", faults}});
    EXPECT_EQ(r.status, 1) << faults;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << faults << ": " << r.err;
    EXPECT_EQ(r.out, "");
    // For a restore this is the cache, which therefore may be written only after the last step on
    // the keyboard has succeeded.
    EXPECT_EQ(ReadBytes(written), file) << faults;
    // A restore is left out here because it may stop halfway, with some pieces already on the
    // keyboard. Its messages say so.
    if (!c.restore) {
        EXPECT_EQ(folder.State(), state) << "an export changes nothing on the keyboard";
    }
}

// Pieces lie 56 bytes apart: 378 + 336 is the seventh and last of slot 1, with 378 - 336 = 42
// bytes left for it, and 2 * 378 + 56 the second of slot 2. The "Lost" cases drop a write without
// an error, so only the read-back can notice them.
INSTANTIATE_TEST_SUITE_P(
    Steps, CliStepFailure,
    ::testing::Values(
        StepFailure{"RestoreBegin", true, CMD_BEGIN, 0, "ff:3",
                    "restore failed: the keyboard did not open the write sequence (CMD_BEGIN) (the keyboard refused "
                    "it, result -102); nothing was sent"},
        StepFailure{"RestoreMacros", true, CMD_WRITE_MACROS, 56, "echo:3",
                    "restore failed: the macros could not be written (the keyboard did not answer, result -2); the "
                    "keyboard may hold part of the configuration"},
        StepFailure{"RestoreKeyTable", true, CMD_WRITE_KEYMAP, 378 + 336, "fe:3",
                    "restore failed: the key table of slot 1 could not be written (the keyboard refused it, result "
                    "-103)"},
        StepFailure{"RestoreEnd", true, CMD_END, 0, "unplug",
                    "restore failed: the keyboard did not close the write sequence (CMD_END) (the keyboard went away, "
                    "result -1)"},
        StepFailure{"RestoreLostMacros", true, CMD_WRITE_MACROS, 0, "ignore:1",
                    "restore failed: the keyboard does not hold the macro area as it was written: it differs from "
                    "byte 0 on; the keyboard may hold part of the configuration"},
        StepFailure{"RestoreLostKeyTable", true, CMD_WRITE_KEYMAP, 2 * 378 + 56, "ignore:1",
                    "restore failed: the keyboard does not hold the key table of slot 2 as it was written: the key G3 "
                    "of bank B (position 23) differs"},
        StepFailure{"RestoreReadBackRefused", true, CMD_READ_KEYMAP, 378, "fe:3",
                    "restore failed: the key table of slot 1 could not be read back to check it (the keyboard refused "
                    "it, result -103)"},
        StepFailure{"ExportKeyTable", false, CMD_READ_KEYMAP, 2 * 378 + 56, "reject:1",
                    "export failed: the key table of slot 2 could not be read (the device library did not take the "
                    "report, result -1)"},
        StepFailure{"ExportMacros", false, CMD_READ_MACROS, 0, "fe:3",
                    "export failed: the macros could not be read (the keyboard refused it, result -103)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Without the read-back a lost write passes unseen, and nothing is read.
TEST_F(CliKeyboard, RestoreWithoutVerifyReadsNothingBack) {
    const fs::path sample = SampleFile();
    const auto state = folder.State();
    ToolResult r = Run({"restore", "--no-verify", sample.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto clean = folder.TraceWrites();
    // What a complete restore leaves, kept to compare with the one that loses a piece.
    const auto restored = folder.State();
    const auto macros =
        std::find_if(clean.begin(), clean.end(), [](const auto& report) { return report[3] == CMD_WRITE_MACROS; });
    ASSERT_NE(macros, clean.end());
    // Back to the state before the restore. Otherwise the lost piece would already be on the
    // keyboard from the first run, and the two results would be equal.
    folder.SetState(state);
    folder.ClearTrace();

    // The first piece of the macros is lost.
    const std::string fault = "ignore:1@" + std::to_string(macros - clean.begin() + 1);
    r = Run({"restore", "--no-verify", sample.string()}, {{"DEVBRIDGE_SIM_FAULTS", fault}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The keyboard differs from a complete restore although the tool reported success with nothing
    // on stderr. That is the price of --no-verify.
    EXPECT_NE(folder.State(), restored);
    const auto written = CommandsOf(folder.TraceWrites());
    EXPECT_EQ(std::count(written.begin(), written.end(), CMD_READ_MACROS), 0);
    EXPECT_EQ(std::count(written.begin(), written.end(), CMD_READ_KEYMAP), 0);
    // Three slots of seven pieces each: 378 bytes are six pieces of 56 and one of 42.
    EXPECT_EQ(std::count(written.begin(), written.end(), CMD_WRITE_KEYMAP), 21);
}

TEST_F(CliKeyboard, RestoreWithoutTheFactoryKeyTableSendsNoKeyTableUntilItCanBeRead) {
    const fs::path sample = SampleFile();
    const auto state = folder.State();
    // The information block is read at requests 1 (the macro area) and 2 (the active slot); the three
    // tries of the factory table's first piece follow.
    ToolResult r = Run({"restore", sample.string()}, {{"DEVBRIDGE_SIM_FAULTS", "fe:3@3"}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, Text("MAIN_DEFAULT_MATRIX_PROMPT") +
                         "\nquorvelctl: restore failed: the keyboard's factory key table could not be read (the "
                         "keyboard refused it, result -103); nothing was sent\n");
    // The fault ends after its three refusals, so further reports would have been answered. That
    // the list stops here shows that the tool gave up by itself, before any CMD_BEGIN.
    EXPECT_EQ(CommandsOf(folder.TraceWrites()),
              (std::vector<std::uint8_t>{CMD_READ_DEVICE_INFO, CMD_READ_DEVICE_INFO, CMD_READ_DEFAULT_KEYMAP,
                                         CMD_READ_DEFAULT_KEYMAP, CMD_READ_DEFAULT_KEYMAP}));
    EXPECT_EQ(folder.State(), state);

    folder.ClearTrace();
    // The same command without the fault reads the factory table and sends everything, so the
    // failed run left nothing behind that blocks a later one.
    r = Run({"restore", sample.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const auto written = CommandsOf(folder.TraceWrites());
    EXPECT_EQ(std::count(written.begin(), written.end(), CMD_WRITE_KEYMAP), 21);
    EXPECT_NE(folder.State(), state);
}

TEST_F(CliKeyboard, BridgeNamesTheLibraryAndABindingFailureIsExplained) {
    // Calls folder.Run directly, since the fixture's Run would add --simulate and choose the
    // library that way. The option stands before the command here and after it below, and both
    // orders must be understood.
    ToolResult r = folder.Run({"--bridge", DEVBRIDGE_SIM_PATH, "slot"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "0\n");

    r = folder.Run({"info", "--bridge", "/nonexistent/libNothing.so"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("/nonexistent/libNothing.so"), std::string::npos) << r.err;
}

TEST_F(CliKeyboard, InstalledLayoutFindsTheLibraryAndTheTexts) {
    // bin/quorvelctl, the library in the installed library folder, the texts in the data folder and
    // no skin: the program folder is then the executable's, which holds no language file.
    const fs::path bin = folder.File("prefix") / "bin";
    // lexically_normal folds the ".." out of the path by text alone, so prefix/bin/../lib becomes
    // prefix/lib. It needs no existing folders, and these are created only afterwards.
    const fs::path lib = (bin / QUORVEL_LIBDIR_FROM_BINDIR).lexically_normal();
    const fs::path data = (bin / QUORVEL_DATADIR_FROM_BINDIR).lexically_normal();
    for (const fs::path& dir : {bin, lib, data}) {
        fs::create_directories(dir);
    }
    fs::copy_file(QUORVELCTL_PATH, bin / "quorvelctl");
    fs::copy_file(DEVBRIDGE_SIM_PATH, lib / "libDevBridgeSim.so");
    fs::copy_file(QUORVEL_LANGUAGE_FILE, data / "Lang0409.ini");

    // The third argument runs the copy and not the built tool. The built one could find the
    // library and the texts in its own surroundings, and the layout would go untested.
    ToolResult r = folder.Run({"slot", "--simulate"}, {}, bin / "quorvelctl");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "0\n");
    // The successful run above prints only a number. This one needs a message from the language
    // file, and so shows that the texts in the data folder are found.
    r = folder.Run({"slot", "--simulate"}, {{"DEVBRIDGE_SIM_ATTACHED", "0"}}, bin / "quorvelctl");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, Text("MAIN_NO_DEVICE_PROMPT") + "\n");
}

} // namespace
} // namespace quorvel::test
