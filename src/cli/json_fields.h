#pragma once

// Reading the members of a configuration in JSON: whole numbers in their ranges, texts, names of
// keys, and the path of the member an error is about ("slots[1].records[0].kind").

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "model/keycodes.h"

namespace quorvel {
class KeyNames;
}

namespace quorvel::cli {

using Json = nlohmann::json;

inline constexpr std::uint32_t U16_MAX = std::numeric_limits<std::uint16_t>::max();
inline constexpr std::uint32_t U32_MAX = std::numeric_limits<std::uint32_t>::max();

/// A value as a message shows it: its JSON, cut short.
std::string Shown(const Json& value);
/// A text as a message shows it, quoted.
std::string Quoted(std::string_view text);
/// The path of a member of the object at `path`, and of an element of the array at `path`.
std::string Member(const std::string& path, std::string_view name);
std::string Element(const std::string& path, std::size_t index);
/// The value of a member; null when the object lacks it (an explicit null is a value).
const Json* Find(const Json& object, std::string_view name);
/// Whether `name` names `code`: its shown name, its English name, or a name that means the code.
bool NamesKey(const KeyNames& names, std::string_view name, KeyCode code);
/// " (NAME)", or nothing for an empty name.
std::string Named(const std::string& name);
/// "WHAT \"TYPED\"", with the nearest of `known` suggested.
std::string Unknown(std::string_view what, std::string_view typed, std::span<const std::string> known);

/// Reads members and keeps the first error, as "PATH: what was expected there".
class JsonReader {
public:
    std::string error;

protected:
    bool Fail(const std::string& path, const std::string& message);
    /// Fails on a member not in `allowed`.
    bool OnlyMembers(const Json& object, const std::string& path, std::initializer_list<std::string_view> allowed);
    /// A whole number from 0 to `max`.
    std::optional<std::uint32_t> Whole(const Json& value, const std::string& path, std::uint32_t max);
    /// A member's whole number, `fallback` when it is missing.
    std::optional<std::uint32_t> WholeMember(const Json& object, const std::string& path, std::string_view name,
                                             std::uint32_t max, std::uint32_t fallback);
    /// A string of at most `maxUnits` UTF-16 units without U+0000.
    std::optional<std::u16string> Text(const Json& value, const std::string& path, std::size_t maxUnits);
};

} // namespace quorvel::cli
