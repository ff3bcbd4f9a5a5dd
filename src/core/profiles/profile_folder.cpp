#include "profiles/profile_folder.h"

#include "lighting/user_mode_file.h"
#include "platform/app_paths.h"

namespace quorvel {

std::filesystem::path ProfileFolder(const AppPaths& paths) {
    EnsureUserFolder(paths);
    return paths.userFolder;
}

std::filesystem::path ProfileCachePath(const AppPaths& paths) {
    // Without a per-user folder there is no cache, rather than one in whatever folder is current.
    if (paths.userFolder.empty()) {
        return {};
    }
    return paths.userFolder / PROFILE_CACHE_NAME;
}

} // namespace quorvel
