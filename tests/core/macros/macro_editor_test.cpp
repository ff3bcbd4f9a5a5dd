/*
 * Drives a MacroEditor against a harness context and checks names, rows, selection, results and
 * prompts. Tests that need macros put them in the working set before Load, because the editor
 * works on its own copy from there on. Edits stay in that copy until WriteBackMacros stores them
 * and adjusts the key records of the profile image, or Discard drops them. Answers to questions
 * are queued before the call that asks. Two tests without the fixture check how typed pauses and
 * cycle counts are parsed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core_harness.h"
#include "macros/macro_block.h"
#include "macros/macro_editor.h"
#include "scan_codes.h"
#include "text/safe_format.h"

namespace quorvel::test {
namespace {

class MacroEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Slot 1 is the active one, so Play(1, ...) assigns keys of the active profile. The image
        // has to exist before Play or Record is called, since both dereference it.
        harness.context->activeSlotCache = 1;
        harness.context->working.image = MakeBlankImage();
    }

    std::vector<std::u16string> Names() const {
        std::vector<std::u16string> names;
        for (std::size_t i = 0; i < editor.MacroCount(); ++i) {
            names.push_back(editor.Macro(i).Name());
        }
        return names;
    }

    // Takes the list as an argument, unlike Names, because it is used on the working set after a
    // write-back and not on the editor's copy.
    std::vector<std::uint16_t> Ids(const std::vector<MacroRecord>& macros) const {
        std::vector<std::uint16_t> ids;
        for (const MacroRecord& macro : macros) {
            ids.push_back(macro.MacroId());
        }
        return ids;
    }

    std::vector<MacroEvent> Rows() const {
        std::vector<MacroEvent> rows;
        for (std::size_t i = 0; i < editor.EventCount(); ++i) {
            rows.push_back(editor.Event(i));
        }
        return rows;
    }

    /// A key of slot `slot` playing macro `id`.
    void Play(unsigned slot, unsigned index, std::uint32_t id) {
        // The id goes into the code field. The nonzero fields around it let the write-back test
        // tell what is cleared (the 3) from what is kept (the colour mark 1).
        harness.context->working.image->SetRecord(RecordAddress(slot, index), {KIND_MACRO, 3, id, 1, 0});
    }

    // Reads the context's image and not the editor, so an edit shows here only once the write-back
    // has stored it.
    KeyAction Record(unsigned slot, unsigned index) const {
        return harness.context->working.image->Record(RecordAddress(slot, index));
    }

    CoreHarness harness;
    // Declared after the harness because its initializer dereferences harness.context. Members are
    // destroyed in reverse order, so the harness also outlives the editor.
    MacroEditor editor{*harness.context};
};

// The number in a default name comes from a counter that starts over when the last macro is
// deleted. Ids are given separately, here 1 to 3 for positions 0 to 2.
TEST_F(MacroEditorTest, DefaultNamesCountFromOneAgainOnceTheListWasEmpty) {
    editor.Load();
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(editor.AddMacro(), AddMacroResult::Added);
    }
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Macro 1", u"Macro 2", u"Macro 3"}));
    EXPECT_EQ(editor.CurrentMacro(), 2);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(editor.Macro(i).MacroId(), i + 1);
        EXPECT_EQ(editor.Macro(i).Cycles(), 1);
        EXPECT_EQ(editor.Macro(i).NewSinceApply(), 1u);
    }
    editor.AddMacro();
    EXPECT_EQ(editor.Macro(3).Name(), u"Macro 4");

    // Deleting makes the macro before the current one, so the four go from the last to the first
    // and the index ends at -1. ASSERT leaves the test if a deletion fails; with EXPECT the loop
    // would not end.
    while (editor.MacroCount() > 0) {
        ASSERT_EQ(editor.DeleteCurrentMacro(), DeleteMacroResult::Deleted);
    }
    EXPECT_EQ(editor.CurrentMacro(), -1);
    editor.AddMacro();
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Macro 1"}));
    EXPECT_TRUE(harness.prompts.Log().empty()) << "new macros are deleted without asking";
}

// A number is taken as soon as a name starts with the default text for it, whatever follows, so
// "Macro 20" blocks 2 and the count goes on at 3.
TEST_F(MacroEditorTest, DefaultNamesSkipNumbersThatBeginAName) {
    harness.context->working.macros = {MakeMacro(1, u"mACRO 1 (old)", 0), MakeMacro(2, u"Macro 20", 0)};
    editor.Load();
    editor.AddMacro();
    editor.AddMacro();
    EXPECT_EQ(editor.Macro(2).Name(), u"Macro 3") << "1 begins the first name ignoring case, 2 the second";
    // The id matches the number in the name only by coincidence: it is the lowest free one, with 1
    // and 2 in use.
    EXPECT_EQ(editor.Macro(2).MacroId(), 3);
    EXPECT_EQ(editor.Macro(3).Name(), u"Macro 4");
}

TEST_F(MacroEditorTest, AHundredMacrosAreTheMost) {
    for (std::uint16_t id = 1; id <= MAX_MACROS; ++id) {
        harness.context->working.macros.push_back(MakeMacro(id, u"m", 0));
    }
    editor.Load();
    EXPECT_EQ(editor.AddMacro(), AddMacroResult::ListFull);
    EXPECT_EQ(editor.MacroCount(), MAX_MACROS);
    ASSERT_EQ(harness.prompts.Log().size(), 1u);
    EXPECT_EQ(harness.prompts.Log()[0].text, FillNumber(harness.context->Text("MACRO_ERR_MAX"), 100));
    // If the text had no place for the number, both sides of the comparison above would be equal
    // without it, so the digits are looked for as well.
    EXPECT_NE(harness.prompts.Log()[0].text.find("100"), std::string::npos);
}

// Macro 2 is deleted and a new macro gets its id while keys in the image still hold 2. Those keys
// must end up with no macro instead of playing the new one. A key without an id must be given the
// id of the macro it plays.
TEST_F(MacroEditorTest, DeletedIdIsReusedAndItsKeysLoseTheirAssignmentOnWriteBack) {
    harness.context->working.macros = {MakeMacro(1, u"one", 2), MakeMacro(2, u"two", 4), MakeMacro(3, u"three", 6)};
    Play(1, A, 2);                     // the active slot: deleting asks
    Play(0, GKeyRecordIndex(0, 1), 2); // G1 of bank B in another slot
    Play(2, B, 0x20002);               // the id is the code's low 16 bits
    Play(1, C, 3);                     // another macro, kept
    Play(1, GKeyRecordIndex(4, 0), 0); // no id: plays the first macro
    // This code sits in a key record and not in a macro record, so the write-back must leave it as
    // it is.
    const std::uint32_t untouched = 0x12345;
    harness.context->working.image->SetRecord(RecordAddress(1, 0x20), {KIND_KEY, 0, untouched, 0, 0});
    editor.Load();

    ASSERT_TRUE(editor.SelectMacro(1));
    // Key A of the active slot plays macro 2, so the delete asks during the call and the answer
    // must already be waiting.
    harness.prompts.QueueAnswer(true);
    ASSERT_EQ(editor.DeleteCurrentMacro(), DeleteMacroResult::Deleted);
    ASSERT_EQ(harness.prompts.Log().size(), 1u);
    // The question names every key the write-back below clears, whatever its slot or bank.
    EXPECT_EQ(harness.prompts.Log()[0].text,
              FillString(harness.context->Text("MACRO_DELETE_CONFIRM_OF_KEYS"),
                         "Profile 1: G1 of bank B; Profile 2: A; Profile 3: B"));
    EXPECT_EQ(editor.CurrentMacro(), 0) << "the macro before the deleted one";
    editor.AddMacro();
    EXPECT_EQ(editor.Macro(2).MacroId(), 2) << "the lowest free id";
    EXPECT_EQ(Record(1, A).kind, KIND_MACRO) << "nothing changes before the write-back";

    // At this point id 2 belongs to a macro whose NewSinceApply is 1, so the keys that hold it
    // were assigned to the deleted macro.
    const MacroWriteBack result = editor.WriteBackMacros();
    // Slot 0 is expected first although slot 1 was assigned first: the list goes slot by slot and
    // not by order of assignment.
    EXPECT_EQ(result.clearedRecords, (std::vector<unsigned>{RecordAddress(0, GKeyRecordIndex(0, 1)),
                                                            RecordAddress(1, A), RecordAddress(2, B)}));
    // Code 0 plays the first macro by position. The write-back stores that macro's id, 1, so the
    // key now names it.
    EXPECT_EQ(result.reassignedRecords, (std::vector<unsigned>{RecordAddress(1, GKeyRecordIndex(4, 0))}));
    EXPECT_EQ(Record(1, A), (KeyAction{KIND_DEFAULT, 0, 0, 1, 0})) << "colour mark kept";
    // A cleared G key gets a code of its own in the second field, where the plain key A above gets
    // 0.
    EXPECT_EQ(Record(0, GKeyRecordIndex(0, 1)), (KeyAction{KIND_DEFAULT, 0x1301, 0, 1, 0})) << "G code back";
    EXPECT_EQ(Record(2, B).kind, KIND_DEFAULT);
    EXPECT_EQ(Record(1, C), (KeyAction{KIND_MACRO, 3, 3, 1, 0}));
    EXPECT_EQ(Record(1, GKeyRecordIndex(4, 0)).code, 1u);
    EXPECT_EQ(Record(1, 0x20).code, untouched);

    const std::vector<MacroRecord>& working = harness.context->working.macros;
    // The new macro was appended, so the order is that of the list and not of the ids.
    EXPECT_EQ(Ids(working), (std::vector<std::uint16_t>{1, 3, 2}));
    for (const MacroRecord& macro : working) {
        EXPECT_EQ(macro.NewSinceApply(), 0u);
    }
    EXPECT_EQ(working[0], editor.Macro(0));

    // Applied once, the new macro 2 is an ordinary macro: keys may play it, and a second write-back
    // leaves them.
    Play(1, A, 2);
    EXPECT_FALSE(editor.WriteBackMacros().RecordsChanged());
    EXPECT_EQ(Record(1, A).kind, KIND_MACRO);
}

// No answer is queued here, and the test relies on the harness then answering no. The question
// comes up because key A of the active slot plays the macro. Without a current macro the result is
// a different one from a refusal.
TEST_F(MacroEditorTest, DeleteAnsweredNoKeepsTheMacro) {
    harness.context->working.macros = {MakeMacro(1, u"one", 2)};
    Play(1, A, 1);
    editor.Load();
    editor.SelectMacro(0);
    EXPECT_EQ(editor.DeleteCurrentMacro(), DeleteMacroResult::Kept);
    EXPECT_EQ(editor.MacroCount(), 1u);
    editor.SelectMacro(-1);
    EXPECT_EQ(editor.DeleteCurrentMacro(), DeleteMacroResult::NoCurrentMacro);
}

// TypeName renames the current macro. With an empty list it creates one instead, which becomes
// current, gets id 1 and counts as new; an empty name does neither.
TEST_F(MacroEditorTest, TypedNamesRenameOrCreate) {
    editor.Load();
    EXPECT_FALSE(editor.TypeName(u""));
    EXPECT_TRUE(editor.TypeName(u"Jump"));
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Jump"}));
    EXPECT_EQ(editor.CurrentMacro(), 0);
    EXPECT_EQ(editor.Macro(0).MacroId(), 1);
    EXPECT_EQ(editor.Macro(0).NewSinceApply(), 1u);

    EXPECT_TRUE(editor.TypeName(std::u16string(300, u'x')));
    EXPECT_EQ(editor.Macro(0).Name().size(), MACRO_NAME_MAX_CHARS);

    editor.AddMacro();
    EXPECT_EQ(editor.Macro(1).Name(), u"Macro 1") << "typing a name does not count";
    // The list is not empty now, so no macro is created, and with none current the name goes
    // nowhere.
    editor.SelectMacro(-1);
    EXPECT_FALSE(editor.TypeName(u"lost")) << "renaming needs a current macro";
    EXPECT_EQ(editor.MacroCount(), 2u);
}

// A row's delayMs is the pause after it, while the pause passed to InsertMacroEvent is the one
// before the new event. Inserting therefore gives it to the row before, and the new row takes over
// the pause that row had. The first insert has no row before it, so its 30 is dropped.
TEST_F(MacroEditorTest, EveryEventCarriesThePauseThatFollowsIt) {
    editor.Load();
    editor.AddMacro();
    ASSERT_TRUE(editor.InsertMacroEvent({30, A, DIRECTION_PRESS}, false));
    EXPECT_EQ(Rows(), (std::vector<MacroEvent>{{0, A, DIRECTION_PRESS}})) << "the first row gets pause 0";
    // Row 0 had pause 0 and takes the 120; the new last row gets that 0.
    editor.InsertMacroEvent({120, A, 7}, false);
    EXPECT_EQ(Rows(), (std::vector<MacroEvent>{{120, A, DIRECTION_PRESS}, {0, A, DIRECTION_PRESS}}))
        << "a direction above 1 is a press";
    EXPECT_EQ(editor.SelectedEvent(), -1) << "only recorded rows are selected";

    // From the recorder after the selected row: the row before takes the new pause, the new row the
    // one that row had.
    editor.SelectEvent(0);
    // The pause in front of the last row is still 120 this way, now held by B. The selection moves
    // to B, so a further recorded event would go after it.
    editor.InsertMacroEvent({15, B, DIRECTION_RELEASE}, true);
    EXPECT_EQ(Rows(), (std::vector<MacroEvent>{{15, A, 0}, {120, B, 1}, {0, A, 0}}));
    EXPECT_EQ(editor.SelectedEvent(), 1);
}

TEST_F(MacroEditorTest, The2001stEventIsNotAdded) {
    editor.Load();
    editor.AddMacro();
    for (int i = 0; i < 2000; ++i) {
        ASSERT_TRUE(editor.InsertMacroEvent({10, A, static_cast<std::uint16_t>(i % 2)}, true));
    }
    EXPECT_FALSE(editor.InsertMacroEvent({10, B, DIRECTION_PRESS}, true));
    EXPECT_FALSE(editor.InsertMacroEvent({10, B, DIRECTION_PRESS}, false));
    EXPECT_EQ(editor.EventCount(), 2000u);
    // Row 1999 still holds A, which shows that the refused B did not overwrite the last row.
    EXPECT_EQ(editor.Event(1999).keyCode, A);
    EXPECT_TRUE(harness.prompts.Log().empty()) << "silently";

    editor.SelectMacro(-1);
    EXPECT_FALSE(editor.InsertMacroEvent({10, B, DIRECTION_PRESS}, true)) << "no current macro";
}

TEST_F(MacroEditorTest, SelectedEventMovesWithItsPause) {
    // The pauses differ, and the two A rows differ in direction, so a row can be recognised after
    // a move by its key and direction.
    const std::vector<MacroEvent> rows = {{10, A, 0}, {20, B, 0}, {30, C, 0}, {40, A, 1}};
    struct Case {
        int selected;
        EventMove move;
        std::vector<KeyCode> order;
        int selectedAfter;
        bool moved;
    };
    // Row 1 moved down swaps with C: B keeps its 20 and stays selected at 2. Top and Bottom shift
    // the rows in between, so C moved from 2 to the top pushes A and B down by one. A move past
    // either end, or with nothing selected, returns false and keeps the order.
    const Case cases[] = {
        {2, EventMove::Top, {C, A, B, A}, 0, true},    {2, EventMove::Up, {A, C, B, A}, 1, true},
        {1, EventMove::Down, {A, C, B, A}, 2, true},   {1, EventMove::Bottom, {A, C, A, B}, 3, true},
        {0, EventMove::Up, {A, B, C, A}, 0, false},    {3, EventMove::Down, {A, B, C, A}, 3, false},
        {-1, EventMove::Top, {A, B, C, A}, -1, false},
    };
    for (const Case& c : cases) {
        MacroRecord macro = MakeMacro(1, u"m", 0);
        for (const MacroEvent& event : rows) {
            macro.AppendEvent(event);
        }
        harness.context->working.macros = {macro};
        // Load starts from the working set again, so the order left by the previous case is gone
        // and the selection has to be made anew.
        editor.Load();
        editor.SelectMacro(0);
        editor.SelectEvent(c.selected);
        EXPECT_EQ(editor.MoveSelectedEvent(c.move), c.moved) << c.selected;
        std::vector<KeyCode> order;
        for (const MacroEvent& event : Rows()) {
            order.push_back(event.keyCode);
            // Each event keeps its own pause: the rows were made with pauses 10 apart by position.
            const auto original = std::find_if(rows.begin(), rows.end(), [&](const MacroEvent& e) {
                // The key A alone would match two rows, with pauses 10 and 40; the direction
                // decides which one is meant.
                return e.keyCode == event.keyCode && e.direction == event.direction;
            });
            EXPECT_EQ(event.delayMs, original->delayMs);
        }
        EXPECT_EQ(order, c.order) << c.selected;
        EXPECT_EQ(editor.SelectedEvent(), c.selectedAfter) << c.selected;
    }
}

TEST_F(MacroEditorTest, DeleteAndClearEvents) {
    harness.context->working.macros = {MakeMacro(1, u"m", 3)};
    editor.Load();
    editor.SelectMacro(0);
    EXPECT_FALSE(editor.DeleteSelectedEvent()) << "no selection";
    // Copied before the deletion, because the row moves from position 2 to 1 when row 1 goes.
    const MacroEvent last = editor.Event(2);
    editor.SelectEvent(1);
    EXPECT_TRUE(editor.DeleteSelectedEvent());
    EXPECT_EQ(editor.EventCount(), 2u);
    EXPECT_EQ(editor.Event(1), last);

    harness.prompts.QueueAnswer(false);
    EXPECT_FALSE(editor.ClearEvents());
    EXPECT_EQ(editor.EventCount(), 2u);
    harness.prompts.QueueAnswer(true);
    EXPECT_TRUE(editor.ClearEvents());
    EXPECT_EQ(editor.EventCount(), 0u);
    EXPECT_FALSE(editor.ClearEvents()) << "an empty list asks nothing";
    ASSERT_EQ(harness.prompts.Log().size(), 2u);
    EXPECT_EQ(harness.prompts.Log()[1].text, harness.context->Text("MACRO_ACTION_CLEAR_CONFIRM"));
}

TEST_F(MacroEditorTest, CellEdits) {
    harness.context->working.macros = {MakeMacro(1, u"m", 2)};
    editor.Load();
    editor.SelectMacro(0);

    // 40005 is over the limit, so the row gets 40000 and a message names the limit. The 12345
    // below only loses its last digit, to 12340, and that happens silently.
    EXPECT_EQ(editor.SetEventPause(0, "40005"), 40000u);
    EXPECT_EQ(editor.Event(0).delayMs, 40000u);
    ASSERT_EQ(harness.prompts.Log().size(), 1u);
    EXPECT_EQ(harness.prompts.Log()[0].text, FillNumber(harness.context->Text("MACRO_ACTION_ERR_DELAY_MAX"), 40000));
    EXPECT_EQ(editor.SetEventPause(1, "12345"), 12340u);
    EXPECT_EQ(editor.Event(1).delayMs, 12340u);
    EXPECT_EQ(harness.prompts.Log().size(), 1u) << "no message below the limit";
    EXPECT_EQ(editor.SetEventPause(2, "50"), 0u) << "no such row";

    // The setters for key and direction return whether the row changed, so storing the same value
    // a second time gives false.
    EXPECT_TRUE(editor.SetEventKey(0, 1));
    EXPECT_EQ(editor.Event(0).keyCode, B);
    EXPECT_FALSE(editor.SetEventKey(0, 1)) << "unchanged";
    EXPECT_TRUE(editor.SetEventDirection(0, DIRECTION_RELEASE));
    EXPECT_EQ(editor.Event(0).direction, DIRECTION_RELEASE);
    EXPECT_FALSE(editor.SetEventDirection(0, DIRECTION_RELEASE));
    EXPECT_EQ(editor.Event(0).delayMs, 40000u) << "other cells keep their values";
}

// Leading digits count, and the result is rounded down to a multiple of 10: 7 gives 0, and 12a9 is
// read as 12 and gives 10. The limit is tested before rounding, since 40001 would round to 40000
// anyway and yet is reported as clamped. A number too long for an integer is clamped too.
TEST(MacroEditorText, TypedPauses) {
    struct Case {
        const char* text;
        std::uint32_t delayMs;
        bool clamped;
    };
    const Case cases[] = {
        {"", 0, false},
        {"7", 0, false},
        {"12345", 12340, false},
        {"40000", 40000, false},
        {"40001", 40000, true},
        {"40005", 40000, true},
        {"99999999999999999999999", 40000, true},
        {"12a9", 10, false},
        {"abc", 0, false},
    };
    for (const Case& c : cases) {
        const TypedPause pause = ParseTypedPause(c.text);
        EXPECT_EQ(pause.delayMs, c.delayMs) << c.text;
        EXPECT_EQ(pause.clamped, c.clamped) << c.text;
    }
}

// The result stays between 1 and 255. Larger numbers give 255, while 0, empty text and text with a
// character other than a digit give 1. So 12a is not read as 12 here, unlike in a typed pause.
TEST(MacroEditorText, CyclesEdit) {
    struct Case {
        const char* text;
        unsigned cycles;
    };
    const Case cases[] = {{"1", 1}, {"255", 255}, {"42", 42}, {"256", 255}, {"99999999999", 255},
                          {"0", 1}, {"", 1},      {"12a", 1}, {"-3", 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(CyclesFromText(c.text), c.cycles) << c.text;
    }
}

// Load leaves no macro current, and Cycles then gives 1 and not the 7 of the first macro.
// SetCycles writes to the current macro's record at once, so the 200 survives selecting another
// macro.
TEST_F(MacroEditorTest, CyclesFollowTheCurrentMacro) {
    harness.context->working.macros = {MakeMacro(1, u"one", 0, 7), MakeMacro(2, u"two", 0, 9)};
    editor.Load();
    EXPECT_EQ(editor.Cycles(), 1);
    editor.SelectMacro(1);
    EXPECT_EQ(editor.Cycles(), 9);
    editor.SetCycles(200);
    editor.SelectMacro(0);
    EXPECT_EQ(editor.Cycles(), 7);
    EXPECT_EQ(editor.Macro(1).Cycles(), 200);
}

TEST_F(MacroEditorTest, MemoryFigureCountsUnappliedEdits) {
    harness.context->working.macros = {MakeMacro(1, u"abc", 2)};
    editor.Load();
    editor.SelectMacro(0);
    // The third event exists only in the editor's copy, and the figure has to include it.
    editor.InsertMacroEvent({10, A, 0}, false);
    // 16 + 2 for the offset + 4 + 3 events x 4, and 3 characters of name.
    const std::uint32_t withoutNames = 16 + 2 + 4 + 3 * 4;
    struct Case {
        std::uint32_t area;
        MacroFit fit;
    };
    // The size is 34 without names, and 3 characters of 2 bytes make it 40. An area of 33 is too
    // small, 34 to 39 hold the macros without names, and 40 holds everything. An area of 0 means
    // the size is unknown, not that nothing fits.
    const Case cases[] = {{0, MacroFit::AreaUnknown},
                          {withoutNames - 1, MacroFit::TooLarge},
                          {withoutNames, MacroFit::FitsWithoutNames},
                          {withoutNames + 5, MacroFit::FitsWithoutNames},
                          {withoutNames + 6, MacroFit::Fits}};
    for (const Case& c : cases) {
        harness.context->macroAreaSize = c.area;
        const MacroMemoryUse use = editor.MemoryUse();
        EXPECT_EQ(use.withoutNames, withoutNames);
        EXPECT_EQ(use.withNames, withoutNames + 6);
        EXPECT_EQ(use.areaSize, c.area);
        EXPECT_EQ(use.fit, c.fit) << c.area;
    }
    EXPECT_EQ(harness.context->working.macros[0].EventCount(), 2) << "the figure changes nothing";
}

TEST_F(MacroEditorTest, DiscardedEditsLeaveTheWorkingSetUntouched) {
    harness.context->working.macros = {MakeMacro(1, u"one", 4), MakeMacro(2, u"two", 2)};
    Play(1, A, 2);
    // These have to be copies: a reference would follow a stray change and still compare equal.
    const std::vector<MacroRecord> before = harness.context->working.macros;
    const ProfileImage imageBefore = *harness.context->working.image;
    editor.Load();
    editor.SelectMacro(0);
    editor.InsertMacroEvent({10, C, 0}, true);
    editor.SetEventPause(0, "990");
    editor.TypeName(u"renamed");
    editor.AddMacro();
    editor.SelectMacro(1);
    // Key A of the active slot plays macro 2, so without a yes the macro would be kept and Discard
    // would have no deletion to undo.
    harness.prompts.QueueAnswer(true);
    editor.DeleteCurrentMacro();
    editor.Discard();
    EXPECT_EQ(harness.context->working.macros, before);
    EXPECT_TRUE(std::equal(imageBefore.Bytes().begin(), imageBefore.Bytes().end(),
                           harness.context->working.image->Bytes().begin()));
}

} // namespace
} // namespace quorvel::test
