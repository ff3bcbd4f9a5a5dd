// quorvelctl on files and bad arguments: nothing of this reaches the keyboard.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "model/configuration_sets.h"
#include "profiles/profile_file.h"
#include "text/safe_format.h"
#include "tool_run.h"

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

class CliFiles : public ::testing::Test {
protected:
    void SetUp() override {
        sample = folder.File("sample.ktp");
        WorkingSet set = MakeSampleSet();
        ASSERT_TRUE(WriteProfileFile(sample, set));
    }

    /// Nothing was written to the keyboard: the trace holds no report of the program.
    void ExpectKeyboardUntouched() const {
        EXPECT_TRUE(folder.TraceWrites().empty());
        EXPECT_FALSE(fs::exists(folder.StateFile()));
    }

    ToolFolder folder;
    fs::path sample;
};

struct Damage {
    const char* name;
    void (*apply)(std::vector<std::uint8_t>&);
};

void PrintTo(const Damage& d, std::ostream* out) {
    *out << d.name;
}

class CliCheck : public CliFiles, public ::testing::WithParamInterface<Damage> {};

TEST_F(CliFiles, CheckPassesAValidFileSilently) {
    const ToolResult r = folder.Run({"check", sample.string(), "--simulate"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    ExpectKeyboardUntouched();
}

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

INSTANTIATE_TEST_SUITE_P(Profile, CliCheck,
                         ::testing::Values(Damage{"FlagTwo", [](auto& b) { b[30] = 2; }},
                                           Damage{"HeaderByteWithoutChecksum", [](auto& b) { b[4] = 4; }},
                                           Damage{"RecordCount2047",
                                                  [](auto& b) {
                                                      b[12] = 0xFF;
                                                      b[13] = 0x07;
                                                      b[31] = static_cast<std::uint8_t>(b[31] - 1);
                                                  }},
                                           Damage{"CutShort", [](auto& b) { b.resize(b.size() - 1); }},
                                           Damage{"TooShortForAHeader", [](auto& b) { b.resize(100); }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliFiles, DumpJsonListsAssignedRecordsMacrosAndTexts) {
    const ToolResult r = folder.Run({"dump", "--json", sample.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json dump = nlohmann::json::parse(r.out);

    const nlohmann::json& header = dump.at("header");
    EXPECT_EQ(header.at("magic"), 0x4446);
    EXPECT_EQ(header.at("formatVersion"), 3);
    EXPECT_EQ(header.at("recordCount"), 2048);
    EXPECT_EQ(header.at("macroCount"), 3);
    EXPECT_EQ(header.at("totalSize"), fs::file_size(sample));

    const nlohmann::json& slots = dump.at("slots");
    ASSERT_EQ(slots.size(), 3u);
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
    EXPECT_EQ(record(0, 0x1E),
              (nlohmann::json{{"index", 0x1E}, {"kind", "key"}, {"code", 0x30}, {"param", 0}, {"key", "A"}}));
    EXPECT_EQ(record(0, 0x10).at("kind"), "macro");
    EXPECT_EQ(record(0, 0x10).at("param"), 3);
    EXPECT_EQ(record(0, 0x11).at("kind"), "stopMacro");
    EXPECT_EQ(record(0, 0x15).at("kind"), "program");
    EXPECT_EQ(record(0, 0x15).at("text"), "/usr/bin/gimp");
    EXPECT_EQ(record(0, 0x16).at("text"), "Grüße, é世");
    EXPECT_FALSE(record(0, 0x1E).contains("text")) << "only kinds 3 and 6 carry a text";
    EXPECT_EQ(record(1, 256).at("key"), "G1");
    EXPECT_EQ(record(1, 256).at("bank"), "A");
    EXPECT_EQ(record(2, 267).at("key"), "G3");
    EXPECT_EQ(record(2, 267).at("bank"), "B");
    EXPECT_EQ(record(2, 267).at("kind"), "function");

    const nlohmann::json& macros = dump.at("macros");
    ASSERT_EQ(macros.size(), 3u);
    EXPECT_EQ(macros[0].at("id"), 1);
    EXPECT_EQ(macros[0].at("name"), "first");
    EXPECT_EQ(macros[0].at("cycles"), 1);
    ASSERT_EQ(macros[0].at("events").size(), 5u);
    EXPECT_EQ(macros[0].at("events")[0],
              (nlohmann::json{{"key", "A"}, {"code", 0x1E}, {"direction", "down"}, {"delayMs", 0}}));
    EXPECT_EQ(macros[0].at("events")[1].at("direction"), "up");
    EXPECT_EQ(macros[0].at("events")[1].at("delayMs"), 370);
    EXPECT_EQ(macros[1].at("name"), "");
    EXPECT_EQ(macros[2].at("cycles"), 255);
    ExpectKeyboardUntouched();
}

TEST_F(CliFiles, DumpTextNamesKeysInTheLanguage) {
    const ToolResult r = folder.Run({"dump", sample.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* expected : {"Slot 0:", "A [30]: key B (0x030)", "G1 (bank A) [256]: macro 1, played 1 times",
                                 "program \"/usr/bin/gimp\"", "Macros: 3", "1 \"first\", played 1 times, 5 events"}) {
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
    }
}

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
    EXPECT_EQ(r.err.find("#Error"), std::string::npos);
    EXPECT_EQ(r.out, "");
    ExpectKeyboardUntouched();
}

INSTANTIATE_TEST_SUITE_P(
    Tool, CliBadArguments,
    ::testing::Values(BadArguments{"SlotSeven", {"slot", "7", "--simulate"}},
                      BadArguments{"SlotNotANumber", {"slot", "one", "--simulate"}},
                      BadArguments{"BrightnessNine", {"lighting", "--brightness", "9", "--simulate"}},
                      BadArguments{"SpeedFive", {"--simulate", "lighting", "--speed", "5"}},
                      BadArguments{"ColourZZZ", {"lighting", "--colour", "ZZZ", "--simulate"}},
                      BadArguments{"ColourTooLong", {"lighting", "--colour", "1234567", "--simulate"}},
                      BadArguments{"DirectionUp", {"lighting", "--direction", "up", "--simulate"}},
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

TEST_F(CliFiles, HelpAndVersionEndWell) {
    ToolResult r = folder.Run({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* command : {"info", "slot", "export", "restore", "check", "dump", "lighting"}) {
        EXPECT_NE(r.out.find(command), std::string::npos) << command;
    }
    r = folder.Run({"lighting", "--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("--report-rate"), std::string::npos);
    r = folder.Run({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.out.empty());
}

} // namespace
} // namespace quorvel::test
