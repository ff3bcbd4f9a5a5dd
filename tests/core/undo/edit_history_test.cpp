// The edit history against the simulated keyboard: every kind of edit the window makes, undone and
// redone byte for byte; a long random sequence undone to its start; its bounds, its joined steps and
// groups, and what empties it.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>
#include <sstream>

#include "keyboard_fixture.h"
#include "lighting/led_index.h"
#include "lighting/light_switch.h"
#include "lighting/lighting_panel_state.h"
#include "lighting/user_mode_editor.h"
#include "macros/key_setting_apply.h"
#include "macros/macro_editor.h"
#include "model/active_record.h"
#include "platform/profile_strings.h"
#include "profiles/active_slot.h"
#include "profiles/keyboard_export.h"
#include "profiles/profile_file_list.h"
#include "undo/edit_history.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

// The same numbers serve as a key's row and as the code it can be given: code 0x30 on ROW_A is
// named "Key A → B", and 0x30 is ROW_B.
constexpr unsigned ROW_A = 0x1E, ROW_B = 0x30, ROW_C = 0x2E, ROW_D = 0x20;
constexpr int LED_A = 64;
constexpr std::uint32_t GREEN = 0x00FF00, WHITE = 0xFFFFFF;

// The user lighting template the per-user files start from.
constexpr const char* TEMPLATE = "[PRESENTMODE]\nmode=0\n[MODENAME]\n0=Gaming\n1=Office\n"
                                 "[Mode0]\ntool=0\njcolor=0,0,255\ncolor=255,255,0\n";

/// Everything an undo must give back, as bytes: the WorkingSet, the lighting panel's state, the user
/// modes (file, editor, keyboard) and the profile manager's list, and the keyboard's memory.
struct CoreState {
    // The image, then the macros, then the key texts in one run of bytes, so a difference here
    // says only that one of the three changed.
    std::vector<std::uint8_t> working;
    LightingBlock record{};
    LightingSettings settings;
    UserModeState userMode;
    std::vector<std::uint8_t> colours;
    std::optional<std::string> userModeFile;
    std::vector<fs::path> profileFiles;
    // Read from the simulated keyboard, apart from the program's own copies above. An undo that
    // restores the panel but does not send the change to the device shows up in these fields.
    std::vector<std::uint8_t> keyboardLighting;
    std::vector<std::uint8_t> keyboardColours;
    std::vector<std::uint8_t> keyboardKeys;

    bool operator==(const CoreState&) const = default;
};

/// The fields of two states that differ, for a readable failure.
std::string Differences(const CoreState& a, const CoreState& b) {
    std::ostringstream out;
    // The tests compare states through this text, where an empty result means equal. A field added
    // to CoreState needs a check here as well, or a difference in it would go unnoticed.
    const auto check = [&out](bool same, const char* what) {
        if (!same) {
            out << what << " ";
        }
    };
    check(a.working == b.working, "working-set");
    check(a.record == b.record, "lighting-record");
    check(a.settings == b.settings, "lighting-settings");
    check(a.userMode == b.userMode, "user-mode-state");
    check(a.colours == b.colours, "key-colours");
    check(a.userModeFile == b.userModeFile, "user-mode-file");
    check(a.profileFiles == b.profileFiles, "profile-files");
    check(a.keyboardLighting == b.keyboardLighting, "keyboard-lighting");
    check(a.keyboardColours == b.keyboardColours, "keyboard-key-colours");
    check(a.keyboardKeys == b.keyboardKeys, "keyboard-key-tables");
    return out.str();
}

