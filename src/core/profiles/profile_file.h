#pragma once

// Profile files ("ktp"): the profile image, the macro records and the text area, and the per-user
// cache of the keyboard's configuration in the same format.

#include <cstdint>
#include <filesystem>
#include <span>

#include "model/configuration_sets.h"

namespace quorvel {

class LanguageTexts;
class Prompts;

inline constexpr const char* PROFILE_FILE_EXTENSION = "ktp";

/// Results of CheckProfileFile().
inline constexpr int PROFILE_FILE_VALID = 1;
/// Missing, too short, 4 GiB or larger, or not a profile file.
inline constexpr int PROFILE_FILE_INVALID = 0;
inline constexpr int PROFILE_FILE_CANNOT_OPEN = -2;
/// Kept for callers that tell the results apart; the check reads only the header and never runs
/// out of memory.
inline constexpr int PROFILE_FILE_NO_MEMORY = -3;

/// The length a profile file has by its header's counts, in 64 bits so that no count can wrap it.
std::uint64_t ProfileFileLength(std::uint16_t macroCount, std::uint32_t textBytes);

/**
 * The tests of a profile file's header, in order: `magic`, `headerSize`, `formatVersion`,
 * `headerOne`, `totalSize` at least 32832, `recordCount` 2048, `macroCount` at most 100, `headerFlag`
 * 0 or 1, `totalSize` equal to the length the counts give, the checksum, and finally a file of
 * `fileSize` bytes holding at least `totalSize` bytes.
 */
bool ProfileHeaderValid(std::span<const std::uint8_t> header, std::uint64_t fileSize);

/**
 * Checks a file chosen by the user before it is read. The file is only read, so a read-only backup
 * passes. A file whose header fails ProfileHeaderValid() makes the user see "PROFILE_FORMAT_ERROR"
 * with the path; a missing, short or too large file gives 0 without a message.
 * @return PROFILE_FILE_VALID, PROFILE_FILE_INVALID or PROFILE_FILE_CANNOT_OPEN
 */
int CheckProfileFile(const std::filesystem::path& path, const LanguageTexts& texts, Prompts& prompts);

/// How a read of a profile file ended.
enum class ProfileRead {
    Read,
    /// A record's text runs on past KEY_TEXT_MAX_BYTES: the file is damaged.
    TextTooLong,
    /// Not a regular file, shorter than its header's counts, more than 100 macros, or a read that
    /// failed or ran out of memory.
    Failed,
};

/**
 * Reads a profile file into a fresh set that replaces `into` only when the whole read succeeded;
 * on failure `into` is untouched. The header is not tested (callers taking files from the user check
 * them first), but nothing past the file's bytes is ever read: a file shorter than its header's counts
 * fails, and so does one with more than 100 macros.
 *
 * Of the text area only the texts that kind 3 and 6 records use are read, each from its record's
 * offset (rounded down to even) to its terminator. A text whose offset lies past the area, or that
 * the area ends inside of, is absent. No text may take more than KEY_TEXT_MAX_BYTES with its
 * terminator: one that runs on further makes the whole read fail (ProfileRead::TextTooLong).
 *
 * Time and memory grow with the macros and the texts used, never with the area's size or with the
 * number of records pointing into one text: records that point at one text (or into it) share it in
 * the KeyTextTable, and each character is decoded once.
 */
ProfileRead ReadProfile(const std::filesystem::path& path, WorkingSet& into);

/// ReadProfile() as 1 (read) or 0 (any failure).
int ReadProfileFile(const std::filesystem::path& path, WorkingSet& into);

/// As ReadProfileFile(), from the bytes of a file already in memory.
int ReadProfileBytes(std::span<const std::uint8_t> file, WorkingSet& into);

/**
 * Writes a set as a profile file. The header inside the set's image is refreshed first and the text
 * offsets are written into the records' codes; texts that records share are written once (see
 * LayOutKeyTexts()), so a file read and written again is never larger than it was. The old file is
 * replaced only by a complete new one. The caller holds the set's lock.
 * @return false when the set has no image, holds a text of a kind 3 or 6 record longer than
 *         KEY_TEXT_MAX_BYTES, would be 4 GiB or larger, or the file cannot be written (the old file
 *         stays)
 */
bool WriteProfileFile(const std::filesystem::path& path, WorkingSet& set);

/// Writes a blank image (no macros, no texts) as a profile file. Returns 1 or 0.
int CreateBlankProfileFile(const std::filesystem::path& path);

} // namespace quorvel
