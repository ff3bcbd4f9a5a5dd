/*
 * Follows a key assignment from the dialog's choice to the stored record. KeyChoice holds what the
 * pages, lists and captured keystrokes selected, and BuildKeyRecord turns it into a record, or
 * into nothing when the old record should stay. ApplyKeySetting then joins this with the macro
 * editor: it writes the edited macros back, stores the record in the active slot and frees text
 * the key no longer needs. The fixture supplies a blank image and a known slot, and the editor has
 * to be loaded before anything is applied.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core_harness.h"
#include "macros/key_choice.h"
#include "macros/key_combination.h"
#include "macros/key_setting_apply.h"
#include "macros/macro_editor.h"
#include "scan_codes.h"
#include "text/language_texts.h"
#include "text/safe_format.h"

namespace quorvel::test {
namespace {

// Both arguments count from 0, so the last of these is the ninth G key in the second bank.
constexpr unsigned G1 = GKeyRecordIndex(0, 0);
constexpr unsigned G2 = GKeyRecordIndex(1, 0);
constexpr unsigned G9_BANK_B = GKeyRecordIndex(8, 1);

KeyChoice Single(KeyCode captured) {
    KeyChoice choice;
    choice.kind = KIND_KEY;
    choice.capturedCode = captured;
    return choice;
}

// The captured code stays 0 here, whereas a choice read from a stored mouse record carries that
// record's code as well.
KeyChoice Mouse(unsigned entry) {
    KeyChoice choice;
    choice.kind = KIND_KEY;
    choice.mouseOption = true;
    choice.mouseEntry = entry;
    return choice;
}

// The position goes to the function list for KIND_FUNCTION and to the multimedia list for any
// other kind; kinds without a list are built with position 0, so nothing stray is set for them.
KeyChoice OfKind(std::uint16_t kind, unsigned position = 0) {
    KeyChoice choice;
    choice.kind = kind;
    (kind == KIND_FUNCTION ? choice.functionPosition : choice.mediaPosition) = position;
    return choice;
}

// Three outcomes have to be told apart: a real assignment, the default record that clears the key,
// and no record at all. The last is for kinds this dialog cannot produce itself, such as a program
// loaded from a file, and means that the key keeps what it has.
TEST(BuildKeyRecord, FromEachPage) {
    const std::vector<MacroRecord> macros = {MakeMacro(4, u"four", 1), MakeMacro(9, u"nine", 1)};
    struct Case {
        const char* what;
        unsigned editIndex;
        KeyChoice choice;
        bool withMacros;
        int macroIndex;
        std::optional<KeyAction> record;
    };
    // A G key's record carries the key's own number in the second field: 0x0301 for G1, 0x0302 for
    // G2, 0x1309 for G9 in the second bank. A cleared G key keeps that number, but a macro
    // assignment replaces it with the cycles, here 7. The third field then holds the macro's id
    // and not its position, so index 1 gives 9. A given to itself becomes the default record,
    // while G1 given A is a real assignment. Positions one past a list also give the default.
    const Case cases[] = {
        {"A sends B", A, Single(B), true, -1, KeyAction{KIND_KEY, 0, B}},
        {"A given itself", A, Single(A), true, -1, KeyAction{}},
        {"nothing captured", A, Single(0), true, -1, KeyAction{}},
        {"right mouse button", A, Mouse(1), true, -1, KeyAction{KIND_KEY, 0, 0x172}},
        {"wheel down", C, Mouse(4), true, -1, KeyAction{KIND_KEY, 0, 0x162}},
        {"mouse entry past the list", C, Mouse(5), true, -1, KeyAction{}},
        {"G1 sends B", G1, Single(B), true, -1, KeyAction{KIND_KEY, 0x0301, B}},
        {"G1 given A keeps A", G1, Single(A), true, -1, KeyAction{KIND_KEY, 0x0301, A}},
        {"G9 of bank B multimedia", G9_BANK_B, OfKind(KIND_MEDIA, 3), true, -1, KeyAction{KIND_MEDIA, 0x1309, 3}},
        {"G1 macro: param is the cycles", G1, OfKind(KIND_MACRO), true, 1, KeyAction{KIND_MACRO, 7, 9}},
        {"macro without selection: the first", A, OfKind(KIND_MACRO), true, -1, KeyAction{KIND_MACRO, 7, 4}},
        {"macro page without macros", A, OfKind(KIND_MACRO), false, -1, KeyAction{}},
        {"G2 macro page without macros", G2, OfKind(KIND_MACRO), false, -1, KeyAction{KIND_DEFAULT, 0x0302, 0}},
        {"last multimedia key", B, OfKind(KIND_MEDIA, 17), true, -1, KeyAction{KIND_MEDIA, 0, 17}},
        {"multimedia past the list", B, OfKind(KIND_MEDIA, 18), true, -1, KeyAction{}},
        {"last function key", B, OfKind(KIND_FUNCTION, 10), true, -1, KeyAction{KIND_FUNCTION, 0, 10}},
        {"function past the list", B, OfKind(KIND_FUNCTION, 11), true, -1, KeyAction{}},
        {"cleared", B, OfKind(KIND_DEFAULT), true, -1, KeyAction{}},
        {"cleared G2", G2, OfKind(KIND_DEFAULT), true, -1, KeyAction{KIND_DEFAULT, 0x0302, 0}},
        {"program from a file", B, OfKind(KIND_PROGRAM), true, -1, std::nullopt},
        {"text block from a file", B, OfKind(KIND_TEXT), true, -1, std::nullopt},
        {"disabled", B, OfKind(KIND_DISABLED), true, -1, std::nullopt},
        {"stop macro", G1, OfKind(KIND_STOP_MACRO), true, -1, std::nullopt},
        {"unknown kind", B, OfKind(9), true, -1, std::nullopt},
    };
    for (const Case& c : cases) {
        // The vector is const, so the deduced span has const elements and both arms of the
        // conditional share one type. The empty span stands for a set without macros.
        const std::span<const MacroRecord> list = c.withMacros ? std::span(macros) : std::span<const MacroRecord>();
        EXPECT_EQ(BuildKeyRecord(c.editIndex, c.choice, list, c.macroIndex, 7), c.record) << c.what;
    }
}

TEST(KeyChoice, FromTheRecordTheDialogOpensFor) {
    struct Case {
        const char* what;
        KeyAction record;
        bool macroOnly;
        KeyChoice choice;
    };
    // An out-of-range multimedia position opens the list at its first entry, while building a
    // record from such a position gives the default. The program's value 0x30 must not end up as a
    // captured key, since for that kind it is an offset into text. With macro editing only, the
    // record is ignored and the macro page opens whatever the key does now.
    const Case cases[] = {
        {"nothing assigned", {}, false, {}},
        {"a key", {KIND_KEY, 0, B}, false, Single(B)},
        {"a mouse button",
         {KIND_KEY, 0, 0x173},
         false,
         [] {
             KeyChoice c = Mouse(2);
             c.capturedCode = 0x173;
             return c;
         }()},
        {"multimedia", {KIND_MEDIA, 0, 5}, false, OfKind(KIND_MEDIA, 5)},
        {"multimedia past the list", {KIND_MEDIA, 0, 25}, false, OfKind(KIND_MEDIA, 0)},
        {"function key", {KIND_FUNCTION, 0, 10}, false, OfKind(KIND_FUNCTION, 10)},
        {"a program's text offset is no key", {KIND_PROGRAM, 0, 0x30}, false, OfKind(KIND_PROGRAM)},
        {"macro editing only", {KIND_KEY, 0x0309, B}, true, OfKind(KIND_MACRO)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyChoice::FromRecord(c.record, c.macroOnly), c.choice) << c.what;
    }
}

// The returned flag tells whether the choice changed, so it must be false when the page is already
// open. An unassigned key counts as being on the single key page: choosing that page changes
// nothing and the kind stays KIND_DEFAULT until a key or an option is chosen.
TEST(KeyChoice, PageButtonsAndClear) {
    struct Case {
        const char* what;
        KeyChoice start;
        std::uint16_t page; // 0: Clear
        bool changed;
        std::uint16_t kindAfter;
    };
    const Case cases[] = {
        {"single key from nothing assigned", {}, KIND_KEY, false, KIND_DEFAULT},
        {"single key from a key", Single(B), KIND_KEY, false, KIND_KEY},
        {"single key from a macro", OfKind(KIND_MACRO), KIND_KEY, true, KIND_KEY},
        {"macro from a key", Single(B), KIND_MACRO, true, KIND_MACRO},
        {"macro from the macro page", OfKind(KIND_MACRO), KIND_MACRO, false, KIND_MACRO},
        {"multimedia from a program", OfKind(KIND_PROGRAM), KIND_MEDIA, true, KIND_MEDIA},
        {"function from multimedia", OfKind(KIND_MEDIA), KIND_FUNCTION, true, KIND_FUNCTION},
        {"no such page", Single(B), 5, false, KIND_KEY},
        {"clear a key", Single(B), 0, true, KIND_DEFAULT},
        {"clear a mouse button", Mouse(3), 0, true, KIND_DEFAULT},
        {"clear from the macro page", OfKind(KIND_MACRO), 0, true, KIND_DEFAULT},
        {"clear nothing assigned", {}, 0, false, KIND_DEFAULT},
        {"clear a program from a file", OfKind(KIND_PROGRAM), 0, true, KIND_DEFAULT},
    };
    for (const Case& c : cases) {
        KeyChoice choice = c.start;
        const bool changed = c.page == 0 ? choice.Clear() : choice.ChoosePage(c.page);
        EXPECT_EQ(changed, c.changed) << c.what;
        EXPECT_EQ(choice.kind, c.kindAfter) << c.what;
        // Resetting the kind alone would not be enough: the old key or the mouse tick would come
        // back as soon as the kind became KIND_KEY again.
        if (c.page == 0 && c.kindAfter == KIND_DEFAULT) {
            EXPECT_EQ(choice.capturedCode, 0) << c.what;
            EXPECT_FALSE(choice.mouseOption) << c.what;
        }
    }
}

TEST(KeyChoice, OptionsAndLists) {
    KeyChoice choice = OfKind(KIND_DEFAULT);
    // Ticking the option on an unassigned key is already a choice, so the kind moves to KIND_KEY;
    // ticking it again reports no change.
    EXPECT_TRUE(choice.ChooseOption(true));
    EXPECT_EQ(choice.kind, KIND_KEY);
    EXPECT_FALSE(choice.ChooseOption(true));
    EXPECT_TRUE(choice.ChooseMouseEntry(4));
    EXPECT_FALSE(choice.ChooseMouseEntry(4));
    EXPECT_FALSE(choice.ChooseMouseEntry(5));
    // The refused entry 5 must not disturb the valid one chosen before it. The same holds for the
    // two positions checked last.
    EXPECT_EQ(choice.mouseEntry, 4u);
    EXPECT_TRUE(choice.ChooseMediaPosition(17));
    EXPECT_FALSE(choice.ChooseMediaPosition(18));
    EXPECT_TRUE(choice.ChooseFunctionPosition(10));
    EXPECT_FALSE(choice.ChooseFunctionPosition(11));
    EXPECT_EQ(choice.mediaPosition, 17u);
    EXPECT_EQ(choice.functionPosition, 10u);
}

// Ticking "Mouse function" and unticking it again gives back the key captured before; a mouse
// function read from the record is no key to give back.
TEST(KeyChoice, TheCapturedKeyOutlastsTheMouseOption) {
    KeyChoice choice = Single(B);
    EXPECT_TRUE(choice.ChooseOption(true));
    EXPECT_EQ(choice.capturedCode, B);
    EXPECT_TRUE(choice.ChooseOption(false));
    // The comparison covers the whole choice, so no trace of the mouse option may remain.
    EXPECT_EQ(choice, Single(B));

    // Reading this record sets the captured code to 0x173 along with the mouse option, so
    // unticking has to reset the code to 0 or the mouse button would pass for a key.
    KeyChoice mouse = KeyChoice::FromRecord({KIND_KEY, 0, 0x173}, false);
    ASSERT_TRUE(mouse.mouseOption);
    EXPECT_TRUE(mouse.ChooseOption(false));
    EXPECT_EQ(mouse.capturedCode, 0);
    EXPECT_EQ(mouse.mouseEntry, 2u) << "the mouse list keeps its entry for the next tick";
}

// The keys held while a key is captured: a key pressed with others held was typed as a combination,
// of which one key keeps only the last.
TEST(HeldKeys, TellTheKeysHeldBesidesTheOneCaptured) {
    // These are set 1 scan codes, with the left-hand Ctrl and Shift.
    constexpr KeyCode CTRL = 0x1D, SHIFT = 0x2A, F5 = 0x3F;
    struct Stroke {
        KeyCode code;
        bool released;
        bool repeat;
        std::vector<KeyCode> besides; // the keys held besides `code` before the stroke
    };
    // Each stroke lists what was held before it, in the order of pressing. The key asked about is
    // left out even when it is down, which is why a repeated Ctrl reports nothing besides itself.
    // Only a release that is not marked as a repeat lets a key go.
    const struct {
        const char* what;
        std::vector<Stroke> strokes;
    } cases[] = {
        {"a key alone", {{F5, false, false, {}}, {F5, true, false, {}}, {F5, false, false, {}}}},
        {"Ctrl+Shift+F5", {{CTRL, false, false, {}}, {SHIFT, false, false, {CTRL}}, {F5, false, false, {CTRL, SHIFT}}}},
        {"a repeat is no second key, the release between repeats lets nothing go",
         {{CTRL, false, false, {}}, {CTRL, false, true, {}}, {CTRL, true, true, {}}, {F5, false, false, {CTRL}}}},
        {"released modifiers are no longer held",
         {{CTRL, false, false, {}}, {CTRL, true, false, {}}, {F5, false, false, {}}}},
        {"a release of a key pressed elsewhere changes nothing", {{SHIFT, true, false, {}}, {F5, false, false, {}}}},
    };
    for (const auto& c : cases) {
        HeldKeys held;
        for (const Stroke& stroke : c.strokes) {
            // The question comes before the stroke is recorded, because the held keys must be
            // those from before this stroke.
            EXPECT_EQ(held.Besides(stroke.code), stroke.besides) << c.what << ": " << stroke.code;
            held.Keystroke(stroke.code, stroke.released, stroke.repeat);
        }
    }
    // Clearing has to forget Ctrl although its release was never seen; otherwise the next key
    // would look like part of a combination.
    HeldKeys held;
    held.Keystroke(CTRL, false, false);
    held.Clear();
    EXPECT_TRUE(held.Besides(F5).empty());
}

TEST(HeldKeys, TheCombinationTextNamesTheKeysAndTheOneTaken) {
    CoreHarness core;
    const std::string text = CombinationText(*core.texts, std::vector<KeyCode>{0x1D, 0x2A}, 0x3F);
    // Both sides use the same language text, so this alone would also pass if that text had no
    // place for the keys. The two checks below close that gap by looking at the finished text.
    EXPECT_EQ(text, FillStrings(core.texts->Text("KEY_COMBINATION_ONE_KEY"), {"Left Ctrl+Left Shift+F5", "F5"}));
    EXPECT_EQ(text.find('%'), std::string::npos) << text;
    EXPECT_NE(text.find("Left Ctrl+Left Shift+F5"), std::string::npos) << text;
}

TEST(KeyChoice, KeyCapture) {
    struct Case {
        const char* what;
        KeyChoice start;
        KeyCode code;
        bool released;
        bool autoRepeat;
        CaptureResult result;
        KeyCode capturedAfter;
    };
    // The first member says whether the keystroke goes on to the dialog, the second whether a key
    // was taken. Swallowed without being taken is the outcome for strokes that belong to the
    // capture but must not change it.
    const CaptureResult pass{KeyHandling::Pass, false};
    const CaptureResult taken{KeyHandling::Swallow, false};
    const CaptureResult captured{KeyHandling::Swallow, true};
    // A normal key is taken when pressed, and its release and repeats are swallowed so that they
    // neither replace the key nor act elsewhere. Print Screen is the exception, taken on release.
    // Unknown and multimedia keys pass and leave the earlier key A in place. With the mouse option
    // ticked a key is swallowed but not taken, and on the macro page it passes.
    const Case cases[] = {
        {"press", {}, B, false, false, captured, B},
        {"release", Single(A), B, true, false, taken, A},
        {"auto-repeat", Single(A), B, false, true, taken, A},
        {"Print Screen released", Single(A), 0x137, true, false, captured, 0x137},
        {"left Windows", {}, 0x15B, false, false, captured, 0x15B},
        {"unknown key", Single(A), 0, false, false, pass, A},
        {"multimedia key", Single(A), 0x130, false, false, pass, A},
        {"mouse option", Mouse(0), B, false, false, taken, 0},
        {"macro page", OfKind(KIND_MACRO), B, false, false, pass, 0},
    };
    for (const Case& c : cases) {
        KeyChoice choice = c.start;
        EXPECT_EQ(choice.Capture(c.code, c.released, c.autoRepeat), c.result) << c.what;
        EXPECT_EQ(choice.capturedCode, c.capturedAfter) << c.what;
        if (c.result.captured) {
            EXPECT_EQ(choice.kind, KIND_KEY) << c.what;
        }
    }
}

// Slot 1 is set as the cached active slot, so applying has a slot to write to without a keyboard.
// Using 1 rather than 0 also exposes code that writes to the first slot by mistake.
class ApplyKeySettingTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness.context->activeSlotCache = 1;
        harness.context->working.image = MakeBlankImage();
    }

    // Reads the image directly, so it must not be called once a case has reset the image.
    KeyAction Record(unsigned slot, unsigned index) const {
        return harness.context->working.image->Record(RecordAddress(slot, index));
    }

    KeyApplyResult Apply(unsigned editIndex, const KeyChoice& choice) {
        return ApplyKeySetting(*harness.context, editor, editIndex, choice);
    }

    // The editor is built from this harness's context, so the harness has to be declared first; it
    // is then also destroyed last.
    CoreHarness harness;
    MacroEditor editor{*harness.context};
};

TEST_F(ApplyKeySettingTest, WritesTheActiveSlotAndReportsChanges) {
    // The last two numbers are the colour mark 1 and the spare 9. They are not part of the choice,
    // so each write in this case has to carry them over.
    harness.context->working.image->SetRecord(RecordAddress(1, A), {KIND_MEDIA, 0, 4, 1, 9});
    editor.Load();
    KeyApplyResult result = Apply(A, Single(B));
    EXPECT_EQ(result.status, KeyApplyStatus::Written);
    EXPECT_TRUE(result.Changed());
    EXPECT_EQ(Record(1, A), (KeyAction{KIND_KEY, 0, B, 1, 9})) << "colour mark and spare stay";
    EXPECT_EQ(result.record, Record(1, A));
    EXPECT_EQ(Record(0, A), KeyAction{}) << "other slots untouched";
    EXPECT_EQ(Record(2, A), KeyAction{});

    result = Apply(A, Single(B));
    EXPECT_EQ(result.status, KeyApplyStatus::Written);
    // Written and changed are separate answers: a repeated choice is stored successfully but
    // leaves nothing new to save.
    EXPECT_FALSE(result.Changed()) << "the same choice again";

    KeyChoice captured = KeyChoice::FromRecord(Record(1, A), false);
    // Capturing the edited key itself means that it has no assignment, so the record goes back to
    // the default while 1 and 9 stay.
    captured.Capture(A, false, false); // the key being edited
    EXPECT_TRUE(Apply(A, captured).recordChanged);
    EXPECT_EQ(Record(1, A), (KeyAction{KIND_DEFAULT, 0, 0, 1, 9}));
}

TEST_F(ApplyKeySettingTest, FreesTheTextOfAKeyLoadedFromAFile) {
    WorkingSet& working = harness.context->working;
    working.image->SetRecord(RecordAddress(1, C), {KIND_PROGRAM, 0, 0, 0, 0});
    working.texts.Set(RecordAddress(1, C), u"/usr/bin/true"); // 14 characters with the terminator
    working.image->SetRecord(RecordAddress(1, B), {KIND_KEY, 0, A, 0, 0});
    working.texts.Set(RecordAddress(1, B), u"left"); // a leftover text on a key record
    working.texts.Set(RecordAddress(0, C), u"other slot");
    // Taken after the three texts are set, so that each later check can subtract just the bytes
    // freed.
    const std::uint64_t total = working.TextTotal();
    editor.Load();

    // Opened and applied without a choice: the program and its text stay.
    KeyApplyResult result = Apply(C, KeyChoice::FromRecord(Record(1, C), false));
    // A program kind builds no record, so both the record and its text must survive an apply that
    // follows no choice.
    EXPECT_EQ(result.status, KeyApplyStatus::Kept);
    EXPECT_FALSE(result.Changed());
    EXPECT_EQ(working.TextTotal(), total);

    KeyChoice choice = KeyChoice::FromRecord(Record(1, C), false);
    // The plain key option is chosen before the key is pressed, which moves the choice off the
    // program kind.
    choice.ChooseOption(false);
    choice.Capture(B, false, false);
    result = Apply(C, choice);
    EXPECT_TRUE(result.recordChanged);
    EXPECT_EQ(Record(1, C).kind, KIND_KEY);
    EXPECT_FALSE(working.texts.Text(RecordAddress(1, C)));
    // The path has 13 characters and a terminator, at two bytes each: 28 bytes.
    EXPECT_EQ(working.TextTotal(), total - 28);

    // Writing the same record again still frees a leftover text: that alone is a change.
    result = Apply(B, Single(A));
    EXPECT_TRUE(result.recordChanged);
    EXPECT_EQ(Record(1, B), (KeyAction{KIND_KEY, 0, A, 0, 0}));
    // "left" takes 5 characters with its terminator, so 10 more bytes go. The record itself was
    // already the same, which is why the change must be reported for the text.
    EXPECT_EQ(working.TextTotal(), total - 28 - 10);
    EXPECT_TRUE(working.texts.Text(RecordAddress(0, C)));
}

TEST_F(ApplyKeySettingTest, MacroAssignments) {
    harness.context->working.macros = {MakeMacro(1, u"one", 2), MakeMacro(2, u"two", 2)};
    harness.context->working.image->SetRecord(RecordAddress(1, B), {KIND_MACRO, 1, 2, 0, 0});
    editor.Load();

    // The G key plays the macro shown on the page, as often as the cycles edit says.
    const KeyChoice macro = KeyChoice::FromRecord(Record(1, G1), true);
    // The record of B names macro id 2, which sits at index 1 in the editor; ids and indexes must
    // not be mixed up.
    ASSERT_TRUE(editor.SelectMacro(MacroToShow(editor, Record(1, B))));
    EXPECT_EQ(editor.CurrentMacro(), 1) << "the macro the key plays";
    editor.SetCycles(CyclesFromText("12"));
    KeyApplyResult result = Apply(G1, macro);
    EXPECT_EQ(Record(1, G1), (KeyAction{KIND_MACRO, 12, 2, 0, 0}));

    // Deleting that macro and adding one that takes its id: both keys lose their assignment.
    harness.prompts.QueueAnswer(true);
    ASSERT_EQ(editor.DeleteCurrentMacro(), DeleteMacroResult::Deleted);
    editor.AddMacro();
    ASSERT_EQ(editor.Macro(1).MacroId(), 2);
    // Applying an unrelated key is enough to write the macros back. B and G1 still hold id 2,
    // which now belongs to a different macro, so both must be cleared or they would play the new
    // one. The cleared G key gets its number 0x0301 back in place of the 12 cycles.
    result = Apply(A, Single(C));
    EXPECT_TRUE(result.macrosChanged);
    EXPECT_EQ(result.writeBack.clearedRecords, (std::vector<unsigned>{RecordAddress(1, B), RecordAddress(1, G1)}));
    EXPECT_EQ(Record(1, B).kind, KIND_DEFAULT);
    EXPECT_EQ(Record(1, G1), (KeyAction{KIND_DEFAULT, 0x0301, 0, 0, 0}));
    EXPECT_EQ(Record(1, A), (KeyAction{KIND_KEY, 0, C, 0, 0}));

    // With every macro deleted the macro page stores the default.
    while (editor.MacroCount() > 0) {
        harness.prompts.QueueAnswer(true);
        editor.DeleteCurrentMacro();
    }
    EXPECT_EQ(MacroToShow(editor, Record(1, B)), -1);
    result = Apply(G2, OfKind(KIND_MACRO));
    EXPECT_EQ(Record(1, G2), (KeyAction{KIND_DEFAULT, 0x0302, 0, 0, 0}));
    EXPECT_TRUE(harness.context->working.macros.empty());
}

// Macro edits are stored before the slot, the record index and the image are looked at, so a
// failure in any of these still keeps the macros. The count grows from 1 to 2 across the failing
// calls to show it.
TEST_F(ApplyKeySettingTest, WithoutSlotOrImageOnlyTheMacrosAreWritten) {
    editor.Load();
    editor.AddMacro();
    harness.context->activeSlotCache = -1; // no keyboard to ask
    KeyApplyResult result = Apply(A, Single(B));
    EXPECT_EQ(result.status, KeyApplyStatus::SlotUnknown);
    EXPECT_TRUE(result.macrosChanged);
    EXPECT_EQ(harness.context->working.macros.size(), 1u);
    // With the slot unknown, no slot may be guessed, so the key is checked in each of them.
    for (unsigned slot = 0; slot < PROFILE_BLOCK_COUNT; ++slot) {
        EXPECT_EQ(Record(slot, A), KeyAction{});
    }

    harness.context->activeSlotCache = 1;
    // Record indexes start at 0, so the record count itself is the first index out of range.
    EXPECT_EQ(Apply(PROFILE_BLOCK_RECORDS, Single(B)).status, KeyApplyStatus::NoSuchRecord);
    harness.context->working.image.reset();
    editor.AddMacro();
    result = Apply(A, Single(B));
    EXPECT_EQ(result.status, KeyApplyStatus::NoImage);
    EXPECT_EQ(harness.context->working.macros.size(), 2u);
}

} // namespace
} // namespace quorvel::test
