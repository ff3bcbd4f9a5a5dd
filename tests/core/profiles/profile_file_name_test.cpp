// Names proposed for new profile files, made fit to be one file name.
#include "profiles/profile_file_name.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Separators are dropped while the dots between them stay, so "../../" leaves four dots and can no
// longer climb out of a folder. Blanks go at the ends but not inside, and a name with nothing
// usable left becomes the fallback.
TEST(SafeFileName, KeepsOneNameInItsFolder) {
    const struct {
        std::string_view proposed;
        std::string_view expected;
    } cases[] = {
        {"New profile", "New profile"},
        {"Neues Profil ÄÖÜ 新配置", "Neues Profil ÄÖÜ 新配置"},
        {"../../.config/autostart/x", ".....configautostartx"},
        {"a/b\\c", "abc"},
        {"tab\there\nnewline\r", "tabherenewline"},
        {std::string_view("nul\0byte", 8), "nulbyte"},
        {"del\x7F and C1 \xC2\x85 gone", "del and C1  gone"},
        {"bad \xFF\xFE utf8 \xC3", "bad  utf8"},
        {"  spaced  ", "spaced"},
        {"", "profile"},
        {"/", "profile"},
        {".", "profile"},
        {"..", "profile"},
        {"\x01\x02", "profile"},
    };
    // The fallback is the second argument, "profile".
    for (const auto& c : cases) {
        EXPECT_EQ(SafeFileName(c.proposed, "profile"), c.expected) << c.proposed;
    }
}

} // namespace
} // namespace quorvel
