#include "profiles/profile_folder.h"

#include <string>
#include <system_error>

#include "platform/app_paths.h"

namespace quorvel {

namespace {

constexpr int USER_LIGHTING_FILES = 3;
constexpr int TEMPLATE_LIGHTING_FILE = 3;

std::filesystem::path WithNumber(const std::filesystem::path& prefix, int number) {
    return std::filesystem::path(prefix.string() + std::to_string(number) + ".userd");
}

} // namespace

std::filesystem::path ProfileFolder(const AppPaths& paths) {
    bool created = false;
    if (CreateUserFolder(paths, &created) == 1 && created) {
        const std::filesystem::path source = WithNumber(paths.templateColourPrefix, TEMPLATE_LIGHTING_FILE);
        for (int profile = 0; profile < USER_LIGHTING_FILES; ++profile) {
            std::error_code ignored; // without a template the lighting files are simply not made
            std::filesystem::copy_file(source, WithNumber(paths.userColourPrefix, profile),
                                       std::filesystem::copy_options::overwrite_existing, ignored);
        }
    }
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
