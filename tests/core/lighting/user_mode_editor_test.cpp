/*
 * Runs the user mode editor against a simulated keyboard and real files, and checks both sides
 * after a step: the file by reading it back, the keyboard through its colour memory or its trace
 * of writes. Loading a profile comes before any edit, except that choosing a user mode with a
 * profile number loads that profile itself. Saving and sending are tried separately, so a result
 * reports each on its own and one can fail while the other succeeds. Second editors opened on the
 * same files show what was really saved.
 */
#include <gtest/gtest.h>

#include <array>
#include <fstream>

#include "keyboard_fixture.h"
#include "lighting/key_colour_writes.h"
#include "lighting/led_index.h"
#include "lighting/lighting_device.h"
#include "lighting/user_mode_editor.h"
#include "platform/profile_strings.h"

namespace quorvel {

// GoogleTest finds this through the namespace of UserModeResult, so it has to stay outside the
// unnamed namespace below. With it a failed comparison prints the three fields.
void PrintTo(const UserModeResult& r, std::ostream* out) {
    *out << "{status " << static_cast<int>(r.status) << ", saved " << r.saved << ", keyboard " << r.keyboardResult
         << "}";
}

namespace {

namespace fs = std::filesystem;

// Colours are 0x00BBGGRR, so red is the low byte.
constexpr std::uint32_t RED = 0x0000FF;
// Tests compare whole results. In UNCHANGED and REFUSED the true and RESULT_DONE mean that no save
// or send failed, not that one took place.
constexpr UserModeResult DONE{UserModeStatus::Done, true, RESULT_DONE};
constexpr UserModeResult UNCHANGED{UserModeStatus::Unchanged, true, RESULT_DONE};
constexpr UserModeResult REFUSED{UserModeStatus::Refused, true, RESULT_DONE};

// These are control ids. PaintKey takes LED indexes, so they go through LedIndexOfControl first.
constexpr int A_KEY = 1058;
constexpr int B_KEY = 1075;

std::uint16_t AddressOf(const DeviceReport& r) {
    // The address is stored low byte first: 1348 is 0x0544 and travels as 0x44, 0x05.
    return static_cast<std::uint16_t>(r[REPORT_ADDRESS_OFFSET] | (r[REPORT_ADDRESS_OFFSET + 1] << 8));
}

class UserModeEditorTest : public test::KeyboardTest {
protected:
    void SetUp() override {
        // This override replaces the base set-up, which would not run at all without the call. It
        // comes first because the next lines use the context and commands of the base.
        test::KeyboardTest::SetUp();
        ASSERT_EQ(CreateUserFolder(Context().paths), 1);
        editor = std::make_unique<UserModeEditor>(strings, Context().paths, commands.get());
    }

    /// A profile's per-key colour area of the simulated keyboard, read through its control API.
    std::array<std::uint8_t, KEY_COLOUR_AREA_BYTES> KeyboardColours(int profile) const {
        // The areas of the profiles follow one another, so the profile number times the area size
        // is the offset. EXPECT is used because ASSERT cannot return from a function with a
        // result; after a failed read the test is already marked as failed.
        std::array<std::uint8_t, KEY_COLOUR_AREA_BYTES> area{};
        EXPECT_GT(sim->readArea(SIM_AREA_KEY_COLOURS, static_cast<std::uint32_t>(KEY_COLOUR_AREA_BYTES * profile),
                                area.data(), area.size()),
                  0);
        return area;
    }

    /// The colour of an entry in the keyboard's memory, as 0x00BBGGRR.
    std::uint32_t KeyboardColour(int profile, int ledIndex) const {
        const auto area = KeyboardColours(profile);
        // An entry is three bytes, red first, so entry 125 starts at byte 375 of its profile's
        // area.
        const auto at = static_cast<std::size_t>(3 * ledIndex);
        return ColourFromRgb(area[at], area[at + 1], area[at + 2]);
    }

    fs::path FileOf(int profile) { return UserModeFilePath(Context().paths, profile); }

