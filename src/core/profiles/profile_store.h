#pragma once

// Replacing the WorkingSet from files and saving it to the per-user cache: the operations the
// profile commands of the GUI and of the command-line tool share.

#include <filesystem>

#include "model/configuration_sets.h"

namespace quorvel {

struct CoreContext;

/// Results of RestoreProfile().
inline constexpr int RESTORE_DONE = 1;
/// The file was loaded but the upload to the keyboard failed.
inline constexpr int RESTORE_UPLOAD_FAILED = 0;
/// The file failed the check or could not be read; the WorkingSet is unchanged.
inline constexpr int RESTORE_FILE_REFUSED = -1;

/// Makes `fresh` the WorkingSet under `workingLock`, freeing the old texts, macros and image.
void InstallWorkingSet(CoreContext& context, WorkingSet&& fresh);

/// Installs a blank image, without macros or texts, as the WorkingSet.
void InstallBlankImage(CoreContext& context);

/// Reads a profile file (the cache, for instance) and installs it only when the whole read
/// succeeded; otherwise the previous configuration stays. Returns 1 or 0.
int LoadProfileFile(CoreContext& context, const std::filesystem::path& path);

/// Writes the WorkingSet to the cache file when that file already exists (it is never created
/// here). Takes `workingLock` when `lock` is true. Returns 1 or 0.
int SaveProfileCache(CoreContext& context, bool lock);

/**
 * Restores a backup: checks the file, reads it into a fresh set, and only then installs it, saves it
 * to the cache and uploads all three slots (BuildAppliedSet with all slots). A file that fails the
 * check or the read makes the user see "MAIN_PROMPT_INPORT" (after the format message when there
 * was one) and leaves the WorkingSet as it was.
 * @return RESTORE_DONE, RESTORE_UPLOAD_FAILED or RESTORE_FILE_REFUSED
 */
int RestoreProfile(CoreContext& context, const std::filesystem::path& path);

} // namespace quorvel
