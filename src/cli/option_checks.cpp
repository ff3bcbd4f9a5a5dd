/*
 * Parsers and CLI11 validators for the values of command line options. A validator returns an
 * empty string to accept a value and a message to refuse it, and it runs during the parse, before
 * a command starts. The checks for colours and integers only call the parser beside them, so a
 * command that parses an accepted value again gets a result. No validator changes the text it is
 * given.
 */
#include "option_checks.h"

#include <charconv>
#include <filesystem>
#include <string>
#include <system_error>

#include "lighting/lighting_block.h"
#include "lighting_terms.h"
#include "platform/write_target.h"

namespace quorvel::cli {

// Takes "112233" or "#112233" and gives the colour with red 0x11, green 0x22 and blue 0x33;
// anything else gives nothing.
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
        // std::from_chars() stops quietly at the first character that is no digit, so "1G" would
        // pass as 1 without the test that both characters were used.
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

std::optional<int> ParseStrictInteger(std::string_view text, int min, int max) {
    // Signs, spaces and an empty text are refused. Nine digits reach at most 999999999, which fits
    // a 32-bit int, so the conversion below cannot overflow and its result needs no test. Leading
    // zeros are allowed within that length: "03" is 3.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    if (value < min || value > max) {
        return std::nullopt;
    }
    return value;
}

CLI::Validator StrictIntegerCheck(int min, int max) {
    const std::string range = std::to_string(min) + ".." + std::to_string(max);
    // The range is captured by value because the validator is called long after this function has
    // returned.
    return CLI::Validator(
        [min, max, range](std::string& value) -> std::string {
            return ParseStrictInteger(value, min, max)
                       ? std::string()
                       : "\"" + value + "\" is not a number from " + range + " (digits alone)";
        },
        range, "strict integer");
}

CLI::Validator LightingModeCheck() {
    return CLI::Validator(
        [](std::string& value) -> std::string {
            // The range alone would let 19 through, so the mode must also be a known one.
            const std::optional<int> mode = ParseStrictInteger(value, 1, USER_LIGHTING_MODE);
            if (!mode || !KnownLightingMode(*mode)) {
                return "\"" + value + "\" is no lighting mode: give 1 to 18 or 20";
            }
            return {};
        },
        "1..18|20", "mode");
}

CLI::Validator DirectionNameCheck() {
    return CLI::Validator(
        [](std::string& value) -> std::string {
            // Accepts the name if any mode has it, since the value of --mode is not at hand here.
            // Whether it suits the mode is settled later, when LightingCommand runs.
            return IsDirectionName(value) ? std::string()
                                          : "\"" + value +
                                                "\" is no direction: give left or right (modes 1, 2, 3), up or down "
                                                "(mode 12), outward or inward (mode 18)";
        },
        "NAME", "direction");
}

CLI::Validator ChoiceColourCheck() {
    return CLI::Validator(
        [](std::string& value) -> std::string {
            return ChoiceColourOfName(value) ? std::string()
                                             : "\"" + value + "\" is no colour choice: give red, yellow, green or blue";
        },
        "red|yellow|green|blue", "colour choice");
}

CLI::Validator WritableFileCheck() {
    return CLI::Validator(
        [](std::string& value) -> std::string {
            std::error_code error;
            const std::filesystem::path file(value);
            // The file itself need not exist: is_directory() is then false, and the error code
            // form does not throw.
            if (value.empty() || std::filesystem::is_directory(file, error)) {
                return "\"" + value + "\" is a folder, not a file";
            }
            // A bare name such as "out.json" has an empty parent path, which stands for the
            // current folder and is tested as ".".
            const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
            if (!std::filesystem::is_directory(folder, error)) {
                return "the folder " + FullPath(folder.string()).string() + " does not exist";
            }
            // Comes after the folder test, so a missing folder gets its own, plainer message.
            if (ResolveWriteTarget(file).refused) {
                return FullPath(value).string() +
                       " runs through a symbolic link in a shared folder that belongs to another user; it is not "
                       "followed";
            }
            return {};
        },
        "FILE", "writable file");
}

// Works on the text of the path, so the file need not exist: from /home/x, "../out.json" becomes
// /home/out.json. Symbolic links are not resolved. If the current folder cannot be found, the path
// comes back as typed, so there is still something to print.
std::filesystem::path FullPath(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? std::filesystem::path(path) : absolute.lexically_normal();
}

} // namespace quorvel::cli
