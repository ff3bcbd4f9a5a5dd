// Configurations as JSON and back: random configurations survive dump and import byte for byte,
// broken JSON is refused with the member's path or the text's line and column and nothing written,
// and the real tool takes the keyboard's configuration through dump --json and import unchanged.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include <nlohmann/json.hpp>

#include "json_document.h"
#include "model/key_names.h"
#include "model/profile_image.h"
#include "profile_dump.h"
#include "profile_import.h"
#include "profiles/profile_file.h"
#include "tool_run.h"

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

/// Characters of names and texts: ASCII, Latin, CJK and one outside the BMP (a surrogate pair).
constexpr std::u16string_view SAMPLE_CHARACTERS = u"aZ09 _-/\\\"\u00e9\u00df\u00fc\u4e16\u754c\u0416\U0001F600";

// Source of the random choices behind the generated configurations. The draws share one engine, so
// a seed stands for one fixed sequence. Adding, removing or reordering a draw changes what every
// later draw returns.
class Random {
public:
    // The seed alone decides the sequence, so the seed number in a failure message is enough to
    // build the same configuration again with the same standard library.
    explicit Random(unsigned seed)
        : engine(seed) {}
    // A number from 0 to bound - 1. The bound must be at least 1: with 0 the subtraction wraps to
    // the largest 64-bit value and the whole range is drawn. Bounds up to 2^32 survive the cast to
    // 32 bits.
    std::uint32_t Below(std::uint64_t bound) {
        return static_cast<std::uint32_t>(std::uniform_int_distribution<std::uint64_t>(0, bound - 1)(engine));
    }
    // Keeps the low 32 bits of a 64-bit draw, so every 32-bit value can come up.
    std::uint32_t Any32() { return static_cast<std::uint32_t>(engine()); }
    // True for the draws 0 to percent - 1: Chance(30) holds for 0 to 29 of the 100 values,
    // Chance(0) never and Chance(100) always.
    bool Chance(unsigned percent) { return Below(100) < percent; }

    /// A text of at most `units` UTF-16 units, never half a surrogate pair.
    std::u16string Text(std::size_t units) {
        std::u16string text;
        // The + 1 makes both ends reachable: the empty text and one of exactly `units` units.
        const std::size_t wanted = Below(units + 1);
        while (text.size() < wanted) {
            const std::size_t at = Below(SAMPLE_CHARACTERS.size());
            // A high surrogate was drawn, so its low half has to come along. With 3 units wanted
            // and 2 present, the pair would make 4, and the text ends at 2 units instead of being
            // cut inside the pair.
            if (SAMPLE_CHARACTERS[at] >= 0xD800 && SAMPLE_CHARACTERS[at] <= 0xDBFF) {
                if (text.size() + 2 > wanted) {
                    break;
                }
                // The character outside the BMP is the last in the sample, and its low half
                // follows directly, so two units from here are the whole pair.
                text += SAMPLE_CHARACTERS.substr(at, 2);
            } else if (SAMPLE_CHARACTERS[at] < 0xDC00 || SAMPLE_CHARACTERS[at] > 0xDFFF) {
                // A draw that lands on the low half of the pair matches neither branch. Nothing is
                // added and the loop draws again, so a lone low surrogate cannot get into the
                // text.
                text += SAMPLE_CHARACTERS[at];
            }
        }
        return text;
    }

private:
    std::mt19937_64 engine;
};

