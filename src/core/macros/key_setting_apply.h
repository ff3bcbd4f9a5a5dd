#pragma once

// The key-setting dialog's Apply: the macros written back and the edited key's record built from the
// dialog's choice and written into the active slot's block.

#include <cstdint>
#include <optional>
#include <span>

#include "macros/key_choice.h"
#include "macros/macro_editor.h"
#include "macros/macro_record.h"
#include "model/configuration_sets.h"
#include "model/profile_image.h"

namespace quorvel {

struct CoreContext;

/**
 * The record the dialog makes for record `editIndex` (0..511 of a profile block) from its choice:
 * `kind`, `param` and `code` (the caller keeps the record's colour mark and spare field).
 *
 * - A G-key record (256..273) gets its G code as `param`, except a macro assignment, whose `param` is
 *   `cycles`; any other record gets 0.
 * - Single key: the captured code with the keyboard option, the mouse function's code with the mouse
 *   option; the key's default (kind 0) when nothing was captured or the key was given itself.
 * - Macro: the id of macro `macroIndex` of `macros` (the first when none is selected); the default
 *   when there are no macros.
 * - Multimedia and function key: the list position.
 * - Nothing assigned, or a list position or mouse entry outside its list: the default.
 *
 * @return none for a kind the dialog has no page for (1, 3, 5, 6, above 8): the user chose nothing,
 *         and the record and its text stay as they are
 */
std::optional<KeyAction> BuildKeyRecord(unsigned editIndex, const KeyChoice& choice,
                                        std::span<const MacroRecord> macros, int macroIndex, std::uint8_t cycles);

/**
 * Writes the `kind`, `param` and `code` of `built` into global record `address` of the set's image;
 * the record's `colourMark` and `spare` stay, and its text slot (a program path or text block loaded
 * from a file) is emptied. The set must hold an image.
 * @return whether the record or its text slot changed
 */
bool WriteKeyRecord(WorkingSet& set, unsigned address, const KeyAction& built);

enum class KeyApplyStatus {
    Written,
    /// The record was left as it is (BuildKeyRecord() gave none).
    Kept,
    /// No configuration is loaded; only the macros were written back.
    NoImage,
    /// The keyboard's active slot is not known; only the macros were written back.
    SlotUnknown,
    /// `editIndex` names no record of a block.
    NoSuchRecord,
    /// No key was edited (the macro editor of the main window's Macros button): only the macros were
    /// written back.
    MacrosOnly,
};

struct KeyApplyResult {
    KeyApplyStatus status = KeyApplyStatus::NoSuchRecord;
    /// The key's record in the active slot after Apply.
    KeyAction record;
    /// The key's record or its text slot changed.
    bool recordChanged = false;
    /// The WorkingSet's macros differ from what they were.
    bool macrosChanged = false;
    /// Key records the macro write-back changed.
    MacroWriteBack writeBack;

    /// Whether the WorkingSet changed at all (the main window's Apply is then needed).
    bool Changed() const { return recordChanged || macrosChanged || writeBack.RecordsChanged(); }
};

/**
 * The dialog's Apply, under `workingLock` throughout: the macro editor's WriteBackMacros(), then the
 * record of `editIndex` in the active slot's block built by BuildKeyRecord() with the editor's current
 * macro and cycles. Writing a record frees the key's text slot (a program path or text block loaded
 * from a file) and takes its length off the text total; `colourMark` and `spare` stay.
 */
KeyApplyResult ApplyKeySetting(CoreContext& context, MacroEditor& editor, unsigned editIndex, const KeyChoice& choice);

/**
 * The Apply of the macro editor that edits macros and no key: the macro editor's WriteBackMacros()
 * under `workingLock`, and nothing else. Keys change only where a macro they played was deleted.
 */
KeyApplyResult ApplyMacroEdits(CoreContext& context, MacroEditor& editor);

} // namespace quorvel
