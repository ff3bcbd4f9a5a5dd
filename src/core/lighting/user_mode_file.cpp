/*
 * Turns one profile's user modes into text values in a sectioned key file and back, and makes such
 * files from a template. Reading never reports an error: text goes through strict parsers, and
 * whatever they reject becomes a default, so callers get values in range. Writing checks the mode,
 * tool or key index first and returns 0 before touching the file when one is out of range. The
 * template functions work on whole files instead, bypassing the key layer, and take their paths
 * from the same naming helper.
 */
#include "lighting/user_mode_file.h"

#include <array>
#include <charconv>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <vector>

#include "lighting/led_index.h"
#include "platform/app_paths.h"
#include "platform/atomic_file.h"
#include "platform/profile_strings.h"
#include "text/utf8.h"

namespace quorvel {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view PRESENT_SECTION = "PRESENTMODE";
constexpr std::string_view PRESENT_KEY = "mode";
constexpr std::string_view NAME_SECTION = "MODENAME";
constexpr std::string_view TOOL_KEY = "tool";
constexpr std::string_view BASE_COLOUR_KEY = "jcolor";
constexpr std::string_view PAINT_COLOUR_KEY = "color";
// The same for each mode: an unnamed mode 7 is also called "0", not "7".
constexpr std::string_view DEFAULT_NAME = "0";

// Profiles 0 to 2 have a file of their own; number 3 belongs to the template.
constexpr int USER_MODE_FILES = 3;

// The number is joined to the prefix as text, because a path join would make it a separate
// component: a prefix ending in "UserDengColor_" gives "UserDengColor_3.userd" for 3. An empty
// prefix stays empty, otherwise the result would be a file named "3.userd" in the current folder.
fs::path WithNumber(const fs::path& prefix, int number) {
    if (prefix.empty()) {
        return {};
    }
    return fs::path(prefix.string() + std::to_string(number) + ".userd");
}

bool ValidUserMode(int userMode) {
    return userMode >= 0 && userMode < USER_MODE_COUNT;
}

std::string ModeSection(int userMode) {
    return "Mode" + std::to_string(userMode);
}

// Text of blanks alone must leave early, since the length below relies on a last non-blank
// character existing. For " 12 " the first is at 1 and the last at 2, so the length is 2.
std::string_view TrimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

/// A decimal integer with an optional minus sign and blanks around it; nothing for anything else,
/// including a number that does not fit.
std::optional<long long> ParseInteger(std::string_view text) {
    text = TrimBlanks(text);
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars reports success for "12x" and stops at the x, so comparing the end pointer is
    // what rejects trailing junk.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

/// Exactly `Count` integers separated by commas.
template <std::size_t Count>
std::optional<std::array<long long, Count>> ParseIntegers(std::string_view text) {
    std::array<long long, Count> values{};
    for (std::size_t i = 0; i < Count; ++i) {
        const auto comma = text.find(',');
        const bool last = i + 1 == Count;
        // A comma must follow each field except the last, which makes the count exact. With three
        // fields, "1,2" fails at the second for want of a comma, and "1,2,3,4" fails at the third
        // because one is still there.
        if (last != (comma == std::string_view::npos)) {
            return std::nullopt;
        }
        const auto value = ParseInteger(text.substr(0, comma));
        if (!value) {
            return std::nullopt;
        }
        values[i] = *value;
        text = last ? std::string_view() : text.substr(comma + 1);
    }
    return values;
}

// Has to be asked before a value is narrowed to 8 bits, where 256 would turn into 0 unnoticed.
bool IsChannel(long long value) {
    return value >= 0 && value <= 255;
}

/// "red,green,blue" with each channel 0..255.
std::optional<std::uint32_t> ParseColour(std::string_view text) {
    const auto rgb = ParseIntegers<3>(text);
    // One bad channel rejects the whole colour; "300,0,0" is not clamped to 255.
    if (!rgb || !IsChannel((*rgb)[0]) || !IsChannel((*rgb)[1]) || !IsChannel((*rgb)[2])) {
        return std::nullopt;
    }
    return ColourFromRgb(static_cast<std::uint8_t>((*rgb)[0]), static_cast<std::uint8_t>((*rgb)[1]),
                         static_cast<std::uint8_t>((*rgb)[2]));
}

// The inverse of ParseColour(): 0x000080FF becomes "255,128,0", red first although red is the
// lowest byte of the number.
std::string ColourValue(std::uint32_t colour) {
    return std::to_string(RedOf(colour)) + "," + std::to_string(GreenOf(colour)) + "," + std::to_string(BlueOf(colour));
}

// The regular-file test turns away a missing file or a folder before a stream is opened. Binary
// mode and stream buffer iterators keep line ends and blanks as they are, so the copy matches byte
// for byte.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const fs::path& file) {
    std::error_code error;
    if (!fs::is_regular_file(file, error)) {
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace

fs::path UserModeFilePath(const AppPaths& paths, int profile) {
    if (profile < 0 || profile >= USER_MODE_FILES) {
        return {};
    }
    return WithNumber(paths.userColourPrefix, profile);
}

fs::path UserModeTemplatePath(const AppPaths& paths) {
    return WithNumber(paths.templateColourPrefix, USER_MODE_TEMPLATE_NUMBER);
}

int EnsureUserFolder(const AppPaths& paths) {
    bool created = false;
    if (CreateUserFolder(paths, &created) != 1) {
        return 0;
    }
    // Copying only into a folder just created keeps later calls from overwriting modes the user
    // has changed since.
    if (created) {
        const fs::path source = UserModeTemplatePath(paths);
        for (int profile = 0; profile < USER_MODE_FILES; ++profile) {
            std::error_code ignored; // without a template the files are simply not made
            fs::copy_file(source, UserModeFilePath(paths, profile), fs::copy_options::overwrite_existing, ignored);
        }
    }
    return 1;
}

int RestoreUserModeTemplate(const AppPaths& paths, int profile) {
    const fs::path target = UserModeFilePath(paths, profile);
    if (target.empty()) {
        return 0;
    }
    // The template is read completely before the writer is opened, so a missing template ends here
    // with the target untouched.
    const auto bytes = ReadWholeFile(UserModeTemplatePath(paths));
    if (!bytes) {
        return 0;
    }
    AtomicFileWriter writer(target);
    if (writer.Open() != 1 || writer.Write(*bytes) != 1) {
        return 0;
    }
    return writer.Commit();
}

// Only keeps the reference and the path. Nothing is opened or cached, so an object can be made for
// a single call and still sees the latest values.
UserModeFile::UserModeFile(ProfileStrings& strings, fs::path file)
    : strings(strings)
    , file(std::move(file)) {}

int UserModeFile::PresentMode() const {
    const auto mode = ParseInteger(strings.Read(file, PRESENT_SECTION, PRESENT_KEY, "0"));
    // A stored 10 or -1 gives mode 0, so the result can be used as a mode number without another
    // check.
    if (mode && *mode >= 0 && *mode < USER_MODE_COUNT) {
        return static_cast<int>(*mode);
    }
    return 0;
}

int UserModeFile::WritePresentMode(int userMode) {
    if (!ValidUserMode(userMode)) {
        return 0;
    }
    return strings.Write(file, PRESENT_SECTION, PRESENT_KEY, std::to_string(userMode));
}

std::string UserModeFile::ModeName(int userMode) const {
    if (!ValidUserMode(userMode)) {
        return std::string(DEFAULT_NAME);
    }
    // Cut on reading as well as on writing, because the file may hold a longer name that did not
    // come through WriteModeName().
    return Utf8Cut(strings.Read(file, NAME_SECTION, std::to_string(userMode), DEFAULT_NAME), USER_MODE_NAME_MAX_CHARS);
}

int UserModeFile::WriteModeName(int userMode, std::string_view name) {
    if (!ValidUserMode(userMode)) {
        return 0;
    }
    return strings.Write(file, NAME_SECTION, std::to_string(userMode), Utf8Cut(name, USER_MODE_NAME_MAX_CHARS));
}

UserModeTools UserModeFile::Tools(int userMode) const {
    UserModeTools tools;
    if (!ValidUserMode(userMode)) {
        return tools;
    }
    const std::string section = ModeSection(userMode);
    const auto tool = ParseInteger(strings.Read(file, section, TOOL_KEY, "0"));
    // Each of the three values falls back on its own: a tool of 5 becomes TOOL_PAINT while
    // readable colours beside it are kept.
    tools.tool = tool && *tool == TOOL_BASE ? TOOL_BASE : TOOL_PAINT;
    tools.baseColour = ParseColour(strings.Read(file, section, BASE_COLOUR_KEY, "0,0,0")).value_or(0);
    tools.paintColour = ParseColour(strings.Read(file, section, PAINT_COLOUR_KEY, "0,0,0")).value_or(0);
    return tools;
}

int UserModeFile::WriteTools(int userMode, const UserModeTools& tools) {
    // An unknown tool refuses the whole save, colours included, so the three keys are not left
    // half updated.
    if (!ValidUserMode(userMode) || (tools.tool != TOOL_PAINT && tools.tool != TOOL_BASE)) {
        return 0;
    }
    const std::pair<std::string, std::string> values[] = {
        {std::string(TOOL_KEY), std::to_string(tools.tool)},
        {std::string(BASE_COLOUR_KEY), ColourValue(tools.baseColour)},
        {std::string(PAINT_COLOUR_KEY), ColourValue(tools.paintColour)},
    };
    return strings.WriteKeys(file, ModeSection(userMode), values);
}

KeyColourEntry UserModeFile::KeyEntry(int userMode, int ledIndex) const {
    KeyColourEntry entry;
    if (!ValidUserMode(userMode) || ledIndex < 0 || ledIndex >= LED_ENTRY_COUNT) {
        return entry;
    }
    std::string value;
    if (!strings.Lookup(file, ModeSection(userMode), std::to_string(ledIndex), value)) {
        return entry;
    }
    const auto fields = ParseIntegers<4>(value);
    // The four fields stand or fall together: an unreadable flag also discards a good colour and
    // leaves red that follows the base. "0,128,255,0" gives 0x00FF8000 and does not follow; a flag
    // of 2 or -1 counts as following.
    if (!fields || !IsChannel((*fields)[0]) || !IsChannel((*fields)[1]) || !IsChannel((*fields)[2])) {
        return entry;
    }
    entry.colour = ColourFromRgb(static_cast<std::uint8_t>((*fields)[0]), static_cast<std::uint8_t>((*fields)[1]),
                                 static_cast<std::uint8_t>((*fields)[2]));
    entry.followsBase = (*fields)[3] != 0;
    return entry;
}

int UserModeFile::WriteKeyEntry(int userMode, int ledIndex, const KeyColourEntry& entry) {
    const std::pair<int, KeyColourEntry> one(ledIndex, entry);
    return WriteKeyEntries(userMode, std::span(&one, 1));
}

int UserModeFile::WriteKeyEntries(int userMode, std::span<const std::pair<int, KeyColourEntry>> entries) {
    if (!ValidUserMode(userMode)) {
        return 0;
    }
    std::vector<std::pair<std::string, std::string>> values;
    values.reserve(entries.size());
    for (const auto& [ledIndex, entry] : entries) {
        // The values are collected first and written after the loop, so an index out of range at
        // the end of the list still leaves the file as it was.
        if (ledIndex < 0 || ledIndex >= LED_ENTRY_COUNT) {
            return 0;
        }
        values.emplace_back(std::to_string(ledIndex), ColourValue(entry.colour) + (entry.followsBase ? ",1" : ",0"));
    }
    return strings.WriteKeys(file, ModeSection(userMode), values);
}

} // namespace quorvel
