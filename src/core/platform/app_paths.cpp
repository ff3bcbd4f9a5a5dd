/*
 * Derives the program's file locations from the executable's path and the environment, and creates
 * folders on request. AppPaths::Build() only computes paths and looks for the main skin; it
 * creates nothing. A per-user path whose base folder cannot be determined stays empty, and
 * CreateFolder() refuses an empty path, so that case surfaces as a failed creation.
 */
#include "platform/app_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace quorvel {

namespace fs = std::filesystem;

namespace {

bool HoldsMainSkin(const fs::path& folder) {
    // The error_code overload makes a missing or unreadable folder count as "no" instead of
    // throwing.
    std::error_code ec;
    return fs::is_regular_file(folder / "Skins" / "Main.ini", ec);
}

/// An XDG base folder: the variable when it holds an absolute path, else HOME + fallback.
fs::path XdgFolder(const Environment& env, std::string_view variable, std::string_view fallback) {
    std::string value = env.Get(variable);
    // A relative value is ignored like an unset one, as the XDG base directory rules demand.
    if (!value.empty() && value.front() == '/') {
        return fs::path(value).lexically_normal();
    }
    std::string home = env.Get("HOME");
    if (home.empty() || home.front() != '/') {
        return {};
    }
    return (fs::path(home) / fallback).lexically_normal();
}

// Joining onto an empty base would give a relative path such as "wskb.ini", which would land in
// the current directory; the empty result prevents that.
fs::path Under(const fs::path& base, const fs::path& relative) {
    return base.empty() ? fs::path() : base / relative;
}

} // namespace

AppPaths AppPaths::Build(const fs::path& executable, const Environment& env) {
    AppPaths paths;
    fs::path exe = executable.lexically_normal();
    paths.exeFileName = exe.filename().string();
    paths.exeFolder = exe.parent_path();

    // The skins beside the executable win over the installed data folder, so a copy run from its
    // own folder uses its own files. When neither place has them, the executable's folder is used
    // and the paths below are still filled.
    fs::path installed = (paths.exeFolder / QUORVEL_DATADIR_FROM_BINDIR).lexically_normal();
    if (HoldsMainSkin(paths.exeFolder)) {
        paths.programFolder = paths.exeFolder;
    } else if (HoldsMainSkin(installed)) {
        paths.programFolder = installed;
    } else {
        paths.programFolder = paths.exeFolder;
    }

    const fs::path& program = paths.programFolder;
    paths.helpFolder = program / "Help";
    paths.mainSkinFile = program / "Skins" / "Main.ini";
    paths.skinFolder = paths.mainSkinFile.parent_path();
    paths.templateColourPrefix = program / "Skins" / "UserDengColor_";
    paths.profileSkinFile = program / "Skins" / "Profile.ini";
    paths.profileSkinFolder = paths.profileSkinFile.parent_path();
    paths.compositeSkinFile = program / "Skins" / "Composite.ini";
    paths.compositeSkinFolder = paths.compositeSkinFile.parent_path();
    paths.companionProgram = paths.exeFolder / "Watchkey";

    fs::path dataHome = XdgFolder(env, "XDG_DATA_HOME", ".local/share");
    paths.userFolder = Under(dataHome, "Quorvel");
    paths.userSettingsFile = Under(paths.userFolder, "wskb.ini");
    paths.userColourPrefix = Under(paths.userFolder, "UserDengColor_");

    fs::path configHome = XdgFolder(env, "XDG_CONFIG_HOME", ".config");
    paths.configFolder = Under(configHome, "Quorvel");
    paths.settingsFile = Under(paths.configFolder, "quorvel.ini");

    // There is no fallback under HOME here: without an absolute value `runtimeFolder` stays empty.
    std::string runtime = env.Get("XDG_RUNTIME_DIR");
    if (!runtime.empty() && runtime.front() == '/') {
        paths.runtimeFolder = fs::path(runtime).lexically_normal();
    }
    return paths;
}

fs::path CurrentExecutablePath() {
    std::vector<char> buffer(4096);
    for (;;) {
        ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            return {};
        }
        // readlink() cuts a long target silently and adds no terminating zero. A completely filled
        // buffer may therefore hold a cut path, and the read is repeated with twice the size.
        if (static_cast<size_t>(length) < buffer.size()) {
            return fs::path(std::string(buffer.data(), static_cast<size_t>(length)));
        }
        buffer.resize(buffer.size() * 2);
    }
}

int CreateFolder(const fs::path& folder, bool* created) {
    if (created != nullptr) {
        *created = false;
    }
    if (folder.empty() || !folder.is_absolute()) {
        return 0;
    }
    fs::path target = folder.lexically_normal();
    // "/a/b/" would end in an empty part and never equal `partial` in the loop, so the trailing
    // slash is removed first.
    if (!target.has_filename()) {
        target = target.parent_path();
    }
    fs::path partial;
    for (const fs::path& part : target) {
        partial /= part;
        if (part == "/" || part.empty()) {
            continue;
        }
        // Missing levels are created one by one, each open to the owner only; existing levels keep
        // their mode. `created` becomes true only if this call made the last level.
        if (::mkdir(partial.c_str(), 0700) == 0) {
            if (created != nullptr && partial == target) {
                *created = true;
            }
            continue;
        }
        // Levels made before a failure are left in place.
        if (errno != EEXIST) {
            return 0;
        }
    }
    struct stat info {};
    // EEXIST is also reported for a plain file, so the final check decides. stat() follows links,
    // and a link to a folder therefore counts as one.
    return (::stat(target.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) ? 1 : 0;
}

int CreateUserFolder(const AppPaths& paths, bool* created) {
    return CreateFolder(paths.userFolder, created);
}

} // namespace quorvel
