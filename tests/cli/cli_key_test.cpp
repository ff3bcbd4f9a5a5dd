// quorvelctl key against the simulated keyboard: showing a slot's assignments and assigning keys by
// name in one transfer, what lands in the keyboard's memory and in the per-user cache, refusals that
// send nothing, and the read-back of what was written.

#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "device/device_report.h"
#include "model/configuration_sets.h"
#include "model/keycodes.h"
#include "model/profile_image.h"
#include "profiles/profile_file.h"
#include "tool_run.h"

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

class CliKey : public ::testing::Test {
protected:
    void SetUp() override {
        // The keyboard holds the sample configuration and a macro named Build; no cache yet.
        WorkingSet sample = MakeSampleSet();
        sample.macros.push_back(MakeMacro(4, u"Build", 6, 2));
        ASSERT_TRUE(WriteProfileFile(folder.File("sample.ktp"), sample));
        const ToolResult r = Run({"restore", folder.File("sample.ktp").string()});
        ASSERT_EQ(r.status, 0) << r.err;
        folder.ClearTrace();
    }

    ToolResult Run(Args arguments, const std::vector<std::pair<std::string, std::string>>& extra = {}) const {
        arguments.push_back("--simulate");
        return folder.Run(arguments, extra);
    }

    fs::path Cache() const { return folder.UserFolder() / "$Profile0"; }

    /// The keyboard's configuration, exported to a file and read.
    WorkingSet Keyboard() const {
        const fs::path file = folder.File("keyboard.ktp");
        EXPECT_EQ(Run({"export", file.string()}).status, 0);
        WorkingSet set;
        EXPECT_EQ(ReadProfileFile(file, set), 1);
        return set;
    }

    /// How many of the reports written since the trace was cleared carry `command`.
    std::size_t Sent(std::uint8_t command) const {
        const auto written = CommandsOf(folder.TraceWrites());
        return static_cast<std::size_t>(std::count(written.begin(), written.end(), command));
    }

    ToolFolder folder;
};

struct Expected {
    unsigned index; // the record of the key in a slot's block
    std::uint16_t kind;
    std::uint32_t code;
};

