/*
 * Edits a private copy of the working set's macros. Load() takes the copy, the editing methods
 * change the macro at `current` and the event row at `selected`, and WriteBackMacros() repairs the
 * key records that play macros and then stores the copy. Both indexes use -1 for none, and
 * changing the current macro drops the event selection. Macros made since the last Load() or
 * write-back carry a mark that the write-back depends on.
 */
#include "macros/macro_editor.h"

#include <algorithm>
#include <mutex>
#include <string>

#include "macros/macro_block.h"
#include "model/context.h"
#include "model/keycodes.h"
#include "model/macro_in_use.h"
#include "model/utf16.h"
#include "platform/prompts.h"
#include "text/safe_format.h"

namespace quorvel {

namespace {

// Case folding for the search of default names: the letters of the scripts whose capitals differ
// from their small letters by a fixed distance.
char16_t FoldCase(char16_t c) {
    // The gaps 0xD7 and 0x3A2 are not capitals: adding 0x20 to the multiplication sign would give
    // the division sign.
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
        (c >= 0x410 && c <= 0x42F)) {
        return static_cast<char16_t>(c + 0x20);
    }
    // This Cyrillic row lies 0x50 from its small letters, so 0x401 becomes 0x451.
    if (c >= 0x400 && c <= 0x40F) {
        return static_cast<char16_t>(c + 0x50);
    }
    return c;
}

// Compares unit by unit after folding; an empty prefix matches any text.
bool StartsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix) {
    if (prefix.size() > text.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (FoldCase(text[i]) != FoldCase(prefix[i])) {
            return false;
        }
    }
    return true;
}

// Gives the bytes of rows `from` up to but not including `to`, as a view into the record itself,
// so writing through it changes the macro.
std::span<std::uint8_t> EventBytes(MacroRecord& record, std::size_t from, std::size_t to) {
    return record.Bytes().subspan(MACRO_EVENTS_OFFSET + MACRO_EVENT_BYTES * from, MACRO_EVENT_BYTES * (to - from));
}

// Opens a gap at `row` by moving the events from there on one place up; the caller has checked that
// the record has room.
void OpenGap(MacroRecord& record, std::size_t row) {
    const std::size_t count = record.EventCount();
    const auto moved = EventBytes(record, row, count);
    // The source and target overlap, so the copy runs from the end; a forward copy would overwrite
    // events not yet moved. With `row` equal to the count nothing moves and the gap is at the end.
    std::copy_backward(moved.begin(), moved.end(), moved.end() + MACRO_EVENT_BYTES);
    record.SetEventCount(static_cast<std::uint16_t>(count + 1));
}

void CloseGap(MacroRecord& record, std::size_t row) {
    const std::size_t count = record.EventCount();
    // `row` must be an existing event. For the last one the range is empty and lowering the count
    // is enough.
    const auto moved = EventBytes(record, row + 1, count);
    std::copy(moved.begin(), moved.end(), moved.begin() - MACRO_EVENT_BYTES);
    record.SetEventCount(static_cast<std::uint16_t>(count - 1));
}

// The new mark tells WriteBackMacros() that a key already holding this id meant an earlier macro.
MacroRecord NewMacro(std::u16string_view name, std::uint16_t id) {
    MacroRecord macro;
    macro.SetName(name);
    macro.SetCycles(1);
    macro.SetNewSinceApply(1);
    macro.SetMacroId(id);
    return macro;
}

} // namespace

TypedPause ParseTypedPause(std::string_view text) {
    TypedPause pause;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        // Stopping at one above the maximum keeps long input from overflowing while still showing
        // that the limit was passed.
        value = std::min<std::uint64_t>(value * 10 + static_cast<unsigned>(c - '0'), MAX_MACRO_DELAY_MS + 1);
    }
    if (value > MAX_MACRO_DELAY_MS) {
        value = MAX_MACRO_DELAY_MS;
        pause.clamped = true;
    }
    // Rounds down to the 10 ms steps of the packed event: "127ms" gives 120, and text without a
    // leading digit gives 0.
    pause.delayMs = static_cast<std::uint32_t>(value - value % 10);
    return pause;
}

// Unlike a typed pause, the whole text must be digits: "12x" gives 1, as do "0" and empty text,
// while "300" gives 255.
std::uint8_t CyclesFromText(std::string_view text) {
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return 1;
    }
    unsigned value = 0;
    for (char c : text) {
        // Capped at 256 so that any number of digits stays in range; the last step brings it down
        // to 255.
        value = std::min(value * 10 + static_cast<unsigned>(c - '0'), 256u);
    }
    if (value == 0) {
        return 1;
    }
    return static_cast<std::uint8_t>(std::min(value, 255u));
}

