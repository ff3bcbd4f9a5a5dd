#include "text/utf8.h"

namespace quorvel {

namespace {

/// Length in bytes of the well-formed sequence starting at `pos`, or 1 for a stray byte.
std::size_t SequenceLength(std::string_view text, std::size_t pos) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(pos);
    std::size_t length;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
    } else {
        return 1;
    }
    if (pos + length > text.size()) {
        return 1;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) {
            return 1;
        }
    }
    // Overlong forms, surrogates and values past U+10FFFF are not well-formed.
    unsigned char second = byte(pos + 1);
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
        (lead == 0xF4 && second > 0x8F)) {
        return 1;
    }
    return length;
}

} // namespace

std::size_t Utf8Length(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); pos += SequenceLength(text, pos)) {
        ++count;
    }
    return count;
}

std::size_t Utf8PrefixBytes(std::string_view text, std::size_t characters) {
    std::size_t pos = 0;
    for (std::size_t count = 0; count < characters && pos < text.size(); ++count) {
        pos += SequenceLength(text, pos);
    }
    return pos;
}

std::string Utf8Cut(std::string_view text, std::size_t characters) {
    return std::string(text.substr(0, Utf8PrefixBytes(text, characters)));
}

} // namespace quorvel