void Append(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// Puts the WorkingSet, lighting panel, user mode editor, macro editor and history around one
// simulated keyboard. SetUp brings them to a known start, the helpers make edits as the window's
// controls do, State takes a snapshot and Targets hands the parts to the history. The members are
// public because the table's edits are lambdas outside the class that get the fixture by
// reference.
class EditHistoryTest : public test::KeyboardTest {
public:
    // The edits of the table act on the fixture.
    using test::KeyboardTest::commands;
    using test::KeyboardTest::Context;
    using test::KeyboardTest::harness;

    // The order matters: the keyboard's bytes and the template are in place before anything is
    // loaded from them, and the history is reset last, so that all loading belongs to its starting
    // point and is not recorded as a step.
    void SetUp() override {
        test::KeyboardTest::SetUp();
        // Wave, brightness 3, speed 2, second direction, one colour, the first report rate, and a byte no
        // control writes.
        LightingBlock record = {1, 3, 2, 0, 0, 0x10, 0x20, 0x30};
        // An undo that rebuilt the record from the known settings, instead of giving back its
        // bytes, would lose this value and fail the comparison of the lighting record.
        record[20] = 0xA5;
        ASSERT_GT(sim->writeArea(SIM_AREA_LIGHTING, 0, record.data(), record.size()), 0);
        harness->AddLightingTemplate(TEMPLATE);
        ASSERT_EQ(EnsureUserFolder(Context().paths), 1);
        ASSERT_TRUE(LoadKeyboardConfiguration(Context()).Ok());
        // The rest of the fixture counts on slot 0: State reads block 0 and user mode profile 0,
        // and the edits address their records with RecordAddress(0, ...).
        ASSERT_EQ(GetActiveSlot(Context()), 0);
        const LightSwitchSetting lightSwitch(strings, Context().paths);
        ASSERT_EQ(LoadLightingPanelState(commands.get(), lightSwitch, LightSwitchLoad::Exactly, lighting), 0);
        userModes.emplace(strings, Context().paths, commands.get());
        ASSERT_EQ(userModes->LoadUserMode(0).status, UserModeStatus::Done);
        macros.emplace(Context());
        history.emplace(*harness->texts);
        // From here on Record compares with this state. Applied says that the WorkingSet just
        // loaded is what the keyboard holds.
        history->Reset(Targets(), AppliedState::Applied);
    }

    // Only pointers to the fixture's members, made anew for each call; nothing is owned. The user
    // mode editor must exist already, as its optional is dereferenced here.
    UndoTargets Targets() { return {&Context(), &lighting, &*userModes, harness->settings.get()}; }

    CoreState State() {
        CoreState state;
        {
            // Held only while the WorkingSet is copied; the block ends before the panel, the files
            // and the keyboard are read.
            std::lock_guard working(Context().workingLock);
            const WorkingSet& set = Context().working;
            Append(state.working, set.image->Bytes());
            for (const MacroRecord& macro : set.macros) {
                Append(state.working, macro.Bytes());
            }
            for (unsigned slot = 0; slot < KeyTextTable::SLOTS; ++slot) {
                // The slot number goes in front of its text, low byte first (slot 0x0120 gives 20
                // 01), so the same text moved to another slot counts as a difference. Slots
                // without a text add nothing.
                if (const auto text = set.texts.Text(slot)) {
                    state.working.push_back(static_cast<std::uint8_t>(slot));
                    state.working.push_back(static_cast<std::uint8_t>(slot >> 8));
                    for (const char16_t c : *text) {
                        state.working.push_back(static_cast<std::uint8_t>(c));
                        state.working.push_back(static_cast<std::uint8_t>(c >> 8));
                    }
                }
            }
        }
        state.record = lighting.records.blocks[0];
        state.settings = lighting.settings;
        state.userMode = userModes->State();
        Append(state.colours, userModes->Colours().ProfileBytes(0));
        // Whether a key follows the base colour is kept as a 0 or 1 of its own beside the colour
        // bytes, so an undo that restores the colour but not this link is noticed.
        for (int led = 0; led < LED_ENTRY_COUNT; ++led) {
            state.colours.push_back(userModes->Colours().FollowsBase(0, led) ? 1 : 0);
        }
        // A file that yields no bytes leaves the field unset, so a missing and an empty file
        // compare as equal.
        if (const auto bytes = test::ReadBytes(UserModeFilePath(Context().paths, 0)); !bytes.empty()) {
            state.userModeFile = std::string(bytes.begin(), bytes.end());
        }
        state.profileFiles = ReadProfileFileList(*harness->settings);
        // Three blocks are read although the edits work on the first, so a write that lands in one
        // of the others is seen too. The two reads below do the same.
        state.keyboardLighting = Area(SIM_AREA_LIGHTING, 3 * LIGHTING_BLOCK_BYTES);
        state.keyboardColours = Area(SIM_AREA_KEY_COLOURS, 3 * 512);
        state.keyboardKeys = Area(SIM_AREA_KEYMAPS, 3 * KEY_MATRIX_BYTES);
        return state;
    }

    std::vector<std::uint8_t> Area(int area, std::size_t length) const {
        std::vector<std::uint8_t> bytes(length);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. After a failed read the test goes on with whatever the buffer holds and
        // is still reported as failed.
        EXPECT_GT(sim->readArea(area, 0, bytes.data(), static_cast<std::uint32_t>(length)), 0);
        return bytes;
    }

    /// The key-setting dialog opened on its macros: the editor holds copies of the WorkingSet's.
    MacroEditor& Dialog() {
        // Undo and redo change the WorkingSet behind the editor's back. Without loading again, the
        // next edit would start from macros that are no longer current and could write them back.
        macros->Load();
        return *macros;
    }
    /// The dialog's OK for the key of `row` with `choice`.
    void ApplyKey(unsigned row, const KeyChoice& choice) { ApplyKeySetting(Context(), *macros, row, choice); }
    static KeyChoice KeyChoiceOf(KeyCode code) {
        KeyChoice choice;
        choice.kind = KIND_KEY;
        choice.capturedCode = code;
        return choice;
    }
    /// A control of the lighting panel: its writes sent as the panel sends them.
    void Send(std::vector<LightingWrite> writes) { SendLightingWrites(commands.get(), lighting, writes); }
    // For controls that may have nothing to write. The edits using this overload expect a write,
    // so an empty one fails the test; the assertion leaves only this helper, and the caller runs
    // on.
    void Send(std::optional<LightingWrite> write) {
        ASSERT_TRUE(write.has_value());
        Send(std::vector<LightingWrite>{*write});
    }

    ProfileStrings strings;
    LightingPanelState lighting;
    // Optional because these objects need the paths, commands or texts of the base fixture, which
    // are at hand only once its SetUp has run. The tests also replace the history to give it other
    // limits.
    std::optional<UserModeEditor> userModes;
    std::optional<MacroEditor> macros;
    std::optional<EditHistory> history;
};

// One row of the table below: prepare sets the scene, edit makes the change, and name is what the
// history must call it. With group set, the edit runs between BeginGroup and EndGroup and the step
// takes the given name instead of one worked out from the change.
struct EditCase {
    const char* what;
    std::function<void(EditHistoryTest&)> edit;
    std::string name; ///< the step's name in the menu
    bool group = false;
    /// What the edit starts from, made before it (and taken by the history without a step).
    std::function<void(EditHistoryTest&)> prepare = nullptr;
};

// The rows run in order on one fixture, and each starts where the redo of the one before ended.
// "Macro 1" is made in the second row, becomes "Fire" in the fourth and is deleted under that name
// later, so moving or removing a row changes what the following ones must expect.
TEST_F(EditHistoryTest, EveryKindOfEditIsUndoneAndRedoneByteForByte) {
    // Old values in the lighting names come from SetUp's record, such as brightness 3 and speed 2.
    // Report rates are chosen from 0 but named from 1: choice 2 reads "1 → 3".
    const EditCase cases[] = {
        {"a key's assignment",
         [](EditHistoryTest& t) {
             t.Dialog();
             t.ApplyKey(ROW_A, KeyChoiceOf(0x30));
         },
         "Key A → B"},
        {"a key on a new recorded macro",
         [](EditHistoryTest& t) {
             MacroEditor& editor = t.Dialog();
             editor.AddMacro();
             editor.InsertMacroEvent({40, 0x1E, DIRECTION_PRESS}, true);
             editor.InsertMacroEvent({0, 0x1E, DIRECTION_RELEASE}, true);
             KeyChoice choice;
             // The choice names no macro itself; the expected "Macro 1" shows that the one just
             // added in the editor is taken.
             choice.kind = KIND_MACRO;
             t.ApplyKey(ROW_C, choice);
         },
         "Key C → Macro 1"},
        {"a macro added",
         [](EditHistoryTest& t) {
             // Named "Macro 2" because the key edit above has already left "Macro 1" in the
             // WorkingSet.
             t.Dialog().AddMacro();
             ApplyMacroEdits(t.Context(), *t.macros);
         },
         "Add macro Macro 2"},
        {"a macro renamed",
         [](EditHistoryTest& t) {
             MacroEditor& editor = t.Dialog();
             editor.SelectMacro(0);
             editor.TypeName(u"Fire");
             ApplyMacroEdits(t.Context(), editor);
         },
         "Rename macro Macro 1 → Fire"},
        {"a macro's event edited",
         [](EditHistoryTest& t) {
             MacroEditor& editor = t.Dialog();
             editor.SelectMacro(0);
             // The pause is given as typed text and replaces the 40 recorded with the first event.
             editor.SetEventPause(0, "120");
             ApplyMacroEdits(t.Context(), editor);
         },
         "Edit macro Fire"},
        {"a macro recorded",
         [](EditHistoryTest& t) {
             MacroEditor& editor = t.Dialog();
             editor.SelectMacro(1);
             editor.InsertMacroEvent({50, 0x30, DIRECTION_PRESS}, true);
             editor.InsertMacroEvent({0, 0x30, DIRECTION_RELEASE}, true);
             ApplyMacroEdits(t.Context(), editor);
         },
         "Edit macro Macro 2"},
        {"a macro's repeats",
         [](EditHistoryTest& t) {
             MacroEditor& editor = t.Dialog();
             editor.SelectMacro(0);
             editor.SetCycles(5);
             ApplyMacroEdits(t.Context(), editor);
         },
         "Repeat macro Fire: 1 → 5"},
        {"a macro a key plays, deleted",
         [](EditHistoryTest& t) {
             MacroEditor& editor = t.Dialog();
             editor.SelectMacro(0);
             // Deleting a macro that a key plays asks first, so the answer has to be queued before
             // the call.
             t.harness->prompts.QueueAnswer(true);
             ASSERT_EQ(editor.DeleteCurrentMacro(), DeleteMacroResult::Deleted);
             ApplyMacroEdits(t.Context(), editor);
             // Key C played this macro and falls back to its default, so the undo has to bring
             // back both the macro and the key's assignment as one step.
             ASSERT_EQ(ActiveSlotRecord(t.Context(), ROW_C)->kind, KIND_DEFAULT);
         },
         "Delete macro Fire"},
        {"a colour mark", [](EditHistoryTest& t) { ASSERT_TRUE(ToggleColourMark(t.Context(), 5)); },
         "Color marks changed: 1"},
        {"a key that held a program's path",
         [](EditHistoryTest& t) {
             t.Dialog();
             // The new assignment replaces the program record made in prepare. Its path lives in
             // the text table, apart from the record, and the undo must restore both.
             t.ApplyKey(ROW_D, KeyChoiceOf(0x30));
         },
         "Key D → B", false,
         [](EditHistoryTest& t) {
             // As a restored profile file leaves it.
             std::lock_guard working(t.Context().workingLock);
             t.Context().working.image->SetRecord(RecordAddress(0, ROW_D), {KIND_PROGRAM, 0, 0, 0, 0});
             t.Context().working.texts.Set(RecordAddress(0, ROW_D), u"/usr/bin/true");
         }},
        {"the effect", [](EditHistoryTest& t) { t.Send(SelectEffect(t.lighting, 5)); }, "Effect: Wave → Breathing"},
        {"the brightness", [](EditHistoryTest& t) { t.Send(MoveBrightnessSlider(t.lighting, 5)); },
         "Brightness: 3 → 5"},
        {"the speed", [](EditHistoryTest& t) { t.Send(MoveSpeedSlider(t.lighting, 0)); }, "Speed: 2 → 0"},
        {"the direction", [](EditHistoryTest& t) { t.Send(std::vector{ChooseDirection(t.lighting, DIRECTION_FIRST)}); },
         "Direction"},
        {"the effect colour", [](EditHistoryTest& t) { t.Send(PickEffectColour(t.lighting, 0x0080FF)); }, "Color"},
        {"the multicolour flag", [](EditHistoryTest& t) { t.Send(std::vector{ToggleMulticolour(t.lighting)}); },
         "Multicolor"},
        {"the colour choice", [](EditHistoryTest& t) { t.Send(std::vector{ChooseColourChoice(t.lighting, 2)}); },
         "Color"},
        {"the report rate", [](EditHistoryTest& t) { t.Send(std::vector{ChooseReportRate(t.lighting, 2)}); },
         "Report rate: 1 → 3"},
        {"a painted key", [](EditHistoryTest& t) { t.userModes->PaintKey(LED_A); }, "Keys painted: 1"},
        {"the base colour", [](EditHistoryTest& t) { t.userModes->SetBaseColour(GREEN); }, "Base color"},
        {"the paint colour", [](EditHistoryTest& t) { t.userModes->SetPaintColour(WHITE); }, "Color"},
        {"the tool", [](EditHistoryTest& t) { t.userModes->SetTool(TOOL_BASE); }, "Paint with"},
        {"the user mode", [](EditHistoryTest& t) { t.userModes->SelectUserMode(1); }, "User mode: Gaming → Office"},
        {"a user mode's name", [](EditHistoryTest& t) { t.userModes->RenameUserMode("Work"); },
         "Rename user mode Office → Work"},
        {"the profile manager's list",
         [](EditHistoryTest& t) {
             ASSERT_TRUE(WriteProfileFileList(*t.harness->settings, std::vector<fs::path>{"/tmp/q/Evening.ktp"}));
         },
         "Add Evening to the profile list"},
        {"Default",
         [](EditHistoryTest& t) {
             // As the Default button does it: the keys of the slot, the lighting, the user modes.
             {
                 // The lock covers only the key records and is released at the end of this block,
                 // before the lighting and user mode calls.
                 std::lock_guard working(t.Context().workingLock);
                 for (unsigned index = 0; index < G_KEY_FIRST_RECORD + G_KEYS_PER_BANK; ++index) {
                     t.Context().working.image->SetRecord(RecordAddress(0, index), KeyAction{});
                 }
             }
             t.Send(SelectEffect(t.lighting, DefaultLightingSettings().mode));
             // Set before SendDefaultLighting, which is handed the panel state and not a separate
             // set of defaults.
             t.lighting.settings = DefaultLightingSettings();
             SendDefaultLighting(t.commands.get(), t.lighting);
             t.userModes->RestoreTemplate(0);
         },
         "Default", true},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.prepare) {
            c.prepare(*this);
            // Takes the prepared state as the new starting point. Otherwise Record would see
            // preparation and edit as one change, and the undo would go back past the snapshot
            // taken next.
            history->Reset(Targets(), AppliedState::Keep);
        }
        const CoreState before = State();
        if (c.group) {
            history->BeginGroup(c.name);
        }
        c.edit(*this);
        // Both calls return true only when they found a change and made a step of it.
        ASSERT_TRUE(c.group ? history->EndGroup(Targets()) : history->Record(Targets()));
        const CoreState after = State();
        // An edit without effect would pass the undo and redo comparisons below without proving
        // anything.
        ASSERT_NE(Differences(before, after), "") << "the edit changed nothing";
        EXPECT_EQ(history->UndoName(), c.name);
        // A new edit ends the chance to redo what was undone before it.
        EXPECT_FALSE(history->CanRedo());

        ASSERT_TRUE(history->Undo(Targets()));
        EXPECT_EQ(Differences(State(), before), "");
        EXPECT_EQ(history->RedoName(), c.name);
        ASSERT_TRUE(history->Redo(Targets()));
        EXPECT_EQ(Differences(State(), after), "");
        EXPECT_FALSE(history->Record(Targets())) << "an undo and a redo are no edits";
    }
}

