#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace quorvel {

/// Fills a text that comes from outside the program (a language file) with one value, the way
/// printf would fill it, without ever handing the text to printf.
///
/// Only the first conversion of the expected kind is filled: for a number `%d`, `%u`, `%x` or `%X`,
/// for a string `%s`, each with optional flags (`-`, `+`, space, `#`, `0`) and a width of at most three
/// digits. `%%` gives one `%`. Everything else — a second conversion, `%n`, `%p`, `%s` where a
/// number is expected, a precision, a length modifier, a lone `%` — is kept as it stands. A hostile
/// text can therefore neither read nor write memory nor make the result larger than its own length
/// plus the value and 999 padding characters.
///
/// @param format the text with the conversion, for example "Key %X"
/// @param value  the number that replaces the conversion; `%u`, `%x` and `%X` show a negative number
///               as its 32-bit two's complement, as printf shows an int
/// @return the filled text
std::string FillNumber(std::string_view format, std::int64_t value);

/// As FillNumber(), for a string value and a `%s` conversion; the width counts UTF-8 characters, and
/// only the `-` flag applies.
std::string FillString(std::string_view format, std::string_view value);

/// Fills the places `%1` to `%9` of a text from outside the program with `values[0]` to `values[8]`,
/// wherever each stands and as often as it stands there, so that a language can order them as its
/// sentences need. One pass: a value is never searched for places itself. `%%` gives one `%`; a
/// place without a value and every other `%` are kept as they stand.
std::string FillPlaces(std::string_view format, std::span<const std::string> values);
/// As FillString(), for a text that takes several strings: the n-th `%s` conversion gets the n-th
/// value, in the order they stand in the text; conversions past the last value are kept as they stand.
std::string FillStrings(std::string_view format, std::initializer_list<std::string_view> values);

} // namespace quorvel
