#pragma once

// The profile check as the file commands run it, with a message for every way a file can fail.

#include <filesystem>

namespace quorvel::cli {

class Session;

/**
 * Runs `CheckProfileFile`. The check names the path when a header test fails; a file it refuses
 * without a word (too short, too large, unreadable) is named here in the same words.
 * @return the check's result: 1 valid, 0 or below refused
 */
int CheckFile(Session& session, const std::filesystem::path& file);

} // namespace quorvel::cli
