#pragma once

// The macro page's own copy of the macros while the key-setting dialog is open: the list of macros,
// the events of the current one, and the write-back into the WorkingSet when the dialog applies. It
// holds no widget: the page shows what the editor holds and hands the user's actions to it.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "macros/macro_record.h"

namespace quorvel {

struct CoreContext;

/// Where a selected event moves to.
enum class EventMove { Top, Up, Down, Bottom };

enum class AddMacroResult {
    Added,
    /// 100 macros exist; "MACRO_ERR_MAX" was shown.
    ListFull,
};

enum class DeleteMacroResult {
    Deleted,
    /// Keys of the current profile play the macro and the user answered No.
    Kept,
    NoCurrentMacro,
};

/// What WriteBackMacros() changed in the key records.
struct MacroWriteBack {
    /// Global record numbers (0..2047) of macro records whose macro was deleted, or whose id now belongs
    /// to a macro made since the last Apply; they became default records.
    std::vector<unsigned> clearedRecords;
    /// Macro records without a macro id that now play the first macro.
    std::vector<unsigned> reassignedRecords;

    bool RecordsChanged() const { return !clearedRecords.empty() || !reassignedRecords.empty(); }
};

/// How the macros compare with the keyboard's macro area.
enum class MacroFit {
    Fits,
    /// Only the block without the names fits: the names are left out and the user is warned.
    FitsWithoutNames,
    /// Not even the block without names fits: Apply will send nothing.
    TooLarge,
    /// The keyboard's macro area is not known yet.
    AreaUnknown,
};

/// The bytes the macros would take in the keyboard's macro area, for the live figure of the page.
struct MacroMemoryUse {
    std::uint32_t withNames = 0;
    std::uint32_t withoutNames = 0;
    /// `macroAreaSize`; 0 when the keyboard's information block has not been read.
    std::uint32_t areaSize = 0;
    MacroFit fit = MacroFit::AreaUnknown;
};

/// The pause a user typed into the event list.
struct TypedPause {
    std::uint32_t delayMs = 0;
    /// The typed value was above 40000 and was replaced by 40000.
    bool clamped = false;
};

/// Reads the leading decimal digits of a typed pause (none: 0), replaces a value above 40000 by 40000
/// and rounds down to a multiple of 10.
TypedPause ParseTypedPause(std::string_view text);

/// The cycles edit's value: 1..255 is kept, a larger number becomes 255, anything else (empty, 0, not
/// a number) 1.
std::uint8_t CyclesFromText(std::string_view text);

/**
 * The macros as the macro page edits them. Every operation works on private copies; the WorkingSet
 * is read by Load() and written by WriteBackMacros() only, each under `workingLock`. The editor lives as
 * long as the dialog object: the counter of default names carries over from one opening to the next.
 *
 * Operations return whether they changed something; the page enables its Apply button then.
 */
class MacroEditor {
public:
    /// `context` must outlive the editor.
    explicit MacroEditor(CoreContext& context);

    /// Copies every macro of the WorkingSet (the new-since-Apply mark cleared); no macro is current and
    /// no event selected.
    void Load();
    /// Drops the copies (Cancel and closing).
    void Discard();

    std::size_t MacroCount() const { return macros.size(); }
    /// Macro `index` (0..MacroCount()-1); its events are the ones the list shows when it is current.
    const MacroRecord& Macro(std::size_t index) const { return macros.at(index); }
    /// The macro whose events are shown; -1 when none.
    int CurrentMacro() const { return current; }
    /// The position of the macro with `id`; -1 when no macro has it.
    int IndexOfId(std::uint16_t id) const;

    /**
     * Adds a macro named by "MACRO_NEW_PREFIX" and the next number (1 again once the list was empty;
     * numbers are skipped while some name begins with the result, ignoring case) with the lowest free
     * id, 1 cycle and the new-since-Apply mark, and makes it current.
     */
    AddMacroResult AddMacro();

    /**
     * Text typed into the macro list's edit field: renames the current macro (cut to 249 characters);
     * with no macro at all, creates one with that name, like AddMacro() but without a number. With
     * macros but none current nothing happens.
     */
    bool TypeName(std::u16string_view text);

    /// Makes macro `index` current (-1: none); its events are shown and no event is selected.
    bool SelectMacro(int index);

    /// Deletes the current macro after MacroInUse(); the macro before it (or the first) becomes current.
    DeleteMacroResult DeleteCurrentMacro();

    /// The cycles edit: the current macro's cycles; 1 when no macro has been shown.
    std::uint8_t Cycles() const { return cycles; }
    /// Sets the cycles edit (see CyclesFromText()) and the current macro's cycles.
    bool SetCycles(std::uint8_t value);

    /// Events of the current macro; none without a current macro.
    std::size_t EventCount() const;
    MacroEvent Event(std::size_t row) const;
    /// The selected event row; -1 when none.
    int SelectedEvent() const { return selected; }
    /// Selects a row (-1 or a row past the list: none).
    void SelectEvent(int row);

    /**
     * Adds an event to the current macro, giving every event the pause that follows it. A full macro
     * (2000 events) or no current macro takes nothing; a direction above 1 becomes a press. From the
     * recorder the event goes right after the selected row (at the end with none) and becomes the
     * selected row; otherwise it goes to the end. An event at row 0 gets pause 0; anywhere else the row
     * before it gets the new event's pause and the new event takes the pause that row had.
     * @return whether the event was added
     */
    bool InsertMacroEvent(MacroEvent event, bool fromRecorder);

    bool DeleteSelectedEvent();
    /// Asks "MACRO_ACTION_CLEAR_CONFIRM" when there are events and removes them all on Yes.
    bool ClearEvents();
    /// Moves the selected row with its pause; it stays selected.
    bool MoveSelectedEvent(EventMove move);

    /// The key cell chose list position `position`: the event takes CodeAtPosition() of it.
    bool SetEventKey(std::size_t row, unsigned position);
    /// The direction cell chose press (0) or release (1).
    bool SetEventDirection(std::size_t row, std::uint16_t direction);
    /**
     * The pause cell was typed: ParseTypedPause(); a value above 40000 shows "MACRO_ACTION_ERR_DELAY_MAX"
     * filled with 40000 first. No row: nothing.
     * @return the pause stored, which the cell shows
     */
    std::uint32_t SetEventPause(std::size_t row, std::string_view text);

    /**
     * The macro half of the dialog's Apply: under `workingLock` the key records are cleaned up (all 2048:
     * a macro record whose id no macro has, or whose id a macro made since the last Apply has taken,
     * becomes a default record; one with id 0 plays the first macro), then the WorkingSet's macros are
     * replaced by the copies in list order. The new-since-Apply marks are cleared in both.
     */
    MacroWriteBack WriteBackMacros();

    /// The block the macros would make, including unapplied edits, against `macroAreaSize`.
    MacroMemoryUse MemoryUse() const;

private:
    MacroRecord* CurrentRecord();
    const MacroRecord* CurrentRecord() const;
    void Show(int index);

    CoreContext& context;
    std::vector<MacroRecord> macros;
    int current = -1;
    int selected = -1;
    std::uint8_t cycles = 1;
    unsigned newMacroCounter = 0;
};

} // namespace quorvel
