/*
 * Turns a skin file's text into a rectangle. ReadSkinRect fetches the text and ParseSkinRect scans
 * it with one index, keeping the numbers read before a mismatch.
 */
#include "gui/ui/SkinRect.h"

#include "gui/ui/SkinIni.h"

#include <array>
#include <charconv>

namespace quorvel::ui {

SkinRect ParseSkinRect(std::string_view text) {
    std::array<int, 4> values{};
    std::size_t at = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) {
            // The comma must touch the number before it: "10 ,20" stops here and gives 10,0,0,0,
            // while "10, 20" reads both.
            if (at >= text.size() || text[at] != ',') {
                break;
            }
            ++at;
        }
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n')) {
            ++at;
        }
        std::size_t digitsAt = at;
        if (digitsAt < text.size() && text[digitsAt] == '+') {
            ++digitsAt; // from_chars takes '-' but not '+'
        }
        int value = 0;
        const auto [end, error] = std::from_chars(text.data() + digitsAt, text.data() + text.size(), value);
        // The second test rejects "+-5", which from_chars alone would read as -5. A text ending in
        // '+' has already failed with an error, so text[digitsAt] stays in range.
        if (error != std::errc{} || (digitsAt > at && text[digitsAt] == '-')) {
            break;
        }
        values[i] = value;
        at = static_cast<std::size_t>(end - text.data());
    }
    return SkinRect{values[0], values[1], values[2], values[3]};
}

SkinRect ReadSkinRect(const std::filesystem::path& iniFile, std::string_view section, std::string_view key) {
    return ParseSkinRect(ReadSkinString(iniFile, section, key, "1,1,1,1,x"));
}

} // namespace quorvel::ui
