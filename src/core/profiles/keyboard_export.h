#pragma once

// Reading the keyboard's whole configuration into a profile file, and loading it as the WorkingSet.

#include <filesystem>

namespace quorvel {

struct CoreContext;

/**
 * Reads the key matrices of slots 0..2 and the macro block from the keyboard and writes them as a
 * profile file (block 3 empty, no texts). Needs a known active slot (at most 3). A macro area that
 * does not start with a macro block, or whose block cannot be what it claims (a `blockSize` below the
 * header or beyond the macro area), holds no macros. Any failed read writes nothing.
 * @return 1 or 0
 */
int ExportKeyboardToFile(CoreContext& context, const std::filesystem::path& path);

/**
 * Replaces the WorkingSet with the keyboard's configuration, through the cache file: makes sure the
 * per-user folder exists, exports the keyboard to the cache and reads it back. When the slot is
 * unknown, the export fails or the cache cannot be read back, a blank image is installed instead.
 * @return 1 when the keyboard's configuration was loaded, 0 when the blank image was installed
 */
int LoadKeyboardConfiguration(CoreContext& context);

} // namespace quorvel