/// A configuration with records of every kind in all four blocks (G keys of both banks among them),
/// colour marks on assigned and unassigned keys, texts, and many macros with long event lists.
WorkingSet RandomConfiguration(unsigned seed) {
    Random random(seed);
    WorkingSet set;
    set.image = MakeBlankImage();
    // The spare block is left out here and keeps what the blank image gives it.
    for (unsigned block = 0; block < cli::SPARE_BLOCK; ++block) {
        // Blocks read from a keyboard carry the G codes, a blank file's slots 1 and 2 do not.
        if (random.Chance(70)) {
            InitProfileBlock(*set.image, block);
        }
    }
    if (random.Chance(20)) {
        // XOR with a value other than zero always alters the byte, so the device block is sure to
        // differ from the blank one and a dump that dropped it would show up.
        set.image->Bytes()[DEVICE_BLOCK_OFFSET + random.Below(DEVICE_BLOCK_BYTES)] ^= 0x5A;
    }
    for (unsigned block = 0; block < PROFILE_BLOCK_COUNT; ++block) {
        // The condition groups as (spare block and chance) ? 0 : 60. The spare block therefore
        // stays empty for about half the seeds, and the other blocks get their 60 draws each time.
        const unsigned records = block == cli::SPARE_BLOCK && random.Chance(50) ? 0 : 60;
        for (unsigned n = 0; n < records; ++n) {
            // Half of them on the G keys, so that both banks are well covered.
            const unsigned index = random.Chance(30) ? G_KEY_FIRST_RECORD + random.Below(G_KEY_RECORDS)
                                                     : random.Below(PROFILE_BLOCK_RECORDS);
            // The same index may be drawn several times in a block. The later draw then works on
            // the record the earlier one left, which is why the old text is cleared below.
            const unsigned address = RecordAddress(block, index);
            // Starts from the record already there, not from an empty one, so that a parameter set
            // by InitProfileBlock can stay in place when the line for param keeps it.
            KeyAction record = set.image->Record(address);
            // KIND_FUNCTION is the last kind, and the + 1 includes it: with kinds 0 to 8 the draw
            // is below 9.
            record.kind = static_cast<std::uint16_t>(random.Below(KIND_FUNCTION + 1));
            record.param = random.Chance(50) ? record.param : static_cast<std::uint16_t>(random.Below(0x10000));
            switch (record.kind) {
            case KIND_KEY:
                // Mostly small codes, where the key codes lie, and now and then any 32-bit value,
                // since a code without a key name has to survive the round trip too.
                record.code = random.Chance(90) ? random.Below(0x400) : random.Any32();
                break;
            case KIND_MEDIA:
            case KIND_FUNCTION:
                record.code = random.Below(24);
                break;
            case KIND_MACRO:
                record.code = random.Below(120);
                break;
            default:
                // Kinds that need no code mostly get 0. The rest carry a stray value, which must
                // come back as well for the files to be equal byte for byte.
                record.code = random.Chance(80) ? 0 : random.Any32();
                break;
            }
            record.colourMark = random.Chance(40) ? random.Below(8) : 0;
            record.spare = random.Chance(10) ? random.Any32() : 0;
            // An earlier draw may have left a text at this address. Without the clearing, a record
            // whose new kind holds no text would still own one.
            set.texts.Clear(address);
            if (KindHasText(record.kind)) {
                if (random.Chance(85)) {
                    set.texts.Set(address, random.Text(300));
                } else {
                    // Setting the top bit puts the code at 0x80000000 or above, whatever the other
                    // bits are.
                    record.code = 0x80000000u | random.Any32(); // no text: an offset past any text area
                }
            }
            set.image->SetRecord(address, record);
        }
    }
    // From no macro at all up to the full MAX_MACROS.
    const std::size_t macros = random.Below(MAX_MACROS + 1);
    std::set<std::uint16_t> ids;
    for (std::size_t m = 0; m < macros; ++m) {
        MacroRecord macro;
        std::uint16_t id = 0;
        // Draws until the id is new, since records find a macro by its id and import refuses a
        // repeated one. One draw in five comes from the whole 16-bit range, so the loop also ends
        // quickly when the range 1 to MAX_MACROS is nearly used up. Id 0 can come up through that
        // wider range.
        do {
            id = static_cast<std::uint16_t>(random.Chance(80) ? 1 + random.Below(MAX_MACROS) : random.Below(0x10000));
        } while (!ids.insert(id).second);
        macro.SetMacroId(id);
        macro.SetName(random.Text(MACRO_NAME_MAX_CHARS));
        macro.SetCycles(static_cast<std::uint8_t>(random.Below(256)));
        macro.SetNewSinceApply(random.Chance(20) ? 1 : 0);
        // One macro in ten is filled to the limit, the others get 0 to 299 events. The coverage
        // test relies on at least one full macro among its seeds.
        const std::size_t events = random.Chance(10) ? MAX_MACRO_EVENTS : random.Below(300);
        for (std::size_t e = 0; e < events; ++e) {
            MacroEvent event;
            event.keyCode = static_cast<std::uint16_t>(random.Chance(90) ? random.Below(0x180) : random.Below(0x10000));
            // Nearly all events are 0 or 1. The few with another value make sure that a direction
            // that is neither down nor up is not lost in the JSON.
            event.direction = static_cast<std::uint16_t>(random.Chance(98) ? random.Below(2) : random.Below(0x10000));
            // Now and then a delay past MAX_MACRO_DELAY_MS is stored, so the round trip has to
            // keep the value rather than clamp it.
            event.delayMs = random.Chance(90) ? random.Below(MAX_MACRO_DELAY_MS + 1) : random.Any32();
            macro.SetEvent(e, event);
        }
        macro.SetEventCount(static_cast<std::uint16_t>(events));
        set.macros.push_back(macro);
    }
    return set;
}

