#pragma once

// How an assignment is described to the user: the tooltip of a key button names the key and what
// it has been set to, in the current language.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "macros/macro_record.h"
#include "model/keycodes.h"
#include "model/media_keys.h"
#include "model/profile_image.h"

namespace quorvel {

class LanguageTexts;

/// The name of multimedia list entry `position`; empty past the list.
std::string MultimediaName(const LanguageTexts& texts, std::uint32_t position);

/// The name of keyboard function `position`; empty past the list.
std::string FunctionKeyName(const LanguageTexts& texts, std::uint32_t position);

/**
 * The text shown for a key named `name` whose record is `record`: the name alone for a record of
 * kind 0; otherwise the name and "KEY_PROMPT_SET", followed for kind 2 by "KEY_PROMPT_SINGLE", the
 * name of the key it sends and ")", for kind 4 by "KEY_PROMPT_MACRO", the name of the macro whose id
 * is the low 16 bits of `code` (empty when no macro of `macros` has it) and ")", for kind 7 by
 * "KEY_PROMPT_MEDIA", the multimedia name and ")", and for kind 8 by "KEY_PROMPT_FUNCTION", the
 * function's name and ")". Kinds 1, 3, 5 and 6 (and unknown kinds) add nothing more.
 */
std::string AssignmentText(const LanguageTexts& texts, std::string_view name, const KeyAction& record,
                           std::span<const MacroRecord> macros);

} // namespace quorvel
