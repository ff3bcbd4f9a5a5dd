// quorvelctl on files and bad arguments: nothing of this reaches the keyboard.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "model/configuration_sets.h"
#include "model/profile_image.h"
#include "profiles/profile_file.h"
#include "text/safe_format.h"
#include "tool_run.h"

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// Fixture for the tests here: before a test body runs, SetUp writes a valid profile to sample.ktp,
// and the body then runs the tool through folder and inspects exit status, stdout and stderr.
// GoogleTest builds a new fixture object per test, so a body may overwrite the sample.
class CliFiles : public ::testing::Test {
protected:
    void SetUp() override {
        sample = folder.File("sample.ktp");
        WorkingSet set = MakeSampleSet();
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test goes on
        // with a sample that was not written.
        ASSERT_TRUE(WriteProfileFile(sample, set));
    }

    /// Nothing was written to the keyboard: the trace holds no report of the program.
    void ExpectKeyboardUntouched() const {
        // Two separate traces are checked: writes recorded in the trace, and the state file, which
        // must not even exist after the run.
        EXPECT_TRUE(folder.TraceWrites().empty());
        EXPECT_FALSE(fs::exists(folder.StateFile()));
    }

    ToolFolder folder;
    fs::path sample;
};

// One way to spoil a valid file. The name becomes both the test suffix and the file name, so it
// must be unique and use only letters, digits and underscores. The plain function pointer means
// that the lambda given for it cannot capture anything.
struct Damage {
    const char* name;
    void (*apply)(std::vector<std::uint8_t>&);
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Damage.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const Damage& d, std::ostream* out) {
    *out << d.name;
}

// WithParamInterface is mixed in instead of TestWithParam because CliFiles already derives from
// ::testing::Test, and a second Test base would be ambiguous.
class CliCheck : public CliFiles, public ::testing::WithParamInterface<Damage> {};