MacroEditor::MacroEditor(CoreContext& context)
    : context(context) {}

void MacroEditor::Load() {
    {
        // The lock covers just the copy; the editing that follows works on the editor's own list.
        std::lock_guard working(context.workingLock);
        macros = context.working.macros;
    }
    for (MacroRecord& macro : macros) {
        // Loaded macros count as existing ones, so keys that play them survive the write-back.
        macro.SetNewSinceApply(0);
    }
    current = -1;
    selected = -1;
    cycles = 1;
}

void MacroEditor::Discard() {
    macros.clear();
    macros.shrink_to_fit();
    current = -1;
    selected = -1;
}

// A linear search that gives the first match, or -1 when the id is not in the editor's list.
int MacroEditor::IndexOfId(std::uint16_t id) const {
    for (std::size_t i = 0; i < macros.size(); ++i) {
        if (macros[i].MacroId() == id) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

AddMacroResult MacroEditor::AddMacro() {
    if (macros.size() >= MAX_MACROS) {
        context.prompts.Inform(FillNumber(context.CountedText("MACRO_ERR_MAX", MAX_MACROS), MAX_MACROS));
        return AddMacroResult::ListFull;
    }
    if (macros.empty()) {
        // Numbering starts again at 1 once the list is empty; otherwise it continues from the last
        // number tried.
        newMacroCounter = 0;
    }
    const std::u16string prefix = Utf16FromUtf8(context.Text("MACRO_NEW_PREFIX"));
    std::u16string name;
    bool taken = true;
    while (taken) {
        ++newMacroCounter;
        name = prefix + Utf16FromUtf8(std::to_string(newMacroCounter));
        // The test is by prefix, so an existing name ending in 10 also blocks the same name ending
        // in 1. The loop ends because a finite list can block only so many numbers.
        taken = std::any_of(macros.begin(), macros.end(),
                            [&](const MacroRecord& macro) { return StartsWithIgnoringCase(macro.Name(), name); });
    }
    macros.push_back(NewMacro(name, NextFreeMacroId(macros)));
    Show(static_cast<int>(macros.size()) - 1);
    return AddMacroResult::Added;
}

bool MacroEditor::TypeName(std::u16string_view text) {
    // Typing into an empty list creates the first macro with that text as its name; empty text
    // creates nothing.
    if (macros.empty()) {
        if (text.empty()) {
            return false;
        }
        macros.insert(macros.begin(), NewMacro(text, NextFreeMacroId(macros)));
        Show(0);
        return true;
    }
    MacroRecord* record = CurrentRecord();
    if (record == nullptr) {
        return false;
    }
    record->SetName(text);
    return true;
}

// Index -1 is accepted and means no current macro; other indexes outside the list change nothing.
bool MacroEditor::SelectMacro(int index) {
    if (index < -1 || index >= static_cast<int>(macros.size())) {
        return false;
    }
    Show(index);
    return true;
}

// Removes the macro from the editor's copy unless MacroInUse() gives 0. Key records still holding
// its id are reset in WriteBackMacros().
DeleteMacroResult MacroEditor::DeleteCurrentMacro() {
    if (CurrentRecord() == nullptr) {
        return DeleteMacroResult::NoCurrentMacro;
    }
    if (MacroInUse(context, macros[static_cast<std::size_t>(current)]) == 0) {
        return DeleteMacroResult::Kept;
    }
    macros.erase(macros.begin() + current);
    // The macro before the deleted one becomes current: deleting index 3 shows 2, and deleting 0
    // shows the new first one.
    Show(macros.empty() ? -1 : std::max(current - 1, 0));
    return DeleteMacroResult::Deleted;
}

bool MacroEditor::SetCycles(std::uint8_t value) {
    // Stored even without a current macro, until Show() replaces it with the count of the macro it
    // shows.
    cycles = value;
    if (MacroRecord* record = CurrentRecord()) {
        record->SetCycles(value);
    }
    return true;
}

std::size_t MacroEditor::EventCount() const {
    const MacroRecord* record = CurrentRecord();
    return record ? record->EventCount() : 0;
}

MacroEvent MacroEditor::Event(std::size_t row) const {
    const MacroRecord* record = CurrentRecord();
    // Without a current macro, or for a row past the end, the caller gets a default event.
    return record && row < record->EventCount() ? record->Event(row) : MacroEvent{};
}

void MacroEditor::SelectEvent(int row) {
    // A row outside the current macro clears the selection, so `selected` can be used as an index
    // once it is known not to be negative.
    selected = row >= 0 && static_cast<std::size_t>(row) < EventCount() ? row : -1;
}

// Adds an event to the current macro, after the selected row for the recorder and at the end
// otherwise. It refuses when there is no macro or no room left, a check that OpenGap() depends on.
bool MacroEditor::InsertMacroEvent(MacroEvent event, bool fromRecorder) {
    MacroRecord* record = CurrentRecord();
    if (record == nullptr || record->EventCount() >= MAX_MACRO_EVENTS) {
        return false;
    }
    if (event.direction > DIRECTION_RELEASE) {
        event.direction = DIRECTION_PRESS;
    }
    const std::size_t count = record->EventCount();
    const std::size_t row = fromRecorder && selected >= 0 ? static_cast<std::size_t>(selected) + 1 : count;
    // Row 0 occurs just for an empty macro, where no earlier row could carry the measured pause,
    // so it is dropped.
    if (row == 0) {
        event.delayMs = 0;
    } else {
        // Each event carries the pause after it: the pause measured before the new event belongs to
        // the row before it, and the new event inherits what that row had to the next.
        MacroEvent before = record->Event(row - 1);
        // If the row before had a pause of 50 and 30 was measured, that row now has 30 and the new
        // event has 50.
        std::swap(before.delayMs, event.delayMs);
        record->SetEvent(row - 1, before);
    }
    OpenGap(*record, row);
    record->SetEvent(row, event);
    if (fromRecorder) {
        // Moving the selection along keeps recorded events in order, as the next one goes after
        // this row.
        selected = static_cast<int>(row);
    }
    return true;
}

// The event goes together with its own pause; the pause of the row before is left as it was.
bool MacroEditor::DeleteSelectedEvent() {
    MacroRecord* record = CurrentRecord();
    if (record == nullptr || selected < 0) {
        return false;
    }
    CloseGap(*record, static_cast<std::size_t>(selected));
    selected = -1;
    return true;
}

bool MacroEditor::ClearEvents() {
    MacroRecord* record = CurrentRecord();
    // The question comes last in the condition, so the user is not asked when there is nothing to
    // clear.
    if (record == nullptr || record->EventCount() == 0 ||
        !context.prompts.AskYesNo(context.Text("MACRO_ACTION_CLEAR_CONFIRM"))) {
        return false;
    }
    record->SetEventCount(0);
    selected = -1;
    return true;
}

bool MacroEditor::MoveSelectedEvent(EventMove move) {
    MacroRecord* record = CurrentRecord();
    if (record == nullptr || selected < 0) {
        return false;
    }
    const std::size_t from = static_cast<std::size_t>(selected);
    // A selection means at least one event, so this subtraction cannot go below zero.
    const std::size_t last = record->EventCount() - 1u;
    std::size_t to = from;
    switch (move) {
    case EventMove::Top:
        to = 0;
        break;
    case EventMove::Up:
        to = from == 0 ? 0 : from - 1;
        break;
    case EventMove::Down:
        to = std::min(from + 1, last);
        break;
    case EventMove::Bottom:
        to = last;
        break;
    }
    if (to == from) {
        return false;
    }
    // The event is copied out first because CloseGap() overwrites its row. The count drops by one
    // before OpenGap() raises it, so a full macro has room. Moving row 1 of 4 to the bottom leaves
    // 3 events, and the gap opens at row 3.
    const MacroEvent event = record->Event(from);
    CloseGap(*record, from);
    OpenGap(*record, to);
    record->SetEvent(to, event);
    selected = static_cast<int>(to);
    return true;
}

bool MacroEditor::SetEventKey(std::size_t row, unsigned position) {
    MacroRecord* record = CurrentRecord();
    // `position` is a place in the key list, not a key code. Choosing the key the event already
    // has counts as no change.
    if (record == nullptr || row >= record->EventCount() || position == PositionOfCode(record->Event(row).keyCode)) {
        return false;
    }
    MacroEvent event = record->Event(row);
    event.keyCode = CodeAtPosition(position);
    record->SetEvent(row, event);
    return true;
}

bool MacroEditor::SetEventDirection(std::size_t row, std::uint16_t direction) {
    MacroRecord* record = CurrentRecord();
    // Corrected before the comparison, so an unknown direction on an event that is already a press
    // reports no change.
    direction = direction > DIRECTION_RELEASE ? DIRECTION_PRESS : direction;
    if (record == nullptr || row >= record->EventCount() || record->Event(row).direction == direction) {
        return false;
    }
    MacroEvent event = record->Event(row);
    event.direction = direction;
    record->SetEvent(row, event);
    return true;
}

// Returns the pause actually stored, after limiting and rounding, which may differ from the typed
// text. A missing row also gives 0.
std::uint32_t MacroEditor::SetEventPause(std::size_t row, std::string_view text) {
    MacroRecord* record = CurrentRecord();
    if (record == nullptr || row >= record->EventCount()) {
        return 0;
    }
    const TypedPause pause = ParseTypedPause(text);
    if (pause.clamped) {
        context.prompts.Inform(
            FillNumber(context.CountedText("MACRO_ACTION_ERR_DELAY_MAX", MAX_MACRO_DELAY_MS), MAX_MACRO_DELAY_MS));
    }
    MacroEvent event = record->Event(row);
    event.delayMs = pause.delayMs;
    record->SetEvent(row, event);
    return pause.delayMs;
}

// Checks the macro keys of the whole image, not just the active slot, against the editor's list,
// then replaces the working macros. Without an image the macros are still stored.
MacroWriteBack MacroEditor::WriteBackMacros() {
    MacroWriteBack result;
    std::lock_guard working(context.workingLock);
    if (ProfileImage* image = context.working.image.get()) {
        for (unsigned address = 0; address < RECORD_COUNT; ++address) {
            KeyAction record = image->Record(address);
            if (record.kind != KIND_MACRO) {
                continue;
            }
            const auto id = static_cast<std::uint16_t>(record.code & 0xFFFF);
            const int index = IndexOfId(id);
            // A reused id is found in the list, so the new mark is what reveals that the key was
            // assigned to an earlier macro.
            if (id != 0 && (index < 0 || macros[static_cast<std::size_t>(index)].NewSinceApply() == 1)) {
                // The macro it played is gone, or its id went to a macro made since: the key
                // returns to its default, as a cleared key does.
                const unsigned inBlock = address % PROFILE_BLOCK_RECORDS;
                const bool gKey = inBlock >= G_KEY_FIRST_RECORD && inBlock < G_KEY_FIRST_RECORD + G_KEY_RECORDS;
                record.kind = KIND_DEFAULT;
                record.code = 0;
                // A G key's default carries its own code in `param`, as in BuildKeyRecord(); this
                // also removes the cycles kept there.
                record.param = gKey ? GKeyCodeOfRecord(inBlock - G_KEY_FIRST_RECORD) : 0;
                image->SetRecord(address, record);
                result.clearedRecords.push_back(address);
            } else if (id == 0 && !macros.empty()) {
                // A macro key with id 0 names no macro and gets the first one. With an empty list
                // it is left unchanged.
                record.code = macros.front().MacroId();
                image->SetRecord(address, record);
                result.reassignedRecords.push_back(address);
            }
        }
    }
    for (MacroRecord& macro : macros) {
        // Cleared after the loop, which needs the marks, and before the copy, so the working set
        // holds them cleared too. If they stayed, the next write-back would reset keys assigned to
        // these macros in the meantime.
        macro.SetNewSinceApply(0);
    }
    context.working.macros = macros;
    return result;
}

MacroMemoryUse MacroEditor::MemoryUse() const {
    const BlockSizes sizes = MacroBlockSizes(macros);
    MacroMemoryUse use;
    use.withNames = sizes.full;
    use.withoutNames = sizes.minimal;
    use.areaSize = context.macroAreaSize.load();
    // An area of 0 means its size is not known, so it has to be tested before the comparisons,
    // which would call it too small.
    if (use.areaSize == 0) {
        use.fit = MacroFit::AreaUnknown;
    } else if (use.areaSize < sizes.minimal) {
        use.fit = MacroFit::TooLarge;
    } else if (use.areaSize < sizes.full) {
        use.fit = MacroFit::FitsWithoutNames;
    } else {
        use.fit = MacroFit::Fits;
    }
    return use;
}

// The pointer leads into the vector, so adding or erasing a macro can invalidate it; fetch it
// again afterwards.
MacroRecord* MacroEditor::CurrentRecord() {
    return current >= 0 && static_cast<std::size_t>(current) < macros.size()
               ? &macros[static_cast<std::size_t>(current)]
               : nullptr;
}

const MacroRecord* MacroEditor::CurrentRecord() const {
    return current >= 0 && static_cast<std::size_t>(current) < macros.size()
               ? &macros[static_cast<std::size_t>(current)]
               : nullptr;
}

void MacroEditor::Show(int index) {
    // Set before CurrentRecord() is called, which reads it. With -1 there is no record, and
    // `cycles` keeps its last value.
    current = index;
    selected = -1;
    if (const MacroRecord* record = CurrentRecord()) {
        cycles = record->Cycles();
    }
}

} // namespace quorvel