TEST_F(EditHistoryTest, ThirtyRandomEditsUndoneGiveTheStartAndRedoneTheEnd) {
    // The fixed seed repeats the same edits on each run with one standard library. The standard
    // leaves the algorithm of uniform_int_distribution open, so another library may pick a
    // different sequence.
    std::mt19937 random(28);
    // Both ends are included, so a pick from a list must stop at its size minus one.
    const auto pick = [&random](int lowest, int highest) {
        return std::uniform_int_distribution<int>(lowest, highest)(random);
    };
    const std::vector<std::function<void()>> edits = {
        [&] {
            Dialog();
            ApplyKey(static_cast<unsigned>(pick(0x10, 0x19)), KeyChoiceOf(static_cast<KeyCode>(pick(0x1E, 0x26))));
        },
        [&] { ToggleColourMark(Context(), static_cast<unsigned>(pick(0, 103))); },
        [&] {
            MacroEditor& editor = Dialog();
            editor.AddMacro();
            editor.InsertMacroEvent({static_cast<std::uint32_t>(pick(0, 500)), 0x1E, DIRECTION_PRESS}, true);
            ApplyMacroEdits(Context(), editor);
        },
        [&] {
            MacroEditor& editor = Dialog();
            // Early in the sequence there may be no macro yet, and pick(0, -1) would break the
            // distribution's rule that the lower end is not above the upper.
            if (editor.MacroCount() > 0) {
                editor.SelectMacro(pick(0, static_cast<int>(editor.MacroCount()) - 1));
                editor.TypeName(u"M" + std::u16string(1, static_cast<char16_t>(u'a' + pick(0, 25))));
                ApplyMacroEdits(Context(), editor);
            }
        },
        [&] { SendLightingWrites(commands.get(), lighting, SelectEffect(lighting, pick(1, 18))); },
        [&] {
            // No write comes back when there is nothing to send, and this turn then changes
            // nothing.
            if (auto write = MoveBrightnessSlider(lighting, pick(0, 5))) {
                SendLightingWrites(commands.get(), lighting, std::vector{*write});
            }
        },
        [&] {
            SendLightingWrites(commands.get(), lighting,
                               PickEffectColour(lighting, static_cast<std::uint32_t>(pick(0, 0xFFFFFF))));
        },
        [&] { SendLightingWrites(commands.get(), lighting, std::vector{ChooseReportRate(lighting, pick(0, 3))}); },
        [&] {
            userModes->SetTool(pick(0, 1));
            // Picks among 105 entries, 0 to 104, so the list of key LEDs must have at least that
            // many.
            userModes->PaintKey(UserModeKeyLeds()[static_cast<std::size_t>(pick(0, 104))].ledIndex);
        },
        [&] { userModes->SetBaseColour(static_cast<std::uint32_t>(pick(0, 0xFFFFFF))); },
        [&] { userModes->SelectUserMode(pick(0, 9)); },
        [&] {
            const std::vector<fs::path> files = {"/tmp/q/" + std::to_string(pick(0, 99)) + ".ktp"};
            WriteProfileFileList(*harness->settings, files);
        },
    };
    const CoreState start = State();
    int recorded = 0;
    for (int n = 0; n < 30; ++n) {
        edits[static_cast<std::size_t>(pick(0, static_cast<int>(edits.size()) - 1))]();
        // An edit may pick the value already set; Record then returns false and makes no step.
        // That is why the steps are counted here and not taken to be 30.
        recorded += history->Record(Targets()) ? 1 : 0;
    }
    const CoreState end = State();
    // Guards the test's worth: if most picks changed nothing, undoing the few steps left would say
    // little.
    ASSERT_GT(recorded, 20);
    // Holds only if no step was joined with another and none was dropped by the history's default
    // limits.
    EXPECT_EQ(history->Steps().size(), static_cast<std::size_t>(recorded));
    while (history->CanUndo()) {
        ASSERT_TRUE(history->Undo(Targets()));
    }
    EXPECT_EQ(Differences(State(), start), "");
    while (history->CanRedo()) {
        ASSERT_TRUE(history->Redo(Targets()));
    }
    // The redo has to reach the end state from the steps alone, since no edit function runs again.
    EXPECT_EQ(Differences(State(), end), "");
}