// Fixture for the tests that call the conversion directly and for the full run of the tool. It
// supplies the texts and key names that dump and import need, and a folder for the files.
class CliJson : public ::testing::Test {
protected:
    CliJson()
        : names(*harness.texts) {}

    /// The file's configuration dumped as the tool prints it and read back.
    std::string RoundTrip(const fs::path& from, const fs::path& to) const {
        // Goes from file to working set, JSON text, parsed document, working set and file again.
        // The first step that fails ends the chain with its reason, and an empty string means that
        // the target was written.
        WorkingSet read;
        if (ReadProfileFile(from, read) != 1) {
            return "cannot read " + from.string();
        }
        // Goes through printed text instead of handing the JSON value straight to the import, so
        // that escapes, non-ASCII characters and number formatting are tested along with the
        // members.
        const std::string text = cli::ProfileJson(read, *harness.texts).dump(2);
        const cli::JsonDocument document = cli::ReadJsonDocument(text);
        if (!document.error.empty()) {
            return document.error;
        }
        cli::ImportedProfile imported = cli::ProfileFromJson(document.value, names);
        if (!imported.error.empty()) {
            return imported.error;
        }
        return WriteProfileFile(to, imported.set) ? "" : "cannot write " + to.string();
    }

    // Must stay declared before names: members are built in the order of their declaration, and
    // names is constructed from this harness's texts.
    CoreHarness harness;
    KeyNames names;
    ToolFolder folder;
};

// The comparison is made on two written files, not on two working sets, so anything the JSON
// leaves out shows as a differing byte. The same seeds run in the coverage test below; change the
// two ranges together.
TEST_F(CliJson, RandomConfigurationsSurviveDumpAndImportByteForByte) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
        WorkingSet set = RandomConfiguration(seed);
        const fs::path original = folder.File("original.ktp");
        const fs::path imported = folder.File("imported.ktp");
        ASSERT_TRUE(WriteProfileFile(original, set)) << seed;
        ASSERT_EQ(RoundTrip(original, imported), "") << "seed " << seed;
        const std::vector<std::uint8_t> before = ReadBytes(original);
        const std::vector<std::uint8_t> after = ReadBytes(imported);
        // Equal sizes are required first. Otherwise a file that merely continues after the other's
        // end would also reach before.end() in the comparison below.
        ASSERT_EQ(before.size(), after.size()) << "seed " << seed;
        // Finds the first differing position, so a failure names one byte offset instead of
        // printing both files.
        const auto differ = std::ranges::mismatch(before, after);
        EXPECT_TRUE(differ.in1 == before.end())
            << "seed " << seed << ": first difference at byte " << (differ.in1 - before.begin());
    }
}

// Guards the round-trip test against proving too little: if a change to the generator no longer
// produces some case for seeds 1 to 12, this test fails even though the round trip still passes.
TEST_F(CliJson, RandomConfigurationsCoverWhatTheFormatHolds) {
    // The generator reaches every kind in every block, both banks, texts and long macros.
    std::set<std::pair<unsigned, std::uint16_t>> kinds;
    std::set<unsigned> banks;
    bool longMacro = false;
    bool nonAscii = false;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        const WorkingSet set = RandomConfiguration(seed);
        for (unsigned address = 0; address < RECORD_COUNT; ++address) {
            // Addresses run through the blocks one after the other. With 512 records in a block,
            // address 1054 is block 2, index 30: 2 x 512 + 30.
            const unsigned index = address % PROFILE_BLOCK_RECORDS;
            kinds.insert({address / PROFILE_BLOCK_RECORDS, set.image->Record(address).kind});
            if (index >= G_KEY_FIRST_RECORD && index < G_KEY_FIRST_RECORD + G_KEY_RECORDS &&
                set.image->Record(address).kind != KIND_DEFAULT) {
                // The G key records of one bank lie together, so dividing the offset gives 0 for
                // the first bank and 1 for the second. Records of the default kind are skipped
                // above, as untouched keys would otherwise count as covered.
                banks.insert((index - G_KEY_FIRST_RECORD) / G_KEYS_PER_BANK);
            }
        }
        for (const MacroRecord& macro : set.macros) {
            longMacro = longMacro || macro.EventCount() == MAX_MACRO_EVENTS;
            nonAscii = nonAscii || std::ranges::any_of(macro.Name(), [](char16_t c) { return c > 0x7F; });
        }
    }
    // One pair for each kind in each block: 4 blocks times 9 kinds make 36. The spare block is
    // filled for only some seeds, so its share comes from several configurations together.
    EXPECT_EQ(kinds.size(), PROFILE_BLOCK_COUNT * (KIND_FUNCTION + 1u));
    EXPECT_EQ(banks.size(), 2u);
    EXPECT_TRUE(longMacro);
    EXPECT_TRUE(nonAscii);
}

