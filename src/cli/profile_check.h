#pragma once

// The profile check as the file commands run it, with a message for every way a file can fail.

#include <filesystem>

namespace quorvel {
struct WorkingSet;
}

namespace quorvel::cli {

class Session;

/**
 * Runs `CheckProfileFile`. The check names the path when a header test fails; a file it refuses
 * without a word (too short, too large, unreadable) is named here in the same words.
 * @return the check's result: 1 valid, 0 or below refused
 */
int CheckFile(Session& session, const std::filesystem::path& file);

/**
 * Checks a file and reads it into `into`; a file that passes the check but cannot be read is told to
 * be damaged ("PROFILE_TEXT_TOO_LONG" for a text past the longest a file may hold).
 * @return STATUS_DONE, or STATUS_BAD_INPUT with the reason printed
 */
int LoadFile(Session& session, const std::filesystem::path& file, WorkingSet& into);

} // namespace quorvel::cli
