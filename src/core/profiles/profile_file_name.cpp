#include "profiles/profile_file_name.h"

#include <cstdint>

namespace quorvel {
namespace {

// The length of the well-formed UTF-8 sequence starting at `at`, 0 when there is none.
std::size_t SequenceLength(std::string_view text, std::size_t at) {
    const auto byte = [&text](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at);
    std::size_t length = 0;
    std::uint32_t minimum = 0;
    std::uint32_t value = 0;
    if (lead < 0x80) {
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        minimum = 0x80;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        minimum = 0x800;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        minimum = 0x10000;
        value = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            return 0;
        }
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    return value < minimum || value > 0x10FFFF || surrogate ? 0 : length;
}

bool IsControl(std::string_view character) {
    if (character.size() == 1) {
        const auto c = static_cast<std::uint8_t>(character[0]);
        return c < 0x20 || c == 0x7F;
    }
    // C1 controls U+0080..U+009F are encoded C2 80..C2 9F.
    return character.size() == 2 && static_cast<std::uint8_t>(character[0]) == 0xC2 &&
           static_cast<std::uint8_t>(character[1]) < 0xA0;
}

} // namespace

std::string SafeFileName(std::string_view proposed, std::string_view fallback) {
    std::string name;
    for (std::size_t at = 0; at < proposed.size();) {
        const std::size_t length = SequenceLength(proposed, at);
        if (length == 0) {
            ++at; // a byte that is not UTF-8
            continue;
        }
        const std::string_view character = proposed.substr(at, length);
        at += length;
        if (character == "/" || character == "\\" || IsControl(character)) {
            continue;
        }
        name += character;
    }
    const auto first = name.find_first_not_of(' ');
    const auto last = name.find_last_not_of(' ');
    name = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
    if (name.empty() || name == "." || name == "..") {
        return std::string(fallback);
    }
    return name;
}

} // namespace quorvel