// Checks import on its own, without a dump before it. The names differ on purpose from the tool's
// spelling: "capslock" and "Next profile" must find CapsLock and NextProfile.
TEST_F(CliJson, AnEditedConfigurationIsWhatTheUserWrote) {
    // The short form a user writes: keys and targets by name, the rest left to the blank record.
    const std::string text = R"({
      "slots": [
        {"slot": 1, "records": [
          {"key": "capslock", "kind": "key", "target": "LeftCtrl"},
          {"key": "F12", "kind": "media", "target": "VolumeUp"},
          {"key": "G3", "bank": "B", "kind": "macro", "code": 7},
          {"key": "G4", "kind": "function", "target": "Next profile", "colourMark": 2},
          {"key": "Y", "kind": "program", "text": "/usr/bin/gimp"}
        ], "unassigned": [{"key": "Esc", "colourMark": 3}]}
      ],
      "macros": [{"id": 7, "name": "Grüße", "cycles": 4, "events": [
        {"key": "A", "direction": "down", "delayMs": 20}, {"code": 30, "direction": "up"}]}]
    })";
    const cli::JsonDocument document = cli::ReadJsonDocument(text);
    ASSERT_EQ(document.error, "");
    const cli::ImportedProfile imported = cli::ProfileFromJson(document.value, names);
    ASSERT_EQ(imported.error, "");
    const ProfileImage& image = *imported.set.image;
    // Finds a record by slot and key name, going from name to key code to row. The lookup is
    // dereferenced unchecked, so only names that the table knows may be passed.
    auto record = [&](unsigned slot, std::string_view key) {
        return image.Record(RecordAddress(slot, RowOfCode(*names.Key(key))));
    };
    // The fields of KeyAction stand in the order kind, param, code, colourMark, spare.
    EXPECT_EQ(record(1, "CapsLock"), (KeyAction{KIND_KEY, 0, *names.Key("LeftCtrl"), 0, 0}));
    EXPECT_EQ(record(1, "F12"), (KeyAction{KIND_MEDIA, 0, *names.Media("VolumeUp"), 0, 0}));
    // A key listed under unassigned keeps the default kind and takes only its colour mark.
    EXPECT_EQ(record(1, "Esc"), (KeyAction{KIND_DEFAULT, 0, 0, 3, 0}));
    EXPECT_EQ(record(0, "CapsLock"), KeyAction{}) << "slots not listed stay blank";
    // A macro record without a parameter plays its macro as often as its cycles say.
    EXPECT_EQ(image.Record(RecordAddress(1, GKeyRecordIndex(2, 1))), (KeyAction{KIND_MACRO, 4, 7, 0, 0}));
    // The key number counts from 0, so G4 is 3, and a G key written without a bank lands in the
    // first one. Its parameter was not written either and is the key's G code, not 0.
    EXPECT_EQ(image.Record(RecordAddress(1, GKeyRecordIndex(3, 0))),
              (KeyAction{KIND_FUNCTION, GKeyCodeOfRecord(3), *names.Function("NextProfile"), 2, 0}));
    // G1 is not listed in this slot, so it must equal the blank record of its position.
    EXPECT_EQ(image.Record(RecordAddress(1, GKeyRecordIndex(0, 0))), cli::BlankRecord(1, GKeyRecordIndex(0, 0)));
    EXPECT_EQ(imported.set.texts.Text(RecordAddress(1, RowOfCode(*names.Key("Y")))), u"/usr/bin/gimp");
    ASSERT_EQ(imported.set.macros.size(), 1u);
    const MacroRecord& macro = imported.set.macros[0];
    EXPECT_EQ(macro.Name(), u"Grüße");
    EXPECT_EQ(macro.Cycles(), 4);
    ASSERT_EQ(macro.EventCount(), 2);
    // The fields stand in the order delayMs, keyCode, direction. Key "A" and code 30 (0x1E) are
    // two ways to write the same key, as this event and the next show.
    EXPECT_EQ(macro.Event(0), (MacroEvent{20, 0x1E, DIRECTION_PRESS}));
    // A delay that is left out becomes 0.
    EXPECT_EQ(macro.Event(1), (MacroEvent{0, 0x1E, DIRECTION_RELEASE}));
}

