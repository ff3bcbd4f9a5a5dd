/*
 * Turns values of a parsed JSON configuration into checked C++ values, or into a message that says
 * where and what is wrong. A caller walks down the document with Find, extends the path with
 * Member and Element, and passes both to the JsonReader checks. A check that fails goes through
 * Fail, which overwrites `error`, so a caller has to stop at the first false or nullopt to keep
 * the first message.
 */
#include "json_fields.h"

#include <algorithm>

#include "model/key_names.h"
#include "model/utf16.h"

namespace quorvel::cli {

namespace {

// Counts bytes of the JSON text, its quotes included; the "..." comes on top.
constexpr std::size_t SHOWN_VALUE_BYTES = 40;

std::string List(std::initializer_list<std::string_view> names) {
    std::string list;
    for (const std::string_view name : names) {
        list += (list.empty() ? "" : ", ") + std::string(name);
    }
    return list;
}

} // namespace

std::string Shown(const Json& value) {
    // With the replace handler, bytes that are not UTF-8 become U+FFFD; the default handler would
    // throw while an error is being reported.
    std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (text.size() > SHOWN_VALUE_BYTES) {
        // Cut between characters: the message is printed, and half a character is no text.
        std::size_t cut = SHOWN_VALUE_BYTES;
        // text[cut] is the first byte dropped. If a two-byte character fills bytes 39 and 40, byte
        // 40 is a continuation byte, so the cut moves to 39 and the whole character goes.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        text = text.substr(0, cut) + "...";
    }
    return text;
}

// Going through Json escapes quotes and control characters. Fifty plain letters show as the
// opening quote, 39 letters and "...".
std::string Quoted(std::string_view text) {
    return Shown(Json(std::string(text)));
}

std::string Member(const std::string& path, std::string_view name) {
    return path.empty() ? std::string(name) : path + "." + std::string(name);
}

std::string Element(const std::string& path, std::size_t index) {
    return path + "[" + std::to_string(index) + "]";
}

// The pointer leads into `object` and holds only while that object lives unchanged.
const Json* Find(const Json& object, std::string_view name) {
    const auto found = object.find(std::string(name));
    return found == object.end() ? nullptr : &*found;
}

bool NamesKey(const KeyNames& names, std::string_view name, KeyCode code) {
    const std::string folded = FoldName(name);
    const unsigned row = RowOfCode(code);
    // The row is checked before it indexes the table, and an empty name cannot match a row without
    // an English name.
    return (row < KEY_TABLE_ROWS && FoldName(KeyCodeTable[row].englishName) == folded && !folded.empty()) ||
           FoldName(names.KeyName(code)) == folded || names.Key(name) == code;
}

std::string Named(const std::string& name) {
    return name.empty() ? "" : " (" + name + ")";
}

std::string Unknown(std::string_view what, std::string_view typed, std::span<const std::string> known) {
    std::string message = std::string(what) + " " + Quoted(typed);
    if (const std::string near = NearestName(known, typed); !near.empty()) {
        message += "; did you mean " + near + "?";
    }
    return message;
}

bool JsonReader::Fail(const std::string& path, const std::string& message) {
    error = path.empty() ? message : path + ": " + message;
    return false;
}

bool JsonReader::OnlyMembers(const Json& object, const std::string& path,
                             std::initializer_list<std::string_view> allowed) {
    for (const auto& [name, value] : object.items()) {
        if (std::ranges::find(allowed, std::string_view(name)) == allowed.end()) {
            return Fail(Member(path, name), "unknown member (expected " + List(allowed) + ")");
        }
    }
    return true;
}

std::optional<std::uint32_t> JsonReader::Whole(const Json& value, const std::string& path, std::uint32_t max) {
    // The type is tested first, so 1.0 is refused as a float; -1 stops at the signed test. Since
    // `max` is 32 bits wide, the cast below loses nothing.
    if ((value.is_number_unsigned() || value.is_number_integer()) && value.get<std::int64_t>() >= 0 &&
        value.get<std::uint64_t>() <= max) {
        return static_cast<std::uint32_t>(value.get<std::uint64_t>());
    }
    Fail(path, "expected a whole number from 0 to " + std::to_string(max) + ", not " + Shown(value));
    return std::nullopt;
}

std::optional<std::uint32_t> JsonReader::WholeMember(const Json& object, const std::string& path, std::string_view name,
                                                     std::uint32_t max, std::uint32_t fallback) {
    const Json* value = Find(object, name);
    // The fallback is returned without a range check. An explicit null counts as present and fails
    // in Whole, so nullopt always means an error was set.
    return value == nullptr ? std::optional(fallback) : Whole(*value, Member(path, name), max);
}

std::optional<std::u16string> JsonReader::Text(const Json& value, const std::string& path, std::size_t maxUnits) {
    if (!value.is_string()) {
        Fail(path, "expected a string, not " + Shown(value));
        return std::nullopt;
    }
    const std::string& utf8 = value.get_ref<const std::string&>();
    if (utf8.find('\0') != std::string::npos) {
        Fail(path, "a text cannot hold the character U+0000");
        return std::nullopt;
    }
    // The length is measured after conversion because a character past U+FFFF takes two units.
    std::u16string text = Utf16FromUtf8(utf8);
    if (text.size() > maxUnits) {
        Fail(path, "longer than " + std::to_string(maxUnits) + " UTF-16 units (" + std::to_string(text.size()) + ")");
        return std::nullopt;
    }
    return text;
}

} // namespace quorvel::cli