TEST_F(CliKey, EveryFormOfAssignmentLandsInTheKeyboardAndTheCacheInOneTransfer) {
    const ToolResult r = Run({"key", "--slot", "1", "capslock=LeftCtrl", "G3=macro:Build", "F12=media:VolumeUp",
                              "Menu=none", "F5=function:next profile", "F6=stopMacro", "F7=WheelDown", "F1=default"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Sent(CMD_BEGIN), 1u);
    EXPECT_EQ(Sent(CMD_END), 1u);
    for (const auto& report : folder.TraceWrites()) {
        if (report[REPORT_COMMAND_OFFSET] == CMD_WRITE_KEYMAP) {
            EXPECT_TRUE(AddressOf(report) >= 378 && AddressOf(report) < 2 * 378) << "only slot 1's table is sent";
        }
    }

    const Expected expected[] = {
        {0x3A, KIND_KEY, 0x01D},  {GKeyRecordIndex(2, 0), KIND_MACRO, 4},
        {0x58, KIND_MEDIA, 6},    {RowOfCode(0x15D), KIND_DISABLED, 0},
        {0x3F, KIND_FUNCTION, 7}, {0x40, KIND_STOP_MACRO, 0},
        {0x41, KIND_KEY, 0x162},  {0x3B, KIND_DEFAULT, 0},
        {0x3C, KIND_KEY, 0x162},  {GKeyRecordIndex(0, 0), KIND_MACRO, 1},
    };
    const WorkingSet keyboard = Keyboard();
    WorkingSet cached;
    ASSERT_EQ(ReadProfileFile(Cache(), cached), 1) << "the keyboard's configuration became the cache";
    for (const Expected& e : expected) {
        for (const WorkingSet* set : {&keyboard, static_cast<const WorkingSet*>(&cached)}) {
            const KeyAction record = set->image->Record(RecordAddress(1, e.index));
            EXPECT_EQ(record.kind, e.kind) << "record " << e.index << (set == &keyboard ? " keyboard" : " cache");
            EXPECT_EQ(record.code, e.code) << "record " << e.index << (set == &keyboard ? " keyboard" : " cache");
        }
    }
    EXPECT_EQ(cached.image->Record(RecordAddress(1, GKeyRecordIndex(2, 0))).param, 2) << "Build plays twice";
    EXPECT_EQ(keyboard.image->Record(RecordAddress(0, 0x1E)).code, 0x030u) << "slot 0 is left alone";

    // Bank B's G keys, and a second run that starts from the cache.
    ASSERT_EQ(Run({"key", "--slot", "1", "--bank", "b", "G3=LeftButton"}).status, 0);
    const WorkingSet again = Keyboard();
    EXPECT_EQ(again.image->Record(RecordAddress(1, GKeyRecordIndex(2, 1))).code, 0x171u);
    EXPECT_EQ(again.image->Record(RecordAddress(1, GKeyRecordIndex(2, 0))).kind, KIND_MACRO);
    EXPECT_EQ(again.image->Record(RecordAddress(1, 0x3A)).code, 0x01Du);
}

// key starts from the keyboard, not from a cache made before another program changed the keyboard, and
// sends only what it changes: a change made meanwhile from another computer stays.
TEST_F(CliKey, AChangeMadeElsewhereSinceTheCacheWasWrittenIsKept) {
    ASSERT_EQ(Run({"key", "--slot", "0", "CapsLock=LeftCtrl"}).status, 0);
    ASSERT_TRUE(fs::exists(Cache()));
    // Another computer: a per-user folder of its own.
    const ToolResult elsewhere =
        Run({"key", "--slot", "0", "F12=media:VolumeUp"}, {{"XDG_DATA_HOME", folder.File("other").string()}});
    ASSERT_EQ(elsewhere.status, 0) << elsewhere.err;
    folder.ClearTrace();
    const ToolResult r = Run({"key", "--slot", "0", "F7=WheelDown"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Sent(CMD_WRITE_KEYMAP), 1u) << "one piece of the key table";
    EXPECT_EQ(Sent(CMD_WRITE_MACROS), 0u) << "the macros are as the keyboard holds them";

    const WorkingSet keyboard = Keyboard();
    EXPECT_EQ(keyboard.image->Record(RecordAddress(0, 0x3A)).kind, KIND_KEY) << "CapsLock";
    EXPECT_EQ(keyboard.image->Record(RecordAddress(0, 0x58)).kind, KIND_MEDIA) << "F12, set elsewhere";
    EXPECT_EQ(keyboard.image->Record(RecordAddress(0, 0x41)).code, 0x162u) << "F7";
    WorkingSet cached;
    ASSERT_EQ(ReadProfileFile(Cache(), cached), 1);
    EXPECT_EQ(cached.image->Record(RecordAddress(0, 0x58)).kind, KIND_MEDIA) << "the cache follows the keyboard";
}

TEST_F(CliKey, ShowsASlotsAssignmentsAsTheyAreTyped) {
    ToolResult r = Run({"key", "--slot", "0"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Read from the keyboard, which keeps no program and names an unnamed macro by its place.
    for (const char* line :
         {"A=B\n", "Esc=LeftShift\n", "Q=macro:Macro 2\n", "W=stopMacro\n", "E=media:VolumeUp\n", "T=none\n"}) {
        EXPECT_NE(r.out.find(line), std::string::npos) << line << " in\n" << r.out;
    }
    EXPECT_EQ(r.out.find("Y="), std::string::npos) << r.out;
    EXPECT_EQ(Sent(CMD_BEGIN), 0u) << "showing sends nothing";

    r = Run({"key", "--slot", "1", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json shown = nlohmann::json::parse(r.out);
    EXPECT_EQ(shown.at("slot"), 1);
    const nlohmann::json expected = {
        {{"key", "F1"}, {"value", "LeftButton"}},
        {{"key", "F2"}, {"value", "WheelDown"}},
        {{"key", "G1"}, {"value", "macro:first"}, {"bank", "A"}},
    };
    EXPECT_EQ(shown.at("assignments"), expected);
}

// Showing reads the keyboard and writes nothing: no per-user folder, no cache. Asked to read again,
// it reads into the cache as the window does at an arrival.
TEST_F(CliKey, ShowingWritesNothingUnlessAskedToReadIntoTheCache) {
    fs::remove_all(folder.UserFolder());
    const auto state = folder.State();
    ToolResult r = Run({"key", "--slot", "0"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("A=B\n"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(folder.UserFolder()));
    EXPECT_EQ(folder.State(), state);

    r = Run({"key", "--slot", "0", "--reread"});
    ASSERT_EQ(r.status, 0) << r.err;
    WorkingSet cached;
    ASSERT_EQ(ReadProfileFile(Cache(), cached), 1);
    EXPECT_EQ(cached.image->Record(RecordAddress(0, 0x1E)).code, 0x030u) << "A sends B";
}

struct Refusal {
    const char* name;
    Args assignments;
    const char* message;
};

void PrintTo(const Refusal& c, std::ostream* out) {
    *out << c.name;
}

class CliKeyRefusal : public CliKey, public ::testing::WithParamInterface<Refusal> {};

TEST_P(CliKeyRefusal, ExitsWithTwoAndSendsNothing) {
    const Refusal& c = GetParam();
    Args arguments = {"key", "--slot", "0"};
    arguments.insert(arguments.end(), c.assignments.begin(), c.assignments.end());
    const auto state = folder.State();
    const ToolResult r = Run(arguments);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing was sent"), std::string::npos) << r.err;
    EXPECT_EQ(Sent(CMD_BEGIN), 0u);
    EXPECT_EQ(folder.State(), state);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, CliKeyRefusal,
    ::testing::Values(Refusal{"KeyNearMiss", {"CapsLok=LeftCtrl"}, "unknown key \"CapsLok\"; did you mean CapsLock?"},
                      Refusal{"TargetNearMiss",
                              {"CapsLock=LeftCtrll"},
                              "CapsLock: unknown key \"LeftCtrll\"; did you mean LeftCtrl?"},
                      Refusal{"MediaNearMiss", {"F12=media:VolumUp"}, "did you mean VolumeUp?"},
                      Refusal{"FunctionUnknown", {"F12=function:Sleep"}, "F12: unknown keyboard function \"Sleep\""},
                      Refusal{"MacroNearMiss", {"G3=macro:Biuld"}, "G3: unknown macro \"Biuld\"; did you mean Build?"},
                      Refusal{"MediaAsKey", {"F12=VolumeUp"}, "for the multimedia function write media:VolumeUp"},
                      Refusal{"NoEquals", {"CapsLock"}, "\"CapsLock\" is no assignment (KEY=VALUE)"},
                      Refusal{"Twice", {"A=B", "a=C"}, "A is assigned twice"},
                      Refusal{"OneBadOfTwo", {"A=B", "B=Nothing"}, "B: unknown key \"Nothing\""},
                      // A long name is shown cut, between two characters: "é" spans the cutting point.
                      Refusal{"LongNameCutBetweenCharacters",
                              {"G3=macro:abcdefghijklmnopqrstuvwxyzabcdefghijkl\u00e9mnop"},
                              "G3: unknown macro \"abcdefghijklmnopqrstuvwxyzabcdefghijkl..."}),
    [](const auto& info) { return std::string(info.param.name); });

// A keyboard whose macro block no longer fits the macro area it reports cannot be holding it: the
// assignment reads the keyboard first, fails naming the macros and sends nothing.
TEST_F(CliKey, AMacroBlockLargerThanItsAreaFailsTheReadAndNothingIsSent) {
    ASSERT_EQ(Run({"key", "--slot", "0", "--reread"}).status, 0); // the keyboard's configuration becomes the cache
    auto state = folder.State();
    state[STATE_INFO + 11] = 1; // a macro area of 128 bytes, smaller than the block it holds
    folder.SetState(state);
    const auto cache = ReadBytes(Cache());
    folder.ClearTrace();

    const ToolResult r = Run({"key", "--slot", "0", "G3=macro:Build"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the keyboard's configuration could not be read: the macros could not be read"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(Sent(CMD_BEGIN), 0u);
    EXPECT_EQ(folder.State(), state);
    EXPECT_EQ(ReadBytes(Cache()), cache);
}

// A keyboard that answers "done" to a write it does not keep: the read-back names the slot and the
// key, the cache keeps what the keyboard holds; without the read-back the loss passes unseen.
TEST_F(CliKey, AWriteTheKeyboardLosesFailsNamingTheKey) {
    const Args command = {"key", "--slot", "1", "CapsLock=LeftCtrl"};
    ASSERT_EQ(Run({"key", "--slot", "1", "--reread"}).status, 0);
    const auto state = folder.State();
    const auto cache = ReadBytes(Cache());
    // Where the piece of slot 1's table that holds CapsLock goes in a clean run.
    folder.ClearTrace();
    ASSERT_EQ(Run(command).status, 0);
    const auto clean = folder.TraceWrites();
    const WorkingSet assigned = Keyboard();
    ASSERT_EQ(assigned.image->Record(RecordAddress(1, 0x3A)).code, 0x01Du);
    std::size_t request = 0;
    const std::vector<std::uint8_t> before(state.begin() + STATE_KEYMAPS + 378, state.begin() + STATE_KEYMAPS + 756);
    const auto after = folder.State();
    const std::vector<std::uint8_t> written(after.begin() + STATE_KEYMAPS + 378, after.begin() + STATE_KEYMAPS + 756);
    const auto changed = std::mismatch(before.begin(), before.end(), written.begin()).first - before.begin();
    while (request < clean.size() && !(clean[request][REPORT_COMMAND_OFFSET] == CMD_WRITE_KEYMAP &&
                                       AddressOf(clean[request]) == 378 + changed / 56 * 56)) {
        ++request;
    }
    ASSERT_LT(request, clean.size());
    const std::string fault = "ignore:1@" + std::to_string(request + 1);

    for (const bool verify : {true, false}) {
        SCOPED_TRACE(verify ? "verified" : "unverified");
        folder.SetState(state);
        WriteBytes(Cache(), cache);
        Args arguments = command;
        if (!verify) {
            arguments.push_back("--no-verify");
        }
        const ToolResult r = Run(arguments, {{"DEVBRIDGE_SIM_FAULTS", fault}});
        const auto held = folder.State();
        EXPECT_TRUE(std::equal(before.begin(), before.end(), held.begin() + STATE_KEYMAPS + 378))
            << "the piece was lost";
        if (verify) {
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.err.find("the keys were not assigned: the keyboard does not hold the key table of slot 1 as "
                                 "it was written: the key CapsLock (position " +
                                 std::to_string(changed / 3) + ") differs"),
                      std::string::npos)
                << r.err;
            EXPECT_EQ(ReadBytes(Cache()), cache);
        } else {
            EXPECT_EQ(r.status, 0) << r.err;
        }
    }
}

} // namespace
} // namespace quorvel::test
