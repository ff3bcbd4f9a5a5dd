#pragma once

// A JSON text read under limits, for configurations a user wrote or edited: malformed text is told by
// line and column, and a hostile one (deeply nested, millions of values) is refused before it can
// take the time or memory away.

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quorvel::cli {

struct JsonLimits {
    /// Arrays and objects nested deeper than this are refused.
    std::size_t depth = 32;
    /// Values of every kind (objects, arrays, members' values, array elements) in the whole text.
    std::size_t values = 2'000'000;
};

struct JsonDocument {
    /// The value read; null when `error` is set.
    nlohmann::json value;
    /// "line L, column C: what is wrong" (columns count characters from 1); empty when the text was read.
    std::string error;
};

/**
 * Reads one JSON value (RFC 8259) from `text`: UTF-8 only (a byte order mark is skipped), nothing but
 * blanks after the value, no member name twice in one object. Throws nothing but std::bad_alloc.
 */
JsonDocument ReadJsonDocument(std::string_view text, const JsonLimits& limits = {});

} // namespace quorvel::cli