TEST_F(EditHistoryTest, KeepsAtMostItsStepsAndBytesDroppingTheOldestFirst) {
    // Goes on rising through all parts of the test, as a new history does not reset the
    // WorkingSet. The 3 + 5 + 1 + 7 + 2 = 18 edits use the codes 0x10 to 0x21, each once.
    KeyCode next = 0x10;
    const auto editKeys = [this, &next](int count) {
        for (int n = 0; n < count; ++n) {
            Dialog();
            ApplyKey(ROW_A, KeyChoiceOf(next++)); // a key the last edit did not give
            // Recording after each key keeps the edits apart; recorded together they would be one
            // step and the counts below would be wrong.
            ASSERT_TRUE(history->Record(Targets()));
        }
    };
    // Five steps at most: of eight edits the first three can no longer be undone.
    history.emplace(*harness->texts, UndoLimits{5, std::size_t{64} << 20});
    // A history just built has to be given the current state before its first Record, so each
    // emplace in this test is followed by a Reset.
    history->Reset(Targets(), AppliedState::Applied);
    editKeys(3);
    // Eight edits less the five kept leave three that cannot be undone, so undoing all that is
    // left must end exactly here.
    const CoreState afterThree = State();
    editKeys(5);
    EXPECT_EQ(history->Steps().size(), 5u);
    while (history->CanUndo()) {
        history->Undo(Targets());
    }
    EXPECT_EQ(Differences(State(), afterThree), "");

    // Bytes: each key step holds the WorkingSet's image and key text table before and after it.
    history.emplace(*harness->texts, UndoLimits{100, 0});
    history->Reset(Targets(), AppliedState::Applied);
    editKeys(1);
    // Measured with a single step in the history and used to derive the next bound. With room for
    // three such steps, seven edits keep the last three and drop four, provided the key steps are
    // of equal size.
    const std::size_t oneStep = history->Bytes();
    history.emplace(*harness->texts, UndoLimits{100, 3 * oneStep});
    history->Reset(Targets(), AppliedState::Applied);
    editKeys(7);
    EXPECT_EQ(history->Steps().size(), 3u);
    EXPECT_LE(history->Bytes(), 3 * oneStep);

    // A step larger than the bound alone is kept: the last edit can always be undone.
    history.emplace(*harness->texts, UndoLimits{100, 1});
    history->Reset(Targets(), AppliedState::Applied);
    editKeys(2);
    // Even one step exceeds the bound of one byte. The second edit pushes out the first but stays
    // itself.
    EXPECT_EQ(history->Steps().size(), 1u);
    EXPECT_TRUE(history->CanUndo());
}

