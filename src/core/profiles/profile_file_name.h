#pragma once

// File names made from texts the user did not type (a language file's proposal for a new profile).

#include <string>
#include <string_view>

namespace quorvel {

/**
 * `proposed` made fit to be one file name in a folder: path separators ('/' and '\'), control
 * characters and invalid UTF-8 bytes are taken out and surrounding blanks trimmed. When nothing usable
 * is left (empty, "." or ".."), `fallback` is used.
 */
std::string SafeFileName(std::string_view proposed, std::string_view fallback);

} // namespace quorvel
