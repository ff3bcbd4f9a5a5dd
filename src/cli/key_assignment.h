#pragma once

// Key assignments as quorvelctl key takes and shows them: "KEY=VALUE", the key by its typed name
// (or G1..G9 of a bank), the value "none", "default", "stopMacro", a key name ("LeftCtrl"),
// "macro:NAME", "media:NAME" or "function:NAME".

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "macros/macro_record.h"
#include "model/key_names.h"
#include "model/profile_image.h"

namespace quorvel::cli {

struct Assignment {
    /// The record of the key in a slot's block (0..255 a key's row, 256..273 a G key).
    unsigned index = 0;
    /// The key as shown ("CapsLock", "G3").
    std::string keyName;
    /// What it becomes: KIND_DEFAULT, KIND_DISABLED, KIND_KEY, KIND_MACRO, KIND_STOP_MACRO,
    /// KIND_MEDIA or KIND_FUNCTION.
    std::uint16_t kind = KIND_DEFAULT;
    /// The key it sends (KIND_KEY).
    KeyCode target = 0;
    /// The multimedia or function list position (KIND_MEDIA, KIND_FUNCTION).
    unsigned position = 0;
    /// The macro's name as given (KIND_MACRO); the macro is looked up in the configuration.
    std::string macro;
};

/// An assignment parsed, or why it cannot be (with a suggestion for a near miss).
struct ParsedAssignment {
    std::optional<Assignment> assignment;
    std::string error;
};

/// Parses "KEY=VALUE"; G1..G9 name the G keys of `bank` (0 A, 1 B). A key sends only keys of the key
/// list (keyboard keys, mouse buttons, wheel steps).
ParsedAssignment ParseAssignment(std::string_view text, const KeyNames& names, unsigned bank);

/**
 * The record an assignment makes for its key, built as the key-setting dialog builds it: a macro
 * assignment plays the macro its name means (its exact name, else the only one named so without
 * regard to case and blanks) as often as the macro's cycles say.
 * @return the record (the caller keeps the colour mark and spare field), or nothing with `error` set
 *         when no macro of `macros` has the name
 */
std::optional<KeyAction> BuildAssignedRecord(const Assignment& assignment, std::span<const MacroRecord> macros,
                                             std::string& error);

/// The value of a record in the form ParseAssignment() reads ("LeftCtrl", "macro:Build", ...); a
/// program or text record shows its text quoted as in JSON (which no assignment takes); a kind past
/// the known ones shows as "kind:N".
std::string AssignedValue(const KeyAction& record, std::optional<std::u16string_view> text,
                          std::span<const MacroRecord> macros, const KeyNames& names);

/// The name of the key of record `index` of a block ("CapsLock", "G3"); empty for a record without a
/// key.
std::string RecordKeyName(unsigned index, const KeyNames& names);

} // namespace quorvel::cli
