#pragma once

// Reading the keyboard's whole configuration into a profile file, and loading it as the WorkingSet.

#include <filesystem>

#include "model/configuration_sets.h"
#include "model/transfer_result.h"

namespace quorvel {

struct CoreContext;

/**
 * Reads the keyboard's configuration (ReadKeyboardConfiguration()) into `into` (replaced only on
 * success) and completes it with what only the per-user cache holds, where the cache agrees with the
 * keyboard (MergeCachedFields()): colour marks, program and text records, macro ids and names.
 * @return success, or the step that failed
 */
TransferResult ReadKeyboardWithCache(CoreContext& context, WorkingSet& into);

/**
 * Reads the keyboard's configuration (ReadKeyboardWithCache()) and writes it as a profile file.
 * Everything is read before the file is written, and the file is replaced only by a complete new one:
 * after any failure the file on disk is as it was.
 * @return success, or the step that failed
 */
TransferResult ExportKeyboardToFile(CoreContext& context, const std::filesystem::path& path);

/**
 * Replaces the WorkingSet with the keyboard's configuration (ReadKeyboardWithCache()) and writes it to
 * the cache: makes sure the per-user folder exists, reads the keyboard, takes back what only the
 * cache held and writes the cache anew. When the slot is unknown, the read fails or the cache cannot
 * be written, a blank image is installed instead
 * (without a message: a factory key table that cannot be read was told at the arrival) and the cache
 * stays as it was; that blank stand-in is never uploaded (BuildAppliedSet()) until a later load
 * succeeds or a profile file is restored.
 * @return success when the keyboard's configuration was loaded, else the step that failed
 */
TransferResult LoadKeyboardConfiguration(CoreContext& context);

/// What the first half of LoadKeyboardConfiguration() read, for the second half to install.
struct LoadedConfiguration {
    TransferResult result;
    WorkingSet read;
};

/**
 * The first half of LoadKeyboardConfiguration(), which leaves the WorkingSet alone and so needs no
 * `workingLock`: makes sure the per-user folder exists, reads the keyboard with what the cache adds
 * and writes the cache anew, the keyboard held throughout. May run on any thread.
 */
LoadedConfiguration ReadKeyboardIntoCache(CoreContext& context);

/// The second half: installs what was read as the WorkingSet, or the blank image after a failure.
/// @return what the read returned
TransferResult InstallLoadedConfiguration(CoreContext& context, LoadedConfiguration loaded);

} // namespace quorvel
