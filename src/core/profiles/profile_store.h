#pragma once

// Replacing the WorkingSet from files and saving it to the per-user cache: the operations the
// profile commands of the GUI and of the command-line tool share.

#include <filesystem>

#include "model/configuration_sets.h"
#include "model/transfer_result.h"

namespace quorvel {

struct CoreContext;

/// Makes `fresh` the WorkingSet under `workingLock`, freeing the old texts, macros and image.
void InstallWorkingSet(CoreContext& context, WorkingSet&& fresh);

/// Installs a blank image, without macros or texts, as the WorkingSet: a stand-in for the keyboard's
/// configuration (`workingIsPlaceholder`) that is never uploaded.
void InstallBlankImage(CoreContext& context);

/// Reads a profile file (the cache, for instance) and installs it only when the whole read
/// succeeded; otherwise the previous configuration stays. Whether the WorkingSet may be uploaded
/// (`workingIsPlaceholder`) does not change: a cache is only the keyboard's once it was read from
/// it. Returns 1 or 0.
int LoadProfileFile(CoreContext& context, const std::filesystem::path& path);

/**
 * Forgets the changes not applied yet: the WorkingSet becomes again what it was after the last
 * Apply or read of the keyboard. That is the per-user cache, which mirrors the keyboard. While a
 * blank stand-in is shown (the keyboard's configuration could not be read), it is a fresh blank
 * stand-in, since the cache may hold what the keyboard no longer does. Without a cache that can be
 * read, the keyboard's configuration is read again (LoadKeyboardConfiguration(), which leaves a
 * blank stand-in when that fails too).
 * @return success, or the step at which reading the keyboard again failed
 */
TransferResult ForgetUnappliedChanges(CoreContext& context);

/// Writes the WorkingSet to the cache file when that file already exists (it is never created
/// here). Takes `workingLock` when `lock` is true. Returns 1 or 0.
int SaveProfileCache(CoreContext& context, bool lock);

/// After the keyboard took the WorkingSet: brings the cache up to date when there is one (a keyboard
/// never read on this computer has none). False only when an existing cache could not be written.
/// Takes `workingLock` when `lock` is true.
bool MirrorToProfileCache(CoreContext& context, bool lock);

/// Tells the user that the keyboard took a configuration but the cache, which should mirror it,
/// could not be written ("MAIN_CACHE_FAILED" with the cache's path).
void TellCacheNotSaved(CoreContext& context);

/**
 * Restores a backup: checks the file, reads it into a fresh set, makes sure the keyboard's factory
 * key table is known (EnsureFactoryKeyTable()), and only then installs the set and uploads all three
 * slots (BuildAppliedSet with all slots, read back and compared when `verify`). An installed file is
 * what a later Apply sends, also when a blank stand-in was shown before (`workingIsPlaceholder`
 * ends). The per-user cache is rewritten (when it exists) only after the keyboard took the whole
 * configuration, so that it never holds what the keyboard does not.
 * A file that fails the check or the read makes the user see "MAIN_PROMPT_INPORT" (after the format
 * message, or "PROFILE_TEXT_TOO_LONG", when there was one) and leaves the WorkingSet as it was; so
 * does a factory key table that cannot be read ("MAIN_DEFAULT_MATRIX_PROMPT", nothing sent). The
 * cache is written from the set read, never copied from the file: it holds the texts the records use
 * and nothing else of the file's text area.
 * @return success, or the step that failed (TransferStep::ProfileFile for the file)
 */
TransferResult RestoreProfile(CoreContext& context, const std::filesystem::path& path, bool verify = true);

/// RestoreProfile() of a file already checked and read into `fresh` (by the command-line tool, which
/// tells its own messages about the file): what was read is what is sent and cached.
TransferResult RestoreReadProfile(CoreContext& context, WorkingSet&& fresh, bool verify = true);

} // namespace quorvel
