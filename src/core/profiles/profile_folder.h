#pragma once

// The per-user folder of the program and the cache file of the keyboard's configuration in it.

#include <filesystem>

namespace quorvel {

struct AppPaths;

/// Name of the cache file: the format "$Profile%d" filled with 0, no extension; one file for all slots.
inline constexpr const char* PROFILE_CACHE_NAME = "$Profile0";

/**
 * The per-user folder, created when missing. When this call creates it, the three user lighting
 * files UserDengColor_0..2.userd are copied into it from the skin's template
 * Skins/UserDengColor_3.userd; a missing template is skipped without a word.
 * @return the folder (also when it could not be created; writers into it then fail)
 */
std::filesystem::path ProfileFolder(const AppPaths& paths);

/// The cache file in the per-user folder (the folder is not created); empty when there is no
/// per-user folder.
std::filesystem::path ProfileCachePath(const AppPaths& paths);

} // namespace quorvel