// Calls the reader alone, before any member is looked at, so the messages carry a line and column
// and no member path.
TEST_F(CliJson, HostileTextIsRefusedWithinItsLimits) {
    struct Case {
        std::string text;
        std::string error;
    };
    // An empty error means that the text must be accepted. The 33rd opening bracket is the first
    // past 32 levels, hence column 33, and the remaining brackets play no part in the message.
    const std::vector<Case> cases = {
        {std::string(100000, '[') + std::string(100000, ']'),
         "line 1, column 33: arrays and objects nested deeper than 32 levels"},
        {"[18446744073709551616]", ""}, // a number too large for 64 bits still reads (as a float)
        {"[1e999]", "line 1, column 7: number overflow parsing '1e999'"},
        {"{\"a\": \"\xC0\xAF\"}", "line 1, column 8: syntax error while parsing value - invalid string: ill-formed "
                                  "UTF-8 byte; last read: '\"?'"},
        {"{\"a\": \"\\ud800\"}", "line 1, column 14: syntax error while parsing value - invalid string: surrogate "
                                 "U+D800..U+DBFF must be followed by U+DC00..U+DFFF; last read: '\"\\ud800\"'"},
        {"[1]\n  x", "line 2, column 3: syntax error while parsing value - invalid literal; last read: "
                     "'1]<U+000A>  x'; expected end of input"},
    };
    for (const Case& c : cases) {
        // Shows only the first 40 bytes on failure, since the nested case alone is 200000 bytes
        // long.
        EXPECT_EQ(cli::ReadJsonDocument(c.text).error, c.error) << c.text.substr(0, 40);
    }
    // A flat array of more values than the limit stops at the limit.
    std::string many = "[";
    // Makes 1000 zeros with a comma each, and the last zero closes the array without one. The text
    // is valid JSON, so only the limit can refuse it.
    for (int i = 0; i < 1000; ++i) {
        many += "0,";
    }
    many += "0]";
    // The bracket is column 1 and zero number n stands in column 2n, so column 1000 is the 500th
    // zero. Counting the array itself as a value too, it is the 501st and the first past the
    // limit.
    EXPECT_EQ(cli::ReadJsonDocument(many, {.depth = 32, .values = 500}).error,
              "line 1, column 1000: more than 500 values");
}

/// A broken configuration: its JSON and the message that refuses it.
struct BrokenJson {
    // Also becomes the name of the test instance, so it may hold only letters and digits and must
    // be unique in the suite.
    const char* name;
    std::string json;
    std::string message;
};

// GoogleTest finds this function by the argument's type and uses it when it prints the parameter.
// Without it, the output would hold a dump of the struct instead of the short name.
void PrintTo(const BrokenJson& c, std::ostream* out) {
    *out << c.name;
}

class CliJsonBroken : public ::testing::TestWithParam<BrokenJson> {
protected:
    ToolFolder folder;
};

