#pragma once

// The per-user file of a profile's ten user lighting modes (`UserModeFile`), read and written one key
// at a time through the profile-string layer, and the template it starts from.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "lighting/lighting_block.h"

namespace quorvel {

struct AppPaths;
class ProfileStrings;

/// Each profile keeps ten named user modes, 0..9.
inline constexpr int USER_MODE_COUNT = 10;
/// A user mode's name is kept to this many characters.
inline constexpr std::size_t USER_MODE_NAME_MAX_CHARS = 260;
/// The template's number: Skins/UserDengColor_3.userd in the program folder.
inline constexpr int USER_MODE_TEMPLATE_NUMBER = 3;

/// Tool 0 paints with the paint colour, tool 1 with the base colour.
inline constexpr int TOOL_PAINT = 0;
inline constexpr int TOOL_BASE = 1;

/// The two tool colours of a user mode and the tool chosen. Colours are 0x00BBGGRR.
struct UserModeTools {
    int tool = TOOL_PAINT;
    /// `jcolor`
    std::uint32_t baseColour = 0;
    /// `color`
    std::uint32_t paintColour = 0;

    bool operator==(const UserModeTools&) const = default;
};

/// A key's colour in a user mode and whether it follows the base colour; a key never painted is red
/// and follows the base colour.
struct KeyColourEntry {
    std::uint32_t colour = ColourFromRgb(255, 0, 0);
    bool followsBase = true;

    bool operator==(const KeyColourEntry&) const = default;
};

/// UserDengColor_<profile>.userd in the per-user folder; empty without a per-user folder or for a
/// profile outside 0..2.
std::filesystem::path UserModeFilePath(const AppPaths& paths, int profile);

/// The template Skins/UserDengColor_3.userd of the program folder.
std::filesystem::path UserModeTemplatePath(const AppPaths& paths);

/**
 * `EnsureUserFolder`: creates the per-user folder when it does not exist and then copies the
 * template byte for byte to the user-mode files of profiles 0, 1 and 2 in it. A folder that exists
 * is left alone, even when files are missing from it; a missing template is skipped without a word
 * (the files then read with their defaults).
 * @return 1 when the folder exists afterwards, 0 otherwise
 */
int EnsureUserFolder(const AppPaths& paths);

/**
 * The user-mode half of `RestoreLightingDefaults`: the template replaces a profile's user-mode file,
 * atomically (the old file stays whole until the copy is complete).
 * @return 1, or 0 when the template cannot be read or the file cannot be replaced (it is then
 *         unchanged)
 */
int RestoreUserModeTemplate(const AppPaths& paths, int profile);

/**
 * One profile's user-mode file. Every value is looked up when asked for; a missing file, section or
 * key, and a value that does not read as its format (bad or huge numbers, junk), gives the default:
 *
 * | Section | Key | Value | Default |
 * |---|---|---|---|
 * | PRESENTMODE | mode | the selected user mode, 0..9 | 0 |
 * | MODENAME | 0..9 | the name of user mode i | "0" |
 * | Mode0..Mode9 | tool | 0 or 1 | 0 |
 * | Mode0..Mode9 | jcolor, color | base and paint colour as "red,green,blue" in decimal | 0,0,0 |
 * | Mode0..Mode9 | ledIndex in decimal | "red,green,blue,F": the key's colour, F non-zero when it follows the base
 * colour | 255,0,0,1 |
 *
 * Writes go one key at a time through the profile-string layer, which creates the file (not its
 * folder) at the first write. Each write returns 1, or 0 when nothing was written (a user mode or
 * entry out of range, a file that cannot be written).
 */
class UserModeFile {
public:
    /// `strings` must outlive the object.
    UserModeFile(ProfileStrings& strings, std::filesystem::path file);

    const std::filesystem::path& Path() const { return file; }

    /// PRESENTMODE/mode: the selected user mode.
    int PresentMode() const;
    int WritePresentMode(int userMode);

    /// MODENAME/<userMode>, cut to USER_MODE_NAME_MAX_CHARS characters.
    std::string ModeName(int userMode) const;
    /// Stores a name cut to USER_MODE_NAME_MAX_CHARS characters; a name with a line break cannot be
    /// stored (0).
    int WriteModeName(int userMode, std::string_view name);

    /// tool, jcolor and color of Mode<userMode> (`SaveUserModeTools` writes them in one save).
    UserModeTools Tools(int userMode) const;
    int WriteTools(int userMode, const UserModeTools& tools);

    /// The entry of a key (`ledIndex` 0..125) in Mode<userMode>.
    KeyColourEntry KeyEntry(int userMode, int ledIndex) const;
    /// `SaveKeyColour` of one key.
    int WriteKeyEntry(int userMode, int ledIndex, const KeyColourEntry& entry);
    /// `SaveKeyColour` of several keys (`ledIndex`, entry) in one save; nothing is written when an
    /// entry is out of range.
    int WriteKeyEntries(int userMode, std::span<const std::pair<int, KeyColourEntry>> entries);

private:
    ProfileStrings& strings;
    std::filesystem::path file;
};

} // namespace quorvel
