/*
 * Runs formats through the filling functions and compares the result with a written-out text, then
 * does the same for counting and cutting UTF-8. Most checks are tables: a loop passes each row to
 * one function and prints the row's format when it fails. Two rules run through the filling
 * tables: a conversion the function cannot fill stays in the result as text, and a value put in is
 * not searched for conversions again. The tests share no state, so their order does not matter.
 */
#include "text/safe_format.h"
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel {
namespace {

struct NumberCase {
    const char* format;
    // Signed and 64 bits wide, yet %u with -1 is expected as 4294967295 (2^32 - 1), so an unsigned
    // conversion shows the low 32 bits.
    std::int64_t value;
    std::string expected;
};

TEST(FillNumber, FillsTheFirstNumberConversionOnly) {
    // What cannot be filled is stepped over without using up the value: "%s%n%p%d" with 7 becomes
    // "%s%n%p7". A doubled % turns into one, so "%%%d" with 5 gives "%5".
    const NumberCase cases[] = {
        {"Key 0x%03X", 0x12A, "Key 0x12A"},
        {"Key 0x%03X", 0, "Key 0x000"},
        {"At most %d macros.", 100, "At most 100 macros."},
        {"%5d|", 42, "   42|"},
        {"%-5d|", 42, "42   |"},
        {"%05d", 42, "00042"},
        {"%+d", 42, "+42"},
        {"% d", 42, " 42"},
        {"%d", -7, "-7"},
        {"%x", 255, "ff"},
        {"%#x", 255, "0xff"},
        {"%#d", 5, "5"},
        {"%u", -1, "4294967295"},
        {"%X", 40000, "9C40"},
        {"100%% done after %d", 5, "100% done after 5"},
        {"no conversion", 5, "no conversion"},
        {"", 5, ""},
        // A second conversion, and everything that is not a plain number conversion, stays as text.
        {"%d and %d", 1, "1 and %d"},
        {"%s%n%p%d", 7, "%s%n%p7"},
        {"%n", 1, "%n"},
        {"%.3d", 5, "%.3d"},
        {"%ld", 5, "%ld"},
        {"%hu", 5, "%hu"},
        {"%*d", 5, "%*d"},
        {"%1$d", 5, "%1$d"},
        {"%1000d", 5, "%1000d"},
        {"%", 5, "%"},
        {"end %", 5, "end %"},
        {"%-", 5, "%-"},
        {"%%d", 5, "%d"},
        {"%%%d", 5, "%5"},
    };
    for (const NumberCase& c : cases) {
        EXPECT_EQ(FillNumber(c.format, c.value), c.expected) << "format: " << c.format;
    }
}

TEST(FillNumber, WidthIsBoundedByThreeDigits) {
    std::string wide = FillNumber("%999d", 1);
    // 998 spaces and the digit. 999 is the widest three digits can ask for; "%1000d" stays text in
    // the table above.
    EXPECT_EQ(wide.size(), 999u);
    EXPECT_EQ(wide.back(), '1');
}

struct StringCase {
    const char* format;
    const char* value;
    std::string expected;
};

TEST(FillString, FillsTheFirstStringConversionOnly) {
    // Width counts characters, not bytes: "äö" is four bytes but two characters, so "%6s" adds
    // four spaces. The 0 flag pads a string with spaces.
    const StringCase cases[] = {
        {"The file \"%s\" is damaged.", "/tmp/a b.ktp", "The file \"/tmp/a b.ktp\" is damaged."},
        {"%s %s", "x", "x %s"},
        {"%d %s", "a", "%d a"},
        {"%-6s|", "ab", "ab    |"},
        {"%6s|", "äö", "    äö|"},
        {"%05s|", "x", "    x|"},
        {"%s", "%n%s%d", "%n%s%d"},
        {"%n%p%x", "v", "%n%p%x"},
        {"%.2s", "abc", "%.2s"},
        {"%ls", "w", "%ls"},
    };
    for (const StringCase& c : cases) {
        EXPECT_EQ(FillString(c.format, c.value), c.expected) << "format: " << c.format;
    }
}

TEST(FillPlaces, FillsEveryPlaceOnceAndNeverTheValues) {
    // The second value looks like a format itself; a second pass over the result would replace its
    // "%2 of %1" and fail the first row.
    const std::vector<std::string> values = {"A", "%2 of %1", "Ω"};
    const struct {
        const char* format;
        std::string expected;
    } cases[] = {
        {"Key %1 → %2", "Key A → %2 of %1"}, // a value's own places stay as they are
        {"%2 ← %1", "%2 of %1 ← A"},         // the language orders them
        {"%1%1 %3", "AA Ω"},
        {"100%% %1", "100% A"},
        {"%4 %0 %s %", "%4 %0 %s %"}, // no value, no place, not a place, a lone % at the end
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FillPlaces(c.format, values), c.expected) << "format: " << c.format;
    }
    // With one value there is nothing for %2, so the place remains visible.
    EXPECT_EQ(FillPlaces("%1 %2", std::vector<std::string>{"x"}), "x %2");
}

TEST(FillStrings, FillsTheStringConversionsInTheirOrderAndNeverReadsAValueAsAFormat) {
    const struct {
        const char* format;
        std::string expected;
    } cases[] = {
        {"%s: one key; %s was taken", "Left Ctrl+F5: one key; F5 was taken"},
        {"%s", "Left Ctrl+F5"},                                   // more values than conversions
        {"%s %s %s", "Left Ctrl+F5 F5 %s"},                       // fewer
        {"%d %s %% %-14s|", "%d Left Ctrl+F5 % F5            |"}, // number conversions and %% are no string
        {"no conversion", "no conversion"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FillStrings(c.format, {"Left Ctrl+F5", "F5"}), c.expected) << "format: " << c.format;
    }
    // A value holding a conversion stays as it is; the next conversion gets the next value.
    EXPECT_EQ(FillStrings("%s/%s", {"%s%%", "b"}), "%s%%/b");
}

TEST(Utf8, CountsAndCutsWholeCharacters) {
    const std::string text = "aé€😀b"; // 1 + 2 + 3 + 4 + 1 bytes
    EXPECT_EQ(Utf8Length(text), 5u);
    EXPECT_EQ(Utf8Cut(text, 0), "");
    EXPECT_EQ(Utf8Cut(text, 2), "aé");
    // Four characters are 1 + 2 + 3 + 4 = 10 bytes; a cut counted in bytes would end inside the
    // euro sign.
    EXPECT_EQ(Utf8Cut(text, 4), "aé€😀");
    EXPECT_EQ(Utf8Cut(text, 50), text);

    // Stray and truncated bytes count one each and are never joined with what follows.
    const std::string broken = "\xC3"
                               "A\xE2\x82"
                               "\xFF\xED\xA0\x80";
    // C3, A, E2, 82, FF, ED, A0 and 80 count one each. The literal above is split because a hex
    // escape takes in any hex digits that follow: "\xC3A" would be a single escape.
    EXPECT_EQ(Utf8Length(broken), 8u);
    EXPECT_EQ(Utf8PrefixBytes(broken, 3), 3u);
    EXPECT_EQ(Utf8Length("\xE2\x82\xAC"), 1u);
    EXPECT_EQ(Utf8Length("\xC0\xAF"), 2u) << "overlong forms are not one character";
}

} // namespace
} // namespace quorvel