TEST_F(EditHistoryTest, ANameTypedCharacterByCharacterIsOneStepAndADragInAGroupIsOne) {
    const std::size_t steps = history->Steps().size();
    for (const char* typed : {"W", "Wo", "Wor", "Work"}) {
        userModes->RenameUserMode(typed);
        // True for each of the four names although they end up in one step: the result says that a
        // change was taken in, not that the number of steps grew.
        ASSERT_TRUE(history->Record(Targets()));
    }
    EXPECT_EQ(history->Steps().size(), steps + 1);
    EXPECT_EQ(history->UndoName(), "Rename user mode Gaming → Work");
    // After an undo the same typing is a step of its own.
    history->Undo(Targets());
    // The single undo goes back to the name before the first letter, not to "Wor".
    EXPECT_EQ(userModes->ModeNames(0)[0], "Gaming");
    userModes->RenameUserMode("X");
    history->Record(Targets());
    // Still one more than at the start: the undone step is gone, and "X" has taken its place
    // instead of being joined to it.
    EXPECT_EQ(history->Steps().size(), steps + 1);
    EXPECT_EQ(history->UndoName(), "Rename user mode Gaming → X");

    // A slider dragged over three positions: one step, and its undo writes the brightness alone back.
    history->BeginGroup();
    // The keyboard receives each position at once, while the history sees only the ends of the
    // group: 3 before it and 0 after it. The 4 and 5 appear in no step.
    for (int position : {4, 5, 0}) {
        Send(MoveBrightnessSlider(lighting, position));
        EXPECT_FALSE(history->Record(Targets())) << "nothing is recorded inside a group";
    }
    ASSERT_TRUE(history->EndGroup(Targets()));
    EXPECT_EQ(history->UndoName(), "Brightness: 3 → 0");
    // Taken right before the undo, so the reports of the drag itself are not counted.
    const std::size_t mark = sim->TraceMark();
    history->Undo(Targets());
    const std::vector<DeviceReport> writes = sim->WritesSince(mark);
    ASSERT_EQ(writes.size(), 3u) << "CMD_BEGIN, one write, CMD_END";
    EXPECT_EQ(writes[1][REPORT_COMMAND_OFFSET], CMD_WRITE_LIGHTING);
    // The keyboard and the panel must both be back at 3; the next line checks the panel's copy.
    EXPECT_EQ(Area(SIM_AREA_LIGHTING, LIGHTING_BLOCK_BYTES)[LIGHT_BRIGHTNESS_OFFSET], 3);
    EXPECT_EQ(lighting.settings.brightness, 3);
}

