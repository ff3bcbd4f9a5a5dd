/*
 * Turns a proposed text into one usable file name by copying it character by character and leaving
 * out what a name may not hold. The trimming and the test for an unusable result come after the
 * copying, because taking characters out can expose blanks or leave nothing but dots.
 */
#include "profiles/profile_file_name.h"

#include <cstdint>

#include "text/utf8.h"

namespace quorvel {
namespace {

bool IsControl(std::string_view character) {
    if (character.size() == 1) {
        // The cast matters where char is signed: bytes from 0x80 up would be negative and pass as
        // below 0x20.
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
        const std::size_t length = Utf8SequenceLength(proposed, at);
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
    // For a name of blanks only, both positions are npos and substr() would throw; "  a b " gives
    // first 2, last 4 and the three characters "a b".
    name = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
    if (name.empty() || name == "." || name == "..") {
        return std::string(fallback);
    }
    return name;
}

} // namespace quorvel
