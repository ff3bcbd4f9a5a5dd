#pragma once

// The content of a profile file as quorvelctl dump prints it: the header, the assigned records of
// slots 0..2 with their texts, and the macros.

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/configuration_sets.h"

namespace quorvel {
class LanguageTexts;
}

namespace quorvel::cli {

/// {"header": {field: value}, "slots": [{"slot", "records": [...], "unassigned": [...]}], "macros": [...]},
/// with "block3" and "deviceBlock" when a file holds them; see the README. Together with the file's
/// texts it says everything the file holds that a profile file written from it can hold (see
/// ProfileFromJson()). Keyboard functions are named in the language file's words.
nlohmann::json ProfileJson(const WorkingSet& set, const LanguageTexts& texts);

/// The same for a reader, with key names from the language file. The set must hold an image.
void PrintProfile(const WorkingSet& set, const LanguageTexts& texts, std::ostream& out);

/// The profile block that no slot uses; dumped as "block3" when any of its records is set.
inline constexpr unsigned SPARE_BLOCK = 3;

/// A record as a blank configuration holds it: in the slots' blocks the G keys' records carry their G
/// codes, every other field and record is 0. The dump lists what differs from it; an import starts
/// from it.
KeyAction BlankRecord(unsigned block, unsigned index);

/// "0x" and `value` in upper-case hexadecimal, `digits` digits at least ("0x1303").
std::string Hex(unsigned value, int digits);

/// The device block (bytes 32..63 of a file) in hexadecimal, 64 digits.
std::string DeviceBlockHex(const ProfileImage& image);

/// The names of the record kinds, by kind; the dump prints them and an import reads them.
inline constexpr std::array<const char*, 9> KIND_NAMES = {"default",   "disabled", "key",   "program", "macro",
                                                          "stopMacro", "text",     "media", "function"};

/// The name of a record kind in the dump ("key", "macro", ...); "unknown" past the known kinds.
const char* KindName(std::uint16_t kind);

/// Whether a record of a slot's block is a G key's (of either bank).
bool IsGKeyRecord(unsigned index);

/// The name of a G key's record, "G1" to "G9", whichever its bank.
std::string GKeyName(unsigned index);

/// "G1" to "G9": the names the G keys go by.
std::vector<std::string> GKeyNames();

} // namespace quorvel::cli
