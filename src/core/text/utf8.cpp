/*
 * Splits UTF-8 text into characters for counting and cutting; length and prefix both step through
 * CharacterBytes, so they agree on what one character is, broken bytes included.
 */
#include "text/utf8.h"

namespace quorvel {

std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos) {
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
        // Continuation bytes land here, as do C0 and C1, which could only begin overlong forms,
        // and F5 to FF, which no code point uses.
        return 0;
    }
    if (pos + length > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) {
            return 0;
        }
    }
    // Overlong forms, surrogates and values past U+10FFFF are not well-formed.
    unsigned char second = byte(pos + 1);
    // The second byte is enough to tell: E0 80 would encode a value below U+0800, ED A0 begins the
    // surrogates at U+D800, and F4 90 begins U+110000.
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
        (lead == 0xF4 && second > 0x8F)) {
        return 0;
    }
    return length;
}

namespace {

// A stray byte counts as one character of its own.
std::size_t CharacterBytes(std::string_view text, std::size_t pos) {
    // Turning 0 into 1 guarantees that the loops below advance on malformed input.
    const std::size_t length = Utf8SequenceLength(text, pos);
    return length == 0 ? 1 : length;
}

} // namespace

std::size_t Utf8Length(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); pos += CharacterBytes(text, pos)) {
        ++count;
    }
    return count;
}

std::size_t Utf8PrefixBytes(std::string_view text, std::size_t characters) {
    std::size_t pos = 0;
    for (std::size_t count = 0; count < characters && pos < text.size(); ++count) {
        pos += CharacterBytes(text, pos);
    }
    return pos;
}

std::string Utf8Cut(std::string_view text, std::size_t characters) {
    return std::string(text.substr(0, Utf8PrefixBytes(text, characters)));
}

} // namespace quorvel
