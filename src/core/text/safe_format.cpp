/*
 * Fills placeholders in texts supplied at run time, using printf-like syntax but never passing the
 * text itself on as a format. FillNumber, FillString and FillStrings share one scanner, Fill,
 * which copies plain bytes, has ParseConversion read the candidate at a '%' and asks a callback
 * for the replacement. A candidate of the wrong type, or one past the last value, falls back to
 * plain text. FillPlaces makes its own pass, because its places are numbered and may repeat.
 */
#include "text/safe_format.h"

#include "text/utf8.h"

#include <cstdio>

namespace quorvel {

namespace {

// Keeps the width at 999 or below, so a padded number fits the buffer in FormatNumber and the
// digit sum in ParseConversion cannot overflow.
constexpr std::size_t MAX_WIDTH_DIGITS = 3;

/// One conversion as read from the text.
struct Conversion {
    std::string flags;
    int width = -1; ///< -1: none
    char type = 0;
    std::size_t length = 0; ///< bytes from '%' to the type character inclusive
};

/// Reads the conversion that starts with the '%' at `pos`; false when the bytes there do not form
/// `%[flags][width]type` with a width of at most three digits.
bool ParseConversion(std::string_view text, std::size_t pos, Conversion& out) {
    std::size_t i = pos + 1;
    // Leading zeros are taken here as flags, so "%05d" gives flags "0" and width 5, and a width
    // read below is never 0.
    while (i < text.size() && std::string_view("-+ #0").find(text[i]) != std::string_view::npos) {
        out.flags.push_back(text[i]);
        ++i;
    }
    std::size_t digits = 0;
    int width = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        if (++digits > MAX_WIDTH_DIGITS) {
            return false;
        }
        width = width * 10 + (text[i] - '0');
        ++i;
    }
    if (i >= text.size()) {
        return false;
    }
    out.width = digits > 0 ? width : -1;
    out.type = text[i];
    out.length = i - pos + 1;
    return true;
}

// FormatNumber appends the type to a real printf format, so a letter let in here must take a
// 64-bit integer argument.
bool IsNumberType(char type) {
    return type == 'd' || type == 'u' || type == 'x' || type == 'X';
}

std::string FormatNumber(const Conversion& conversion, std::int64_t value) {
    // The format given to snprintf is rebuilt from checked pieces only. '#' means nothing defined for
    // decimal conversions, so it is dropped there.
    std::string rebuilt = "%";
    for (char flag : conversion.flags) {
        if (flag == '#' && (conversion.type == 'd' || conversion.type == 'u')) {
            continue;
        }
        rebuilt.push_back(flag);
    }
    if (conversion.width >= 0) {
        rebuilt += std::to_string(conversion.width);
    }
    char buffer[1100];
    if (conversion.type == 'd') {
        rebuilt += "lld";
        std::snprintf(buffer, sizeof buffer, rebuilt.c_str(), static_cast<long long>(value));
    } else {
        rebuilt += "ll";
        rebuilt.push_back(conversion.type);
        // A negative value is cut to its low 32 bits before widening, so -1 under %X gives
        // FFFFFFFF and not sixteen digits; a positive value keeps all its bits.
        unsigned long long number = value < 0 ? static_cast<unsigned long long>(static_cast<std::uint32_t>(value))
                                              : static_cast<unsigned long long>(value);
        std::snprintf(buffer, sizeof buffer, rebuilt.c_str(), number);
    }
    return buffer;
}

// Pads by characters, not bytes: a value of two characters in three bytes gets three spaces under
// "%5s". A value longer than the width is not cut.
std::string FormatString(const Conversion& conversion, std::string_view value) {
    bool left = conversion.flags.find('-') != std::string::npos;
    std::size_t length = Utf8Length(value);
    std::size_t width = conversion.width > 0 ? static_cast<std::size_t>(conversion.width) : 0;
    std::string padding(width > length ? width - length : 0, ' ');
    return left ? std::string(value) + padding : padding + std::string(value);
}

/// Fills the first `count` conversions that `accepts` takes, the n-th with `formatValue(conversion, n)`;
/// the values are never read as a format themselves.
template <typename Accept, typename Format>
std::string Fill(std::string_view format, Accept accepts, Format formatValue, std::size_t count = 1) {
    std::string out;
    out.reserve(format.size() + 16);
    std::size_t filled = 0;
    std::size_t pos = 0;
    while (pos < format.size()) {
        char c = format[pos];
        if (c != '%') {
            out.push_back(c);
            ++pos;
            continue;
        }
        if (pos + 1 < format.size() && format[pos + 1] == '%') {
            out.push_back('%');
            pos += 2;
            continue;
        }
        // Starts fresh for each '%', since ParseConversion appends to `flags` and may leave some
        // there when it fails.
        Conversion conversion;
        if (filled < count && ParseConversion(format, pos, conversion) && accepts(conversion.type)) {
            out += formatValue(conversion, filled);
            ++filled;
            pos += conversion.length;
            continue;
        }
        // Only the '%' is emitted and the scan resumes at the next byte, so a conversion right
        // behind a failed one is still found: "%-%d" with 7 gives "%-7".
        out.push_back('%');
        ++pos;
    }
    return out;
}

} // namespace

std::string FillNumber(std::string_view format, std::int64_t value) {
    return Fill(format, IsNumberType,
                [&](const Conversion& conversion, std::size_t) { return FormatNumber(conversion, value); });
}

std::string FillString(std::string_view format, std::string_view value) {
    return Fill(
        format, [](char type) { return type == 's'; },
        [&](const Conversion& conversion, std::size_t) { return FormatString(conversion, value); });
}

std::string FillStrings(std::string_view format, std::initializer_list<std::string_view> values) {
    return Fill(
        format, [](char type) { return type == 's'; },
        [&](const Conversion& conversion, std::size_t n) { return FormatString(conversion, values.begin()[n]); },
        values.size());
}

std::string FillPlaces(std::string_view format, std::span<const std::string> values) {
    std::string out;
    out.reserve(format.size());
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char next = i + 1 < format.size() ? format[i + 1] : '\0';
        if (format[i] == '%' && next == '%') {
            out.push_back('%');
            ++i;
        } else if (format[i] == '%' && next >= '1' && next <= '9' &&
                   static_cast<std::size_t>(next - '1') < values.size()) {
            // A place is one digit: "%12" gives the first value followed by "2".
            out += values[static_cast<std::size_t>(next - '1')];
            ++i;
        } else {
            out.push_back(format[i]);
        }
    }
    return out;
}

} // namespace quorvel
