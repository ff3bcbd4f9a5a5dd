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

/**
 * Reads a profile file into a fresh set that replaces `into` only when the whole read succeeded;
 * on failure `into` is untouched. The header is not tested (callers taking files from the user check
 * them first), but nothing past the file's bytes is ever read: a file shorter than its header's counts
 * fails, and so does one with more than 100 macros. The text of a kind 3 or 6 record whose offset lies
 * past the text area, or that has no terminator inside it, is treated as absent.
 *
 * Time and memory grow with the file's size only, whatever its text offsets say: records that point
 * at one text (or into it) share it in the KeyTextTable, and each character is decoded once. A file
 * too large for the memory there is fails like a damaged one.
 * @return 1 or 0
 */
int ReadProfileFile(const std::filesystem::path& path, WorkingSet& into);

/// As ReadProfileFile(), from the bytes of a file already in memory.
int ReadProfileBytes(std::span<const std::uint8_t> file, WorkingSet& into);

/**
 * Writes a set as a profile file. The header inside the set's image is refreshed first and the text
 * offsets are written into the records' codes; texts that records share are written once (see
 * LayOutKeyTexts()), so a file read and written again is never larger than it was. The old file is
 * replaced only by a complete new one. The caller holds the set's lock.
 * @return false when the set has no image, would be 4 GiB or larger, or the file cannot be written
 *         (the old file stays)
 */
bool WriteProfileFile(const std::filesystem::path& path, WorkingSet& set);

/// Writes a blank image (no macros, no texts) as a profile file. Returns 1 or 0.
int CreateBlankProfileFile(const std::filesystem::path& path);

} // namespace quorvel