    // Declared before the editor that is given it, and so destroyed after it.
    ProfileStrings strings;
    std::unique_ptr<UserModeEditor> editor;
};

TEST_F(UserModeEditorTest, AFreshFileShowsEveryKeyRedToolsBlackAndToolZero) {
    ASSERT_FALSE(fs::exists(FileOf(0)));
    EXPECT_EQ(editor->LoadUserMode(0), DONE);
    EXPECT_EQ(editor->Profile(), 0);
    // The fields are user mode, tool, paint colour and base colour. The base colour is black
    // although the keys are red: a key without an entry in the file starts red and is only marked
    // as following the base, and takes its colour when the base is next set.
    EXPECT_EQ(editor->State(), (UserModeState{0, TOOL_PAINT, 0, 0}));
    for (const KeyLed& key : UserModeKeyLeds()) {
        EXPECT_EQ(editor->Colours().Colour(0, key.ledIndex), RED) << key.controlId;
        EXPECT_TRUE(editor->Colours().FollowsBase(0, key.ledIndex)) << key.controlId;
        EXPECT_EQ(KeyboardColour(0, key.ledIndex), RED) << key.controlId;
    }
    EXPECT_EQ(editor->Colours().Colour(0, G_KEY_LED_INDEX), RED);
    EXPECT_EQ(KeyboardColour(0, G_KEY_LED_INDEX), RED);
    EXPECT_EQ(KeyboardColour(0, 13), 0u) << "an entry no key uses stays black";
    EXPECT_EQ(editor->ModeNames(0), (std::array<std::string, 10>{"0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}));
    EXPECT_FALSE(fs::exists(FileOf(0))) << "loading writes nothing";
}

TEST_F(UserModeEditorTest, AWholeModeGoesOutInSevenChunksOfTheEditedProfile) {
    const auto profile0 = KeyboardColours(0);
    const auto profile1 = KeyboardColours(1);
    // Marks the trace so that only the reports of the load are counted. The two snapshots above
    // are taken before it for the same comparison of before and after.
    const std::size_t mark = sim->TraceMark();
    EXPECT_EQ(editor->LoadUserMode(2), DONE);
    const auto writes = sim->WritesSince(mark);
    ASSERT_EQ(writes.size(), 9u);
    EXPECT_EQ(writes.front()[REPORT_COMMAND_OFFSET], CMD_BEGIN);
    EXPECT_EQ(writes.back()[REPORT_COMMAND_OFFSET], CMD_END);
    for (int n = 0; n < 7; ++n) {
        const DeviceReport& w = writes[static_cast<std::size_t>(1 + n)];
        EXPECT_EQ(w[REPORT_COMMAND_OFFSET], CMD_WRITE_KEY_COLOURS);
        // 54 bytes are 18 entries, and seven chunks of 18 cover the 126 entries from 0 to 125.
        // Profile 2 starts at 2 * 512 = 1024, so the seventh chunk is at 1024 + 6 * 54 = 1348.
        EXPECT_EQ(w[REPORT_LENGTH_OFFSET], 54);
        EXPECT_EQ(AddressOf(w), 1024 + 54 * n);
    }
    EXPECT_EQ(AddressOf(writes[7]), 1348) << "profile 2's seventh chunk: entries 108..125";
    EXPECT_EQ(KeyboardColours(0), profile0) << "other profiles untouched";
    EXPECT_EQ(KeyboardColours(1), profile1);
}

TEST_F(UserModeEditorTest, PaintedColoursLandAtTheirEntryOfTheEditedProfile) {
    ASSERT_EQ(editor->LoadUserMode(1), DONE);
    ASSERT_EQ(editor->SetPaintColour(ColourFromRgb(0x12, 0x34, 0x56)), DONE);
    // Keys from every row and block, Fn and a G key; each painted with a colour of its own.
    const int keys[] = {1022, 1093, 1029, 1107, 1056, 1111, 1069, A_KEY, 1070, 1114,
                        1082, 1081, 1118, 1083, 1090, 1174, 1119, 1120,  1142};
    // The multiplication wraps at 32 bits and the mask keeps 24. With an odd start and this odd
    // factor no colour comes twice among these keys, so a colour at the wrong entry is noticed.
    std::uint32_t colour = 0x010203;
    for (const int id : keys) {
        ASSERT_EQ(editor->SetPaintColour(colour), DONE);
        const std::size_t mark = sim->TraceMark();
        ASSERT_EQ(editor->PaintKey(LedIndexOfControl(id)), DONE) << id;
        const auto writes = sim->WritesSince(mark);
        ASSERT_EQ(writes.size(), 3u) << "one 3-byte write in a bracket";
        EXPECT_EQ(writes[1][REPORT_COMMAND_OFFSET], CMD_WRITE_KEY_COLOURS);
        EXPECT_EQ(writes[1][REPORT_LENGTH_OFFSET], 3);
        // Profile 1 starts at 512 and an entry takes three bytes, so entry 64 would be written at
        // 704.
        EXPECT_EQ(AddressOf(writes[1]), 512 + 3 * LedIndexOfControl(id));
        colour = (colour * 2654435761u) & 0xFFFFFF;
    }
    // Starting again from the same value replays the same colours. Reading back only after all
    // keys are painted also catches a later write that damaged an earlier entry.
    colour = 0x010203;
    for (const int id : keys) {
        const int led = LedIndexOfControl(id);
        EXPECT_EQ(KeyboardColour(1, led), colour) << id;
        EXPECT_EQ(editor->Colours().Colour(1, led), colour) << id;
        EXPECT_FALSE(editor->Colours().FollowsBase(1, led)) << id;
        colour = (colour * 2654435761u) & 0xFFFFFF;
    }
    EXPECT_EQ(KeyboardColour(1, LedIndexOfControl(B_KEY)), RED) << "keys not painted keep theirs";

    // Saved: a new editor loads the same colours, the G keys' shared entry included.
    UserModeEditor reloaded(strings, Context().paths, nullptr);
    // The file is read before the send is tried, so the colours are loaded even though the result
    // is Failed.
    EXPECT_EQ(reloaded.LoadUserMode(1).status, UserModeStatus::Failed) << "no keyboard to send to";
    for (const int id : keys) {
        const int led = LedIndexOfControl(id);
        EXPECT_EQ(reloaded.Colours().Colour(1, led), editor->Colours().Colour(1, led)) << id;
    }
}

TEST_F(UserModeEditorTest, AGKeyPaintsTheSharedEntry) {
    ASSERT_EQ(editor->LoadUserMode(0), DONE);
    ASSERT_EQ(editor->SetPaintColour(ColourFromRgb(0, 0xFF, 0x80)), DONE);
    for (const int g : {1000, 1143}) {
        EXPECT_EQ(LedIndexOfControl(g), 125);
        ASSERT_EQ(editor->PaintKey(LedIndexOfControl(g)), DONE);
    }
    EXPECT_EQ(KeyboardColour(0, 125), ColourFromRgb(0, 0xFF, 0x80));
    // The file stores an entry under its LED index as red, green, blue and a flag that is 1 when
    // the key follows the base. Painting with the paint tool stores 0.
    EXPECT_EQ(strings.Read(FileOf(0), "Mode0", "125", ""), "0,255,128,0");
}

TEST_F(UserModeEditorTest, TheBaseColourRecoloursTheKeysThatFollowIt) {
    ASSERT_EQ(editor->LoadUserMode(0), DONE);
    const std::uint32_t paint = ColourFromRgb(0, 0, 200);
    const std::uint32_t base = ColourFromRgb(10, 200, 10);
    // Both colours are set before the tool is chosen, and switching tools must leave them alone:
    // each later paint uses the colour belonging to the tool in force.
    ASSERT_EQ(editor->SetPaintColour(paint), DONE);
    ASSERT_EQ(editor->SetBaseColour(base), DONE);
    ASSERT_EQ(editor->SetTool(TOOL_BASE), DONE);
    ASSERT_EQ(editor->PaintKey(LedIndexOfControl(A_KEY)), DONE);
    EXPECT_EQ(KeyboardColour(0, LedIndexOfControl(A_KEY)), base);
    ASSERT_EQ(editor->SetTool(TOOL_PAINT), DONE);
    ASSERT_EQ(editor->PaintKey(LedIndexOfControl(B_KEY)), DONE);
    EXPECT_EQ(KeyboardColour(0, LedIndexOfControl(B_KEY)), paint);

    const std::uint32_t next = ColourFromRgb(250, 250, 0);
    // Only keys marked as following the base may change here. The mark comes from the last tool
    // used on the key, or from the default if it was never painted.
    ASSERT_EQ(editor->SetBaseColour(next), DONE);
    EXPECT_EQ(KeyboardColour(0, LedIndexOfControl(A_KEY)), next) << "painted with tool 1: follows the base";
    EXPECT_EQ(KeyboardColour(0, LedIndexOfControl(B_KEY)), paint) << "painted with tool 0: keeps its colour";
    EXPECT_EQ(KeyboardColour(0, LedIndexOfControl(1022)), next) << "never painted: follows the base";
    // The new base is written into the entries of the following keys as well as into jcolor, so
    // each stored entry holds its current colour.
    EXPECT_EQ(strings.Read(FileOf(0), "Mode0", std::to_string(LedIndexOfControl(A_KEY)), ""), "250,250,0,1");
    EXPECT_EQ(strings.Read(FileOf(0), "Mode0", std::to_string(LedIndexOfControl(B_KEY)), ""), "0,0,200,0");
    // Here jcolor is the base colour and color the paint colour; tool is 0 for paint and 1 for
    // base.
    EXPECT_EQ(strings.Read(FileOf(0), "Mode0", "jcolor", ""), "250,250,0");
    EXPECT_EQ(strings.Read(FileOf(0), "Mode0", "color", ""), "0,0,200");
    EXPECT_EQ(strings.Read(FileOf(0), "Mode0", "tool", ""), "0");

    // The same base colour again: nothing written, nothing sent.
    const auto fileBefore = test::ReadBytes(FileOf(0));
    // Equal bytes would not reveal a rewrite with the same content, so the time of the last write
    // is compared too.
    const auto stampBefore = fs::last_write_time(FileOf(0));
    const std::uint32_t reportsBefore = sim->commandReportCount();
    EXPECT_EQ(editor->SetBaseColour(next), UNCHANGED);
    EXPECT_EQ(sim->commandReportCount(), reportsBefore);
    EXPECT_EQ(test::ReadBytes(FileOf(0)), fileBefore);
    EXPECT_EQ(fs::last_write_time(FileOf(0)), stampBefore);
}

TEST_F(UserModeEditorTest, ChoosingAUserModeRecordsItAndSendsItsColours) {
    UserModeFile file(strings, FileOf(2));
    // The file structure takes the tool, then the base colour, then the paint colour. The editor's
    // state lists paint before base, which is why the two values appear swapped further down.
    ASSERT_EQ(file.WriteTools(3, {TOOL_BASE, ColourFromRgb(1, 1, 1), ColourFromRgb(2, 2, 2)}), 1);
    ASSERT_EQ(file.WriteKeyEntry(3, 64, {ColourFromRgb(7, 8, 9), false}), 1);
    ASSERT_EQ(file.WriteModeName(3, "Three"), 1);

    // No mode has been recorded in this file yet, so loading starts at user mode 0 and the entries
    // written for mode 3 must not show.
    ASSERT_EQ(editor->LoadUserMode(2), DONE);
    EXPECT_EQ(KeyboardColour(2, 64), RED) << "user mode 0 first";
    EXPECT_EQ(editor->SelectUserMode(3), DONE);
    // Read through a separate file object, so the choice must already be on disk and not only in
    // the editor.
    EXPECT_EQ(file.PresentMode(), 3);
    EXPECT_EQ(editor->State(), (UserModeState{3, TOOL_BASE, ColourFromRgb(2, 2, 2), ColourFromRgb(1, 1, 1)}));
    EXPECT_EQ(KeyboardColour(2, 64), ColourFromRgb(7, 8, 9));
    EXPECT_EQ(KeyboardColour(2, 65), RED);
    EXPECT_EQ(editor->ModeNames(2)[3], "Three");

    // A shorter name followed by a longer one shows that each rename replaces the whole name.
    EXPECT_EQ(editor->RenameUserMode("Thr"), DONE);
    EXPECT_EQ(editor->RenameUserMode("Three!"), DONE);
    EXPECT_EQ(file.ModeName(3), "Three!");
    // A line break would split the entry in a file made of lines. The rename fails and the earlier
    // name stays.
    EXPECT_EQ(editor->RenameUserMode("a\nb").status, UserModeStatus::Failed);
    EXPECT_EQ(file.ModeName(3), "Three!");

    // A new editor starts from the recorded choice.
    UserModeEditor other(strings, Context().paths, commands.get());
    ASSERT_EQ(other.LoadUserMode(2), DONE);
    EXPECT_EQ(other.State().userMode, 3);

    // Any profile can be chosen in without loading it first; it becomes the edited one.
    ASSERT_EQ(UserModeFile(strings, FileOf(0)).WriteKeyEntry(9, 65, {ColourFromRgb(4, 4, 4), false}), 1);
    UserModeEditor fresh(strings, Context().paths, commands.get());
    // With two arguments the profile comes first and the user mode second.
    EXPECT_EQ(fresh.SelectUserMode(0, 9), DONE);
    EXPECT_EQ(fresh.Profile(), 0);
    EXPECT_EQ(UserModeFile(strings, FileOf(0)).PresentMode(), 9);
    EXPECT_EQ(KeyboardColour(0, 65), ColourFromRgb(4, 4, 4));
    // Profiles run from 0 to 2 and user modes from 0 to 9, so both calls are one past the end.
    EXPECT_EQ(fresh.SelectUserMode(3, 1), REFUSED);
    EXPECT_EQ(fresh.SelectUserMode(0, 10), REFUSED);
}

TEST_F(UserModeEditorTest, RestoringTheTemplateReloadsTheProfile) {
    harness->AddLightingTemplate("[PRESENTMODE]\nmode=1\n[Mode1]\njcolor=0,0,9\n64=5,5,5,0\n");
    ASSERT_EQ(editor->LoadUserMode(1), DONE);
    // Moving to mode 4 first makes the restore visible: the template's own recorded mode, 1, has
    // to come back. The template names neither tool nor paint colour, so these return to their
    // defaults.
    ASSERT_EQ(editor->SelectUserMode(4), DONE);
    EXPECT_EQ(editor->RestoreTemplate(1), DONE);
    EXPECT_EQ(editor->State(), (UserModeState{1, TOOL_PAINT, 0, ColourFromRgb(0, 0, 9)}));
    EXPECT_EQ(KeyboardColour(1, 64), ColourFromRgb(5, 5, 5));
}

TEST_F(UserModeEditorTest, FailuresArePassedOnAndNothingIsDoneOutOfTurn) {
    const std::uint32_t before = sim->commandReportCount();
    EXPECT_EQ(editor->PaintKey(64), REFUSED) << "no user mode loaded yet";
    EXPECT_EQ(editor->SelectUserMode(1), REFUSED);
    EXPECT_EQ(editor->SetBaseColour(1), REFUSED);
    // Only profiles 0 to 2 exist. The two checks after this show that a refusal comes before
    // anything is sent or a file created.
    EXPECT_EQ(editor->LoadUserMode(3), REFUSED);
    EXPECT_EQ(sim->commandReportCount(), before);
    EXPECT_FALSE(fs::exists(FileOf(0)));

    ASSERT_EQ(editor->LoadUserMode(0), DONE);
    // LED indexes run from 0 to 125, and -1 stands for a control with no LED, so both ends are
    // tried just outside the range.
    EXPECT_EQ(editor->PaintKey(-1), REFUSED) << "a control without an LED";
    EXPECT_EQ(editor->PaintKey(126), REFUSED);
    EXPECT_EQ(editor->SelectUserMode(10), REFUSED);
    EXPECT_EQ(editor->SetTool(2), REFUSED);

    // The keyboard refuses the bracket (each try of CMD_BEGIN), then the write outside it: the colour
    // is still saved, the refusal reported.
    ASSERT_EQ(sim->setFaults("fe:3"), 1);
    EXPECT_EQ(editor->PaintKey(64), (UserModeResult{UserModeStatus::Failed, true, RESULT_REFUSED_FE}));
    // The entry was saved with the paint tool's flag although the keyboard refused the colour, so
    // the file may be ahead of the keyboard after such a failure.
    EXPECT_EQ(UserModeFile(strings, FileOf(0)).KeyEntry(0, 64).followsBase, false);

    // The file cannot be written: the keyboard still gets the colours.
    fs::remove(FileOf(0));
    // A folder with the file's name makes the write fail whatever the rights of the account
    // running the test.
    fs::create_directory(FileOf(0));
    EXPECT_EQ(editor->SetBaseColour(ColourFromRgb(1, 2, 3)), (UserModeResult{UserModeStatus::Failed, false, 1}));
    // Entry 65 was never painted and still follows the base, so it shows whether the new base
    // colour was sent after the failed save.
    EXPECT_EQ(KeyboardColour(0, 65), ColourFromRgb(1, 2, 3));

    UserModeEditor unplugged(strings, Context().paths, nullptr);
    // Loading needs no save, so that part stays true and only the keyboard result tells of the
    // absent device.
    EXPECT_EQ(unplugged.LoadUserMode(1), (UserModeResult{UserModeStatus::Failed, true, RESULT_NO_DEVICE}));
    // Calls the send functions directly, below the editor's own range checks: profile 3 and entry
    // 126 are each one past the end and give their own result codes.
    EXPECT_EQ(SendKeyColours(commands.get(), editor->Colours(), 3), RESULT_SLOT_OUT_OF_RANGE);
    EXPECT_EQ(SendKeyColour(commands.get(), 0, 126, 0), RESULT_OUTSIDE_RECORD);
}

} // namespace
} // namespace quorvel