TEST_F(EditHistoryTest, AChangeFromOutsideEmptiesItAndAReadOfTheSameKeepsIt) {
    Send(MoveBrightnessSlider(lighting, 5));
    ASSERT_TRUE(history->Record(Targets()));
    const LightSwitchSetting lightSwitch(strings, Context().paths);

    // The same read again (a profile button of the slot shown): nothing changed outside.
    ASSERT_EQ(LoadLightingPanelState(commands.get(), lightSwitch, LightSwitchLoad::Exactly, lighting), 0);
    // The mask limits the comparison to the parts that were read again. False means they match
    // what the history last saw, so its steps still fit.
    EXPECT_FALSE(history->Resync(Targets(), PartBit(UndoPart::Lighting) | PartBit(UndoPart::UserModes)));
    EXPECT_TRUE(history->CanUndo());

    // Another program changed the keyboard's lighting: what could be undone is gone.
    const std::uint8_t brightness = 1;
    // Changes the keyboard alone. The panel learns of it only through the load that follows, which
    // therefore has to come before Resync.
    ASSERT_GT(sim->writeArea(SIM_AREA_LIGHTING, LIGHT_BRIGHTNESS_OFFSET, &brightness, 1), 0);
    ASSERT_EQ(LoadLightingPanelState(commands.get(), lightSwitch, LightSwitchLoad::Exactly, lighting), 0);
    EXPECT_TRUE(history->Resync(Targets(), PartBit(UndoPart::Lighting) | PartBit(UndoPart::UserModes)));
    EXPECT_FALSE(history->CanUndo());
    EXPECT_EQ(history->UndoName(), "");

    // The WorkingSet read again with another key: the keys' edits go, and what was read is applied.
    Dialog();
    ApplyKey(ROW_B, KeyChoiceOf(0x1E));
    ASSERT_TRUE(history->Record(Targets()));
    EXPECT_FALSE(history->WorkingSetApplied(Targets()));
    // The edit of key B was never sent, so reading the keyboard brings back its old assignment.
    // That differs from what the history last recorded, and Resync drops the steps.
    ASSERT_TRUE(LoadKeyboardConfiguration(Context()).Ok());
    EXPECT_TRUE(history->Resync(Targets(), PartBit(UndoPart::Working)));
    EXPECT_FALSE(history->CanUndo());
    // What has just been read from the keyboard counts as applied, though the edited WorkingSet a
    // few lines above did not.
    EXPECT_TRUE(history->WorkingSetApplied(Targets()));
}

