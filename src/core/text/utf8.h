#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvel {

/// Length in bytes of the well-formed UTF-8 sequence starting at `pos` (which must be inside `text`),
/// 0 when the bytes there are not one: a stray byte, an overlong form, a surrogate or a value past U+10FFFF.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos);

/// Number of characters (code points) in UTF-8 text. A byte that does not belong to a well-formed
/// sequence counts as one character of its own.
std::size_t Utf8Length(std::string_view text);

/// The byte length of the first `characters` characters of `text` (all of it when it is shorter).
/// Never ends inside a well-formed multi-byte sequence.
std::size_t Utf8PrefixBytes(std::string_view text, std::size_t characters);

/// `text` cut to at most `characters` characters.
std::string Utf8Cut(std::string_view text, std::size_t characters);

} // namespace quorvel
