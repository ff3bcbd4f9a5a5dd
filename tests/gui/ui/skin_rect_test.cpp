// Reading rectangles and values from skin files.
#include "gui/ui/SkinIni.h"
#include "gui/ui/SkinRect.h"
#include "skin_fixture.h"

#include <gtest/gtest.h>

namespace quorvel::ui {
namespace {

struct ParseCase {
    const char* text;
    SkinRect expected;
};

TEST(SkinRectParse, ReadsLikeScanf) {
    // Reading stops at the first part that does not fit, and the numbers before it stay. In
    // "1,+-2,3,4" the second sign is no digit, so only 1 is kept; a number too large for an int
    // stops it the same way, and the 3 and 4 after it are not taken.
    const ParseCase cases[] = {
        {"10,20,80,24", {10, 20, 80, 24}},
        {"10,20,80,24,trailing text", {10, 20, 80, 24}},
        {" 10, 20,\t80, 24", {10, 20, 80, 24}},
        {"-5,+7,3,4", {-5, 7, 3, 4}},
        // fewer than four numbers: the rest are 0
        {"10,20", {10, 20, 0, 0}},
        {"10,20,80", {10, 20, 80, 0}},
        {"", {0, 0, 0, 0}},
        // the comma must follow the number directly, as with "%d,%d"
        {"10 ,20,80,24", {10, 0, 0, 0}},
        {"10;20;80;24", {10, 0, 0, 0}},
        {"x,1,2,3", {0, 0, 0, 0}},
        {"1,+-2,3,4", {1, 0, 0, 0}},
        {"7,99999999999,3,4", {7, 0, 0, 0}},
    };
    for (const ParseCase& c : cases) {
        const SkinRect rect = ParseSkinRect(c.text);
        EXPECT_EQ(rect, c.expected) << "text \"" << c.text << "\" gave " << rect.x << ',' << rect.y << ',' << rect.w
                                    << ',' << rect.h;
    }
}

// The fallback 1, 1, 1, 1 differs from the zeros of an unreadable value, so a caller can tell a
// missing entry from an empty one.
TEST(SkinRectRead, MissingKeyOrFileReadsAsOneOneOneOne) {
    test::SkinFixture skin;
    const auto ini = skin.WriteText("Main.ini", "[BUTTONINFO]\nCONTROL_OK=10,20,80,24\n");
    EXPECT_EQ(ReadSkinRect(ini, "BUTTONINFO", "CONTROL_CANCEL"), (SkinRect{1, 1, 1, 1}));
    EXPECT_EQ(ReadSkinRect(ini, "OTHER", "CONTROL_OK"), (SkinRect{1, 1, 1, 1}));
    EXPECT_EQ(ReadSkinRect(skin.File("Absent.ini"), "BUTTONINFO", "CONTROL_OK"), (SkinRect{1, 1, 1, 1}));
    // The same file and key read properly, which shows that the fallbacks above came from the
    // names and not from a file that failed to load.
    EXPECT_EQ(ReadSkinRect(ini, "BUTTONINFO", "CONTROL_OK"), (SkinRect{10, 20, 80, 24}));
}

TEST(SkinRectRead, NamesCompareWithoutCaseAndValuesLoseBlanksAndQuotes) {
    test::SkinFixture skin;
    // The file starts with a UTF-8 byte order mark and a comment line and uses CRLF ends, none of
    // which may end up in a name or value.
    const auto ini = skin.WriteText("Main.ini", "\xEF\xBB\xBF; skin of the main window\r\n"
                                                "[Screen]\r\n"
                                                "main = \"back ground.jpg\" \r\n"
                                                "[buttonInfo]\r\n"
                                                "key_01e = 5,6,7,8\r\n"
                                                "EMPTY=\r\n");
    // The quotes and the blank after them go, the blank inside stays. The default "-" would show
    // that the lookup had failed.
    EXPECT_EQ(ReadSkinString(ini, "SCREEN", "Main", "-"), "back ground.jpg");
    EXPECT_EQ(ReadSkinRect(ini, "BUTTONINFO", "KEY_01E"), (SkinRect{5, 6, 7, 8}));
    // a key present with an empty value is not a missing key
    EXPECT_EQ(ReadSkinRect(ini, "BUTTONINFO", "EMPTY"), (SkinRect{0, 0, 0, 0}));
}

} // namespace
} // namespace quorvel::ui
