#pragma once

// What the window's menu calls a step of the edit history ("Key A → B", "Paint 12 keys",
// "Brightness: 3 → 5"), read from what the step changed, in the words of the language file.

#include <string>

#include "undo/undo_snapshot.h"

namespace quorvel {

class LanguageTexts;

struct StepName {
    std::string text;
    /// Steps with the same key that follow each other without anything between them are one step (the
    /// names typed into a user mode's list one character after the other); empty: never merged.
    std::string mergeKey;
};

/**
 * The name of a step from `before` to `after` (the parts the step changed). The first part that
 * changed names it, in the order WorkingSet, lighting, user modes, profile files:
 *
 * - one key's assignment: "UNDO_STEP_KEY" with the key (its display name, a G key as
 *   "G_KEY_OF_BANK_A"/"_B") and what it does now (a key's name, a macro's name, a multimedia or function
 *   name, "PROFILE_DEFAULT"); several keys: "UNDO_STEP_KEYS" with their number. Keys cleared or given
 *   another macro because their macro went are part of the macro's step.
 * - one macro added, deleted, renamed, its events edited (recorded) or its repeats changed:
 *   "UNDO_STEP_MACRO_ADD", "_DELETE", "_RENAME", "_EDIT", "_CYCLES"; several: "UNDO_STEP_MACROS".
 * - colour marks: "UNDO_STEP_MARKS" with their number.
 * - the lighting: "UNDO_STEP_EFFECT" with the effects' names, "UNDO_STEP_SETTING" with the panel's
 *   label (section LIGHT) and the slider positions or report rate buttons (1..4); a colour, the
 *   multicolour flag, the direction or the colour choice by its label alone.
 * - the user modes: "UNDO_STEP_USER_MODE_RENAME" (merged while typing), "UNDO_STEP_USER_MODE",
 *   "UNDO_STEP_PAINT" with the number of keys painted, or the label of the base colour, the paint
 *   colour or the tool.
 * - the profile manager's list: "UNDO_STEP_PROFILE_ADD" or "UNDO_STEP_PROFILE_REMOVE" with the file's
 *   name, otherwise "PROFILE_MANAGER_TITLE".
 */
StepName NameOfStep(const LanguageTexts& texts, const UndoSnapshot& before, const UndoSnapshot& after);

} // namespace quorvel