TEST_F(EditHistoryTest, TellsWhetherAnUndoneWorkingSetIsTheAppliedOne) {
    EXPECT_TRUE(history->WorkingSetApplied(Targets()));
    Dialog();
    ApplyKey(ROW_A, KeyChoiceOf(0x30));
    history->Record(Targets());
    EXPECT_FALSE(history->WorkingSetApplied(Targets()));
    // Apply: the keyboard holds the edit; the step stays and its undo is unapplied again.
    history->MarkApplied(Targets());
    EXPECT_TRUE(history->WorkingSetApplied(Targets()));
    Send(MoveBrightnessSlider(lighting, 1));
    history->Record(Targets());
    history->Undo(Targets());
    EXPECT_TRUE(history->WorkingSetApplied(Targets())) << "a lighting step is no key change";
    // The second undo reaches the key step and takes key A back to its default, while the state
    // marked as applied still has B on it.
    history->Undo(Targets());
    EXPECT_FALSE(history->WorkingSetApplied(Targets()));
    EXPECT_EQ(ActiveSlotRecord(Context(), ROW_A)->kind, KIND_DEFAULT);
    history->Redo(Targets());
    // The redo arrives at the marked WorkingSet again, so the answer follows the contents and not
    // the number of steps taken.
    EXPECT_TRUE(history->WorkingSetApplied(Targets()));

    // A restore that was not sent whole: nothing is known to be applied.
    history->Reset(Targets(), AppliedState::NotApplied);
    // The WorkingSet is the same as a moment ago; only the state passed to Reset makes the answer
    // false.
    EXPECT_FALSE(history->WorkingSetApplied(Targets()));
}

} // namespace
} // namespace quorvel