// Runs the real tool twice for each case, once for a target that does not exist and once for one
// that does. A refusal must neither create the first nor touch the second.
TEST_P(CliJsonBroken, IsRefusedWithItsMessageAndNothingWritten) {
    // A folder of its own, apart from the files the tool's runs leave.
    const fs::path work = folder.File("work");
    fs::create_directory(work);
    const fs::path json = work / "broken.json";
    WriteBytes(json, std::vector<std::uint8_t>(GetParam().json.begin(), GetParam().json.end()));
    const fs::path target = work / "out.ktp";
    const fs::path existing = work / "existing.ktp";
    WorkingSet blank;
    blank.image = MakeBlankImage();
    ASSERT_TRUE(WriteProfileFile(existing, blank));
    const std::vector<std::uint8_t> before = ReadBytes(existing);
    // Collects the bare names of what lies in the work folder. Comparing two such sets reveals any
    // additional file, whatever its name.
    const auto listing = [&] {
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(work)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    };
    // Taken after the JSON and the existing file are written and before the first run, so any
    // later difference comes from the tool.
    const std::set<std::string> files = listing();

    for (const fs::path& to : {target, existing}) {
        const ToolResult r = folder.Run({"import", json.string(), to.string()});
        EXPECT_EQ(r.status, 2);
        // The whole error output is compared: the file as it was given, the message, then the line
        // that nothing was written. An additional warning would fail the test as well.
        EXPECT_EQ(r.err,
                  "quorvelctl: " + json.string() + ": " + GetParam().message + "\nquorvelctl: nothing was written\n");
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(listing(), files) << "no file made, no temporary file left";
    // An equal listing does not show whether the existing file was rewritten under its old name,
    // so its bytes are compared too.
    EXPECT_EQ(ReadBytes(existing), before);
}

// Many cases put their mistake in the first record of the second slot. The empty slot before it
// makes the path show that slots are counted from 0 by their place in the array.
const std::string RECORD_PATH = "slots[1].records[0]";

INSTANTIATE_TEST_SUITE_P(
    Import, CliJsonBroken,
    ::testing::Values(
        BrokenJson{"NotAKind", R"({"slots": [{}, {"records": [{"key": "CapsLock", "kind": 9}]}]})",
                   RECORD_PATH + ".kind: 9 is not a kind (the kinds: default, disabled, key, program, macro, "
                                 "stopMacro, text, media, function, or their numbers 0 to 8)"},
        BrokenJson{"KindMisspelt", R"({"slots": [{}, {"records": [{"key": "CapsLock", "kind": "macor", "code": 1}]}]})",
                   RECORD_PATH + ".kind: unknown kind \"macor\"; did you mean macro? (the kinds: default, disabled, "
                                 "key, program, macro, stopMacro, text, media, function)"},
        BrokenJson{"KeyMisspelt", R"({"slots": [{}, {"records": [{"key": "CapsLok", "kind": "disabled"}]}]})",
                   RECORD_PATH + ".key: unknown key \"CapsLok\"; did you mean CapsLock?"},
        BrokenJson{"KeyNotOfIndex", R"({"slots": [{}, {"records": [{"index": 30, "key": "B", "kind": "disabled"}]}]})",
                   RECORD_PATH + ".key: \"B\" is not the key of index 30 (A)"},
        BrokenJson{"NoKey", R"({"slots": [{}, {"records": [{"kind": "disabled"}]}]})",
                   RECORD_PATH + ": the key is missing (key, or index)"},
        BrokenJson{"IndexPastBlock", R"({"slots": [{}, {"records": [{"index": 512, "kind": "disabled"}]}]})",
                   RECORD_PATH + ".index: expected a whole number from 0 to 511, not 512"},
        BrokenJson{
            "KeyTwice",
            R"({"slots": [{}, {"records": [{"key": "A", "kind": "disabled"}, {"index": 30, "kind": "stopMacro"}]}]})",
            "slots[1].records[1]: the key of index 30 is given twice in this block"},
        BrokenJson{"BankOfNoGKey", R"({"slots": [{}, {"records": [{"key": "A", "bank": "B", "kind": "disabled"}]}]})",
                   RECORD_PATH + ".bank: only the G keys have a bank"},
        BrokenJson{"BankC", R"({"slots": [{}, {"records": [{"key": "G1", "bank": "C", "kind": "disabled"}]}]})",
                   RECORD_PATH + ".bank: expected \"A\" or \"B\", not \"C\""},
        BrokenJson{"TargetAndCodeDisagree",
                   R"({"slots": [{}, {"records": [{"key": "A", "kind": "key", "code": 48, "target": "LeftCtrl"}]}]})",
                   RECORD_PATH + ".target: \"LeftCtrl\" and code 48 (B) disagree; give one of them"},
        BrokenJson{"UnknownMedia",
                   R"({"slots": [{}, {"records": [{"key": "A", "kind": "media", "target": "VolumeUpp"}]}]})",
                   RECORD_PATH + ".target: unknown multimedia function \"VolumeUpp\"; did you mean VolumeUp?"},
        BrokenJson{"NoCode", R"({"slots": [{}, {"records": [{"key": "A", "kind": "key"}]}]})",
                   RECORD_PATH + ": the code is missing (code, or target)"},
        BrokenJson{"TargetOfAMacro", R"({"slots": [{}, {"records": [{"key": "A", "kind": "macro", "target": "B"}]}]})",
                   RECORD_PATH + ".target: only key, media and function records have a target"},
        BrokenJson{"NegativeCode", R"({"slots": [{}, {"records": [{"key": "A", "kind": "macro", "code": -1}]}]})",
                   RECORD_PATH + ".code: expected a whole number from 0 to 4294967295, not -1"},
        BrokenJson{"FractionalParam",
                   R"({"slots": [{}, {"records": [{"key": "A", "kind": "macro", "code": 1, "param": 1.5}]}]})",
                   RECORD_PATH + ".param: expected a whole number from 0 to 65535, not 1.5"},
        BrokenJson{"PlayCountZero",
                   R"({"slots": [{}, {"records": [{"key": "A", "kind": "macro", "code": 1, "playCount": 0}]}]})",
                   RECORD_PATH + ".playCount: a play count is 1 to 255"},
        BrokenJson{
            "WrongGCode",
            R"({"slots": [{}, {"records": [{"key": "G1", "bank": "B", "kind": "disabled", "gCode": "0x0301"}]}]})",
            RECORD_PATH + ".gCode: the G code of this key is \"0x1301\", not \"0x0301\""},
        BrokenJson{"TextOfAKey",
                   R"({"slots": [{}, {"records": [{"key": "A", "kind": "key", "code": 48, "text": "x"}]}]})",
                   RECORD_PATH + ".text: only program and text records have a text"},
        BrokenJson{"NoText", R"({"slots": [{}, {"records": [{"key": "A", "kind": "text"}]}]})",
                   RECORD_PATH + ": the text is missing (a string, or null for none)"},
        BrokenJson{"CutText",
                   R"({"slots": [{}, {"records": [{"key": "A", "kind": "text", "text": "abc", "textLength": 5000}]}]})",
                   RECORD_PATH + ".text: holds 3 of the 5000 characters of textLength (dump shows a long text cut); "
                                 "give the whole text and leave textLength out"},
        BrokenJson{"TextTooLong",
                   R"({"slots": [{}, {"records": [{"key": "A", "kind": "text", "text": ")" + std::string(16384, 'x') +
                       R"("}]}]})",
                   RECORD_PATH + ".text: longer than 16383 UTF-16 units (16384)"},
        BrokenJson{"AssignedUnassigned", R"({"slots": [{}, {"unassigned": [{"key": "A", "kind": "disabled"}]}]})",
                   "slots[1].unassigned[0].kind: an unassigned key's kind is default; list it in records"},
        BrokenJson{"UnknownMember",
                   R"({"slots": [{}, {"records": [{"key": "A", "kind": "disabled", "colormark": 1}]}]})",
                   RECORD_PATH + ".colormark: unknown member (expected index, key, bank, kind, code, param, target, "
                                 "playCount, gCode, text, textLength, colourMark, spare)"},
        BrokenJson{"FourSlots", R"({"slots": [{}, {}, {}, {}]})", "slots: 4 slots; the keyboard has 3"},
        BrokenJson{"SlotTwice", R"({"slots": [{"slot": 1}, {"slot": 1}]})", "slots[1].slot: slot 1 is given twice"},
        BrokenJson{"SlotsNotAnArray", R"({"slots": {"slot": 0}})",
                   "slots: expected an array of slots, not {\"slot\":0}"},
        BrokenJson{"NotAnObject", R"([1, 2])", "expected an object with slots and macros, not [1,2]"},
        BrokenJson{"MacroWithoutId", R"({"macros": [{"name": "x"}]})",
                   "macros[0]: the macro's id is missing (records play a macro by its id)"},
        BrokenJson{"MacroIdTwice", R"({"macros": [{"id": 2}, {"id": 2}]})",
                   "macros[1].id: 2 is the id of macros[0] too"},
        BrokenJson{"MacroNameTooLong", R"({"macros": [{"id": 2, "name": ")" + std::string(250, 'x') + R"("}]})",
                   "macros[0].name: longer than 249 UTF-16 units (250)"},
        BrokenJson{"CyclesTooMany", R"({"macros": [{"id": 2, "cycles": 256}]})",
                   "macros[0].cycles: expected a whole number from 0 to 255, not 256"},
        BrokenJson{"EventDirection", R"({"macros": [{"id": 2, "events": [{"code": 30, "direction": "sideways"}]}]})",
                   "macros[0].events[0].direction: expected \"down\" or \"up\", not \"sideways\""},
        BrokenJson{"EventKeyAndCodeDisagree",
                   R"({"macros": [{"id": 2, "events": [{"key": "B", "code": 30, "direction": "up"}]}]})",
                   "macros[0].events[0].key: \"B\" is not the key of code 30 (A)"},
        BrokenJson{"TooManyEvents",
                   R"({"macros": [{"id": 2, "events": [)" +
                       [] {
                           std::string events;
                           // 2001 events are one more than a macro holds.
                           for (int i = 0; i < 2001; ++i) {
                               // The comma goes before each event but the first, so the list is
                               // valid JSON and only the number of events is at fault.
                               events += std::string(i == 0 ? "" : ",") + R"({"code": 30, "direction": "up"})";
                           }
                           return events;
                       }() +
                       "]}]}",
                   "macros[0].events: 2001 events; a macro holds at most 2000"},
        BrokenJson{"DeviceBlockShort", R"({"deviceBlock": "4B48"})",
                   "deviceBlock: expected 64 hexadecimal digits, not \"4B48\""},
        BrokenJson{"Malformed", "{\n  \"slots\": [\n    {\"records\": [}\n  ]\n}",
                   "line 3, column 18: syntax error while parsing value - unexpected '}'; expected '[', '{', or a "
                   "literal"},
        BrokenJson{"Truncated", "{\"slots\": [",
                   "line 1, column 11: syntax error while parsing value - unexpected "
                   "end of input; expected '[', '{', or a literal"},
        BrokenJson{"MemberTwice", "{\"macros\": [],\n \"macros\": []}",
                   "line 2, column 9: \"macros\" is given twice in one object"},
        BrokenJson{"Empty", "",
                   "line 1, column 1: syntax error while parsing value - unexpected end of input; expected "
                   "'[', '{', or a literal"}),
    [](const auto& info) { return std::string(info.param.name); });

