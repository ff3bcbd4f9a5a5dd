#pragma once

// Reading the keyboard's whole configuration into a profile file, and loading it as the WorkingSet.

#include <filesystem>

#include "model/transfer_result.h"

namespace quorvel {

struct CoreContext;

/**
 * Reads the keyboard's configuration (ReadKeyboardConfiguration()) and writes it as a profile file.
 * Everything is read before the file is written, and the file is replaced only by a complete new one:
 * after any failure the file on disk is as it was.
 * @return success, or the step that failed
 */
TransferResult ExportKeyboardToFile(CoreContext& context, const std::filesystem::path& path);

/**
 * Replaces the WorkingSet with the keyboard's configuration, through the cache file: makes sure the
 * per-user folder exists, exports the keyboard to the cache and reads it back. When the slot is
 * unknown, the export fails or the cache cannot be read back, a blank image is installed instead
 * (without a message: a factory key table that cannot be read was told at the arrival) and the cache
 * stays as it was; that blank stand-in is never uploaded (BuildAppliedSet()) until a later load
 * succeeds or a profile file is restored.
 * @return success when the keyboard's configuration was loaded, else the step that failed
 */
TransferResult LoadKeyboardConfiguration(CoreContext& context);

} // namespace quorvel
