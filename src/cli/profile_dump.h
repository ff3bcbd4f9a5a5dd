#pragma once

// The content of a profile file as quorvelctl dump prints it: the header, the assigned records of
// slots 0..2 with their texts, and the macros.

#include <ostream>

#include <nlohmann/json.hpp>

#include "model/configuration_sets.h"

namespace quorvel {
class LanguageTexts;
}

namespace quorvel::cli {

/// {"header": {field: value}, "slots": [{"slot", "records": [...]}], "macros": [...]}; see the README.
/// Keyboard functions are named in the language file's words.
nlohmann::json ProfileJson(const WorkingSet& set, const LanguageTexts& texts);

/// The same for a reader, with key names from the language file. The set must hold an image.
void PrintProfile(const WorkingSet& set, const LanguageTexts& texts, std::ostream& out);

/// The name of a record kind in the dump ("key", "macro", ...); "unknown" past the known kinds.
const char* KindName(std::uint16_t kind);

} // namespace quorvel::cli
