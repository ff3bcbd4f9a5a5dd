#pragma once

// Conversions between the UTF-8 of language texts and the UTF-16 of macro names and key texts.

#include <string>
#include <string_view>

namespace quorvel {

/// UTF-8 to UTF-16; a byte that does not start a well-formed sequence becomes U+FFFD.
std::u16string Utf16FromUtf8(std::string_view text);

/// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf8FromUtf16(std::u16string_view text);

} // namespace quorvel