// Follows a configuration through separate runs of the tool: restore, key, export, dump, import
// and check. The simulated keyboard has to keep its state from one run to the next, or the export
// would miss what the earlier runs stored.
TEST_F(CliJson, KeyboardConfigurationSurvivesExportDumpImportAndCheck) {
    // The keyboard holds the sample configuration (macros, every kind it keeps) and some keys more.
    WorkingSet sample = MakeSampleSet();
    // One macro with a name outside ASCII, so that the names also pass through the tool's real
    // output and input and not only through the library calls.
    sample.macros.push_back(MakeMacro(4, u"Grüße 世界", 1500, 3));
    ASSERT_TRUE(WriteProfileFile(folder.File("sample.ktp"), sample));
    // Only the commands that talk to the keyboard go through here. dump, import and check work on
    // files and are run without the option. The arguments are taken by value, so the caller's list
    // is not changed.
    auto run = [&](Args arguments) {
        arguments.push_back("--simulate");
        return folder.Run(arguments);
    };
    ToolResult r = run({"restore", folder.File("sample.ktp").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    r = run({"key", "--slot", "2", "--bank", "B", "CapsLock=LeftCtrl", "G3=media:VolumeUp", "G9=function:NextProfile"});
    ASSERT_EQ(r.status, 0) << r.err;

    const fs::path exported = folder.File("exported.ktp");
    r = run({"export", exported.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    r = folder.Run({"dump", "--json", exported.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const fs::path json = folder.File("exported.json");
    // Written byte for byte as the tool printed it, so the import reads exactly what a user would
    // get by redirecting the output.
    WriteBytes(json, std::vector<std::uint8_t>(r.out.begin(), r.out.end()));
    const nlohmann::json dumped = nlohmann::json::parse(r.out);
    // Makes sure that the comparison at the end is not between two nearly empty files: the macros
    // must have arrived, and so must the keys set in slot 2.
    ASSERT_EQ(dumped.at("macros").size(), 4u);
    ASSERT_FALSE(dumped.at("slots").at(2).at("records").empty());

    const fs::path imported = folder.File("imported.ktp");
    r = folder.Run({"import", json.string(), imported.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // A successful import prints nothing on either stream.
    EXPECT_EQ(r.out + r.err, "");
    r = folder.Run({"check", imported.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    // The import starts from the JSON alone, so equal bytes mean that the dump carried everything
    // the exported file holds.
    EXPECT_EQ(ReadBytes(imported), ReadBytes(exported));

    // From a pipe, as a script gives it; a broken one is named as standard input.
    const fs::path piped = folder.File("piped.ktp");
    // The shell takes the tool's path as $0, the target as $1 and the input file as $2. Passed as
    // arguments and quoted, the paths are not split or interpreted by the shell. exec replaces the
    // shell with the tool, so the status that comes back is the tool's own.
    const auto pipe = [&](const fs::path& from) {
        return folder.Run(
            {"-c", "exec \"$0\" import - \"$1\" < \"$2\"", QUORVELCTL_PATH, piped.string(), from.string()}, {},
            "/bin/sh");
    };
    r = pipe(json);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadBytes(piped), ReadBytes(exported));
    // Without removing the good result first, the last check could not tell whether the broken
    // input had written a file.
    fs::remove(piped);
    WriteBytes(folder.File("broken.json"), {'{', '\n', '}', '}'});
    r = pipe(folder.File("broken.json"));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "quorvelctl: standard input: line 2, column 2: syntax error while parsing value - unexpected '}'; "
                     "expected end of input\nquorvelctl: nothing was written\n");
    EXPECT_FALSE(fs::exists(piped));
}

} // namespace
} // namespace quorvel::test
