// SkinRect: a control rectangle of a skin file, "x,y,w,h" in client coordinates of its dialog.
#pragma once

#include <filesystem>
#include <string_view>

namespace quorvel::ui {

struct SkinRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;

    friend bool operator==(const SkinRect&, const SkinRect&) = default;
};

/// Parses "%d,%d,%d,%d" as scanf would: leading blanks before each number, an optional sign,
/// digits, then a comma directly after the number. Parsing stops at the first mismatch; numbers
/// not reached (or out of int range) are 0, and anything after the fourth number is ignored.
SkinRect ParseSkinRect(std::string_view text);

/// The rectangle under (section, key) of a skin file. A missing key (or file) reads as the
/// default "1,1,1,1", which the placement operations take as "not in this skin".
SkinRect ReadSkinRect(const std::filesystem::path& iniFile, std::string_view section, std::string_view key);

} // namespace quorvel::ui
