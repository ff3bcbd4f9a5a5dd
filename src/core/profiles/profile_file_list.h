#pragma once

// The profile files the profile manager lists after the keyboard's three profiles, kept in the
// settings from one start of the program to the next.

#include <cstddef>
#include <filesystem>
#include <span>
#include <vector>

namespace quorvel {

class SettingsStore;

/// The most files the list keeps; a larger count read from the settings is cut to this.
inline constexpr std::size_t MAX_LISTED_PROFILE_FILES = 999;

/**
 * The listed files as the settings keep them, in section PROFILES under the names "PROFILE%02d":
 * number 0 holds the number of rows, the keyboard's three profiles included; numbers 1 to 3 are the
 * rows of those profiles, which are no files and hold nothing; from number 4 on each holds a file's
 * full path. Empty values and paths that are not absolute (none this program writes) are passed
 * over; so is what lies past the row count. Missing settings: no files.
 */
std::vector<std::filesystem::path> ReadProfileFileList(const SettingsStore& settings);

/**
 * Writes the list in the form ReadProfileFileList() reads, in one replacement of the settings file.
 * A path with blanks or quotes at either end is quoted, so that it reads back as it was.
 * @return false when the settings could not be written (nothing was then changed), or a path cannot
 *         be kept in them (a line break in it)
 */
bool WriteProfileFileList(SettingsStore& settings, std::span<const std::filesystem::path> files);

} // namespace quorvel
