#include "option_checks.h"

#include <charconv>
#include <filesystem>
#include <string>
#include <system_error>

#include "lighting/lighting_block.h"

namespace quorvel::cli {

std::optional<std::uint32_t> ParseColour(std::string_view text) {
    if (!text.empty() && text.front() == '#') {
        text.remove_prefix(1);
    }
    if (text.size() != 6) {
        return std::nullopt;
    }
    std::uint8_t rgb[3] = {};
    for (std::size_t i = 0; i < 3; ++i) {
        const char* first = text.data() + 2 * i;
        const auto [end, error] = std::from_chars(first, first + 2, rgb[i], 16);
        if (error != std::errc{} || end != first + 2) {
            return std::nullopt;
        }
    }
    return ColourFromRgb(rgb[0], rgb[1], rgb[2]);
}

CLI::Validator ColourCheck() {
    return CLI::Validator(
        [](std::string& value) -> std::string {
            return ParseColour(value) ? std::string()
                                      : "\"" + value + "\" is no colour: give six hexadecimal digits RRGGBB";
        },
        "RRGGBB", "colour");
}

CLI::Validator LightingModeCheck() {
    return CLI::Validator(
        [](std::string& value) -> std::string {
            int mode = 0;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), mode);
            if (error != std::errc{} || end != value.data() + value.size() || !KnownLightingMode(mode)) {
                return "\"" + value + "\" is no lighting mode: give 1 to 18 or 20";
            }
            return {};
        },
        "1..18|20", "mode");
}

CLI::Validator WritableFileCheck() {
    return CLI::Validator(
        [](std::string& value) -> std::string {
            std::error_code error;
            const std::filesystem::path file(value);
            if (value.empty() || std::filesystem::is_directory(file, error)) {
                return "\"" + value + "\" is a folder, not a file";
            }
            const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
            if (!std::filesystem::is_directory(folder, error)) {
                return "the folder " + folder.string() + " does not exist";
            }
            return {};
        },
        "FILE", "writable file");
}

} // namespace quorvel::cli