TEST_F(CliFiles, CheckPassesAValidFileSilently) {
    const ToolResult r = folder.Run({"check", sample.string(), "--simulate"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    ExpectKeyboardUntouched();
}

// The damage is applied to a copy under a new name, so the path in the expected message is that of
// the damaged file and not of the sample. check and dump must fail alike, with the message and its
// newline as the whole of stderr.
TEST_P(CliCheck, DamagedFileFailsWithTheFormatMessageNamingItsPath) {
    auto bytes = ReadBytes(sample);
    GetParam().apply(bytes);
    const fs::path damaged = folder.File(std::string(GetParam().name) + ".ktp");
    WriteBytes(damaged, bytes);

    const std::string message = FillString(Text("PROFILE_FORMAT_ERROR"), damaged.string()) + "\n";
    for (const char* command : {"check", "dump"}) {
        const ToolResult r = folder.Run({command, damaged.string(), "--simulate"});
        EXPECT_EQ(r.status, 2) << command;
        EXPECT_EQ(r.err, message) << command;
        EXPECT_EQ(r.out, "") << command;
    }
    ExpectKeyboardUntouched();
}

// The cases change bytes at fixed offsets or shorten the file. They rely on the sample being
// longer than 100 bytes, since resize(100) would otherwise lengthen it with zeros. CutShort drops
// just the last byte, so a reader has to notice even a one-byte shortfall.
INSTANTIATE_TEST_SUITE_P(Profile, CliCheck,
                         ::testing::Values(Damage{"FlagTwo", [](auto& b) { b[30] = 2; }},
                                           Damage{"HeaderByteWithoutChecksum", [](auto& b) { b[4] = 4; }},
                                           Damage{"RecordCount2047",
                                                  [](auto& b) {
                                                      // The count is stored low byte first: 0xFF and 0x07
                                                      // make 0x07FF = 2047, one below the 2048 that the
                                                      // dump of the valid sample reports.
                                                      b[12] = 0xFF;
                                                      b[13] = 0x07;
                                                      // This byte goes down by one along with the count.
                                                      // The cast wraps, so a 0 would become 255.
                                                      b[31] = static_cast<std::uint8_t>(b[31] - 1);
                                                  }},
                                           Damage{"CutShort", [](auto& b) { b.resize(b.size() - 1); }},
                                           Damage{"TooShortForAHeader", [](auto& b) { b.resize(100); }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliFiles, DumpJsonListsAssignedRecordsMacrosAndTexts) {
    const ToolResult r = folder.Run({"dump", "--json", sample.string()});
    // Fatal, because the output of a failed run is no JSON and parse would throw, hiding the
    // tool's own message.
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json dump = nlohmann::json::parse(r.out);

    const nlohmann::json& header = dump.at("header");
    EXPECT_EQ(header.at("magic"), 0x4446);
    EXPECT_EQ(header.at("formatVersion"), 3);
    EXPECT_EQ(header.at("recordCount"), 2048);
    EXPECT_EQ(header.at("macroCount"), 3);
    // Ties the size reported in the header to the real length of the file on disk, so the sample
    // can grow without a number to update here.
    EXPECT_EQ(header.at("totalSize"), fs::file_size(sample));

    const nlohmann::json& slots = dump.at("slots");
    // Fatal, because operator[] on a const JSON array does not check its index, and the slots are
    // indexed below.
    ASSERT_EQ(slots.size(), 3u);
    // Finds a record by its index member, since unassigned records are left out and the position
    // in the array says nothing about the key. A missing record gives a null value: at() on it
    // throws and fails the test, but contains() merely returns false. The checks for an absent
    // member therefore mean something only beside a check that the record is there.
    auto record = [&](int slot, unsigned index) {
        for (const nlohmann::json& r : slots[static_cast<std::size_t>(slot)].at("records")) {
            if (r.at("index") == index) {
                return r;
            }
        }
        return nlohmann::json();
    };
    for (const nlohmann::json& s : slots) {
        for (const nlohmann::json& r : s.at("records")) {
            EXPECT_NE(r.at("kind"), "default") << "only assigned records are listed";
        }
    }
    EXPECT_EQ(slots[0].at("records").size(), 9u);
    // Compares the whole object, so an additional member fails as surely as a missing one, while
    // the order of members does not matter. 0x1E is 30, the number that the text dump shows as "A
    // [30]".
    EXPECT_EQ(record(0, 0x1E), (nlohmann::json{{"index", 0x1E},
                                               {"kind", "key"},
                                               {"code", 0x30},
                                               {"param", 0},
                                               {"key", "A"},
                                               {"target", "B"},
                                               {"colourMark", 1}}));
    EXPECT_EQ(record(0, 0x10).at("kind"), "macro");
    EXPECT_EQ(record(0, 0x10).at("param"), 3);
    EXPECT_EQ(record(0, 0x10).at("playCount"), 3);
    EXPECT_EQ(record(0, 0x12).at("kind"), "media");
    EXPECT_EQ(record(0, 0x12).at("target"), "V+");
    // The expected name comes from the text table, not from a literal, so it follows the language
    // in use.
    EXPECT_EQ(record(0, 0x13).at("target"), Text("FUNC_KEY_DESC5"));
    EXPECT_EQ(record(0, 0x11).at("kind"), "stopMacro");
    EXPECT_EQ(record(0, 0x15).at("kind"), "program");
    EXPECT_EQ(record(0, 0x15).at("text"), "/usr/bin/gimp");
    // Covers characters of different lengths in UTF-8: ü takes two bytes and 世 takes three. This
    // source file must itself stay in UTF-8.
    EXPECT_EQ(record(0, 0x16).at("text"), "Grüße, é世");
    EXPECT_FALSE(record(0, 0x1E).contains("text")) << "only kinds 3 and 6 carry a text";
    EXPECT_EQ(record(1, 256).at("key"), "G1");
    EXPECT_EQ(record(1, 256).at("bank"), "A");
    EXPECT_EQ(record(2, 267).at("key"), "G3");
    EXPECT_EQ(record(2, 267).at("bank"), "B");
    EXPECT_EQ(record(2, 267).at("kind"), "function");
    // The G code is a string in hexadecimal, whereas code and param are plain numbers.
    EXPECT_EQ(record(2, 267).at("gCode"), "0x1303");
    EXPECT_FALSE(record(2, 267).contains("playCount"));

    const nlohmann::json& macros = dump.at("macros");
    ASSERT_EQ(macros.size(), 3u);
    EXPECT_EQ(macros[0].at("id"), 1);
    EXPECT_EQ(macros[0].at("name"), "first");
    EXPECT_EQ(macros[0].at("cycles"), 1);
    // Guards the unchecked indexing of the events below.
    ASSERT_EQ(macros[0].at("events").size(), 5u);
    EXPECT_EQ(macros[0].at("events")[0],
              (nlohmann::json{{"key", "A"}, {"code", 0x1E}, {"direction", "down"}, {"delayMs", 0}}));
    EXPECT_EQ(macros[0].at("events")[1].at("direction"), "up");
    EXPECT_EQ(macros[0].at("events")[1].at("delayMs"), 370);
    // An unnamed macro still has a name member, holding the empty string.
    EXPECT_EQ(macros[1].at("name"), "");
    EXPECT_EQ(macros[2].at("cycles"), 255);
    ExpectKeyboardUntouched();
}

TEST_F(CliFiles, DumpTextNamesKeysInTheLanguageAndCountsInWords) {
    WorkingSet set = MakeSampleSet();
    // The sample has three macros. This one supplies the line with "played 0 times" and "1 event",
    // so that singular and plural are tested for both words: only 1 takes the singular, and 0 is
    // written like 2.
    set.macros.push_back(MakeMacro(4, u"fourth", 1, 0));
    ASSERT_TRUE(WriteProfileFile(sample, set));
    const ToolResult r = folder.Run({"dump", sample.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // The literals are wrapped in std::string because a braced list in a range-for needs one
    // element type, and some entries are already strings built with Text.
    for (const std::string& expected :
         {std::string("Slot 0:\n"), std::string("A [30]: key B (0x030)\n"),
          std::string("G1 (bank A) [256]: macro 1, played 1 time\n"), std::string("Q [16]: macro 2, played 3 times\n"),
          std::string("program \"/usr/bin/gimp\""), "E [18]: multimedia " + Text("MEDIA_V_ADD_7") + "\n",
          "R [19]: function " + Text("FUNC_KEY_DESC5") + "\n", std::string("Macros: 4\n"),
          std::string("1 \"first\", played 1 time, 5 events\n"), std::string("2 \"\", played 2 times, 0 events\n"),
          std::string("4 \"fourth\", played 0 times, 1 event\n")}) {
        // Searches for fragments instead of comparing the whole output, so other lines may change
        // freely. A failure prints the fragment and the complete dump.
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
    }
}

TEST_F(CliFiles, DumpShowsEachParameterForWhatItIs) {
    // A G key playing a macro whose parameter is still the key's G code (as read from a keyboard),
    // and keys whose parameter is nothing they use.
    WorkingSet set = MakeSampleSet();
    // The second value is the parameter and the third the code, here macro 1. The parameter 0x0302
    // equals the G code of this key, so the dump must give no play count, unlike "G1 (bank A)
    // [256]: macro 1, played 1 time" in the plain sample.
    set.image->SetRecord(RecordAddress(1, GKeyRecordIndex(1, 0)), {KIND_MACRO, 0x0302, 1, 0, 0});
    // On an ordinary key a parameter of 0 is shown as such, with a remark that it is no play
    // count, and not as "played 0 times".
    set.image->SetRecord(RecordAddress(1, 0x1E), {KIND_MACRO, 0, 3, 0, 0});
    // Position 40 here and function number 11 below have no name to show. The text dump falls back
    // to the bare number, and the JSON dump gives a null target.
    set.image->SetRecord(RecordAddress(1, 0x12), {KIND_MEDIA, 0, 40, 0, 0});
    set.image->SetRecord(RecordAddress(1, 0x13), {KIND_FUNCTION, 0, 11, 0, 0});
    const fs::path file = folder.File("parameters.ktp");
    ASSERT_TRUE(WriteProfileFile(file, set));

    const ToolResult text = folder.Run({"dump", file.string()});
    ASSERT_EQ(text.status, 0) << text.err;
    for (const char* expected : {"G2 (bank A) [257]: macro 1\n", "A [30]: macro 3, parameter 0 (no play count)\n",
                                 "E [18]: multimedia (position 40)\n", "R [19]: function (number 11)\n"}) {
        EXPECT_NE(text.out.find(expected), std::string::npos) << expected << "\n" << text.out;
    }
    // 770 is 0x0302 in decimal (3 * 256 + 2), so finding it would mean that the G code had been
    // printed as a count or parameter.
    EXPECT_EQ(text.out.find("770"), std::string::npos) << text.out;

    const ToolResult json = folder.Run({"dump", "--json", file.string()});
    ASSERT_EQ(json.status, 0) << json.err;
    const nlohmann::json dump = nlohmann::json::parse(json.out);
    // Counts the records that were examined. Without it the loop would pass when the records are
    // missing; indexes 257, 0x12 and 0x13 must bring it to 3.
    int seen = 0;
    for (const nlohmann::json& r : dump.at("slots").at(1).at("records")) {
        if (r.at("index") == 257) {
            ++seen;
            EXPECT_EQ(r.at("gCode"), "0x0302");
            EXPECT_FALSE(r.contains("playCount"));
        }
        if (r.at("index") == 0x12 || r.at("index") == 0x13) {
            ++seen;
            EXPECT_TRUE(r.at("target").is_null()) << r.dump();
        }
    }
    EXPECT_EQ(seen, 3) << dump.dump();
}

// The commands get relative paths in three spellings, yet the message must hold the same full path
// for all of them, with "./" and "sub/.." resolved.
TEST_F(CliFiles, MessagesAboutAFileNameItsFullPath) {
    auto bytes = ReadBytes(sample);
    bytes[30] = 2;
    WriteBytes(folder.File("damaged.ktp"), bytes);
    const std::string full = folder.File("damaged.ktp").string();
    for (const Args& command : {Args{"check", "damaged.ktp"}, Args{"dump", "./damaged.ktp"},
                                Args{"restore", "sub/../damaged.ktp", "--simulate"}}) {
        // The folder has to exist for "sub/.." to lead anywhere on a POSIX file system. Repeating
        // the call in later rounds does nothing.
        fs::create_directories(folder.File("sub"));
        const ToolResult r = folder.Run(command);
        EXPECT_EQ(r.status, 2) << command[0];
        EXPECT_NE(r.err.find(FillString(Text("PROFILE_FORMAT_ERROR"), full)), std::string::npos)
            << command[0] << ": " << r.err;
    }
    const ToolResult r = folder.Run({"export", "missing/out.ktp", "--simulate"});
    EXPECT_EQ(r.status, 2);
    // The text sought is the path of the absent folder. It is also the beginning of the full path
    // of out.ktp, so a message naming either one passes.
    EXPECT_NE(r.err.find(folder.File("missing").string()), std::string::npos) << r.err;
    ExpectKeyboardUntouched();
}

TEST_F(CliFiles, AnUnknownCommandIsNamed) {
    // An option stands before the command on purpose: --json must not swallow the next word as its
    // value, and the unknown word must still be recognised as the command.
    ToolResult r = folder.Run({"--json", "frobnicate", "--simulate"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("unknown command \"frobnicate\""), std::string::npos) << r.err;
    for (const char* command : {"info", "slot", "export", "restore", "check", "dump", "lighting"}) {
        EXPECT_NE(r.err.find(command), std::string::npos) << command << ": " << r.err;
    }
    // With nothing but an option there is no word to name, so a different message is expected.
    r = folder.Run({"--simulate"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("no command given"), std::string::npos) << r.err;
}

// A command line that must be refused. The name serves as the test suffix, under the same limits
// on characters and uniqueness as in Damage.
struct BadArguments {
    const char* name;
    Args arguments;
};

void PrintTo(const BadArguments& c, std::ostream* out) {
    *out << c.name;
}

class CliBadArguments : public CliFiles, public ::testing::WithParamInterface<BadArguments> {};

TEST_P(CliBadArguments, ClearMessageExitTwoAndNothingSent) {
    const ToolResult r = folder.Run(GetParam().arguments);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err, "");
    // A message that is merely not empty could still contain "#Error", so that text is ruled out
    // separately.
    EXPECT_EQ(r.err.find("#Error"), std::string::npos);
    EXPECT_EQ(r.out, "");
    ExpectKeyboardUntouched();
}

// Besides values out of range, the cases insist that a number is plain decimal from its first to
// its last character. A lenient parser such as std::stoi would read "0x1" as 0 and " 1" or "+1" as
// 1, and so accept them as slots. Others test combinations, such as a direction with a mode that
// does not take it, or --simulate together with --bridge. A new case should contain a single
// mistake, because the test does not look at which one was reported.
INSTANTIATE_TEST_SUITE_P(
    Tool, CliBadArguments,
    ::testing::Values(BadArguments{"SlotSeven", {"slot", "7", "--simulate"}},
                      BadArguments{"SlotNotANumber", {"slot", "one", "--simulate"}},
                      BadArguments{"BrightnessNine", {"lighting", "--brightness", "9", "--simulate"}},
                      BadArguments{"SpeedFive", {"--simulate", "lighting", "--speed", "5"}},
                      BadArguments{"ColourZZZ", {"lighting", "--colour", "ZZZ", "--simulate"}},
                      BadArguments{"ColourTooLong", {"lighting", "--colour", "1234567", "--simulate"}},
                      BadArguments{"DirectionNorth", {"lighting", "--direction", "north", "--simulate"}},
                      BadArguments{"DirectionForAModeWithoutOne",
                                   {"lighting", "--mode", "5", "--direction", "left", "--simulate"}},
                      BadArguments{"LeftInMode12", {"lighting", "--mode", "12", "--direction", "left", "--simulate"}},
                      BadArguments{"SlotInHex", {"slot", "0x1", "--simulate"}},
                      BadArguments{"SlotWithABlank", {"slot", " 1", "--simulate"}},
                      BadArguments{"SlotWithASign", {"slot", "+1", "--simulate"}},
                      BadArguments{"LightingSlotWithABlank", {"lighting", "--slot", " 1", "--simulate"}},
                      BadArguments{"ModeWithABlank", {"lighting", "--mode", " 5", "--simulate"}},
                      BadArguments{"BrightnessInHex", {"lighting", "--brightness", "0x2", "--simulate"}},
                      BadArguments{"SpeedNegative", {"lighting", "--speed", "-1", "--simulate"}},
                      BadArguments{"ChoiceColourPurple", {"lighting", "--choice-colour", "purple", "--simulate"}},
                      BadArguments{"ChoiceColourNumber", {"lighting", "--choice-colour", "2", "--simulate"}},
                      BadArguments{"ModeNineteen", {"lighting", "--mode", "19", "--simulate"}},
                      BadArguments{"MulticolourTwo", {"lighting", "--multicolour", "2", "--simulate"}},
                      BadArguments{"ReportRateFour", {"lighting", "--report-rate", "4", "--simulate"}},
                      BadArguments{"LightingSlotThree", {"lighting", "--slot", "3", "--simulate"}},
                      BadArguments{"RestoreMissingFile", {"restore", "missing.ktp", "--simulate"}},
                      BadArguments{"CheckMissingFile", {"check", "missing.ktp"}},
                      BadArguments{"DumpMissingFile", {"dump", "missing.ktp"}},
                      BadArguments{"ExportIntoMissingFolder", {"export", "no/such/folder/out.ktp", "--simulate"}},
                      BadArguments{"ExportWithoutFile", {"export", "--simulate"}},
                      BadArguments{"NoCommand", {"--simulate"}},
                      BadArguments{"UnknownCommand", {"frobnicate", "--simulate"}},
                      BadArguments{"UnknownOption", {"info", "--simulate", "--colour-depth", "8"}},
                      BadArguments{"SimulateAndBridge", {"info", "--simulate", "--bridge", "x.so"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Help that was asked for is a success: it goes to stdout with status 0, while the command list
// after an unknown command goes to stderr with status 2.
TEST_F(CliFiles, HelpAndVersionEndWell) {
    ToolResult r = folder.Run({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* command : {"info", "slot", "export", "restore", "check", "dump", "lighting"}) {
        EXPECT_NE(r.out.find(command), std::string::npos) << command;
    }
    // After a command, --help must describe the options of that command, and the command must not
    // be carried out or fail.
    r = folder.Run({"lighting", "--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("--report-rate"), std::string::npos);
    r = folder.Run({"--version"});
    EXPECT_EQ(r.status, 0);
    // Only the presence of some output is checked, so a new version number needs no change here.
    EXPECT_FALSE(r.out.empty());
}

} // namespace
} // namespace quorvel::test
