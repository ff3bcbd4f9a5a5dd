#pragma once

#include "platform/environment.h"

#include <filesystem>
#include <string>

namespace quorvel {

/// The fixed paths every part of the program takes from one place, built once at start.
///
/// All paths are absolute. Folders that come from the environment follow the XDG base directory rules:
/// a relative XDG_* value is ignored in favour of the default under HOME. A path that cannot be found
/// (no HOME at all) is left empty; readers then see missing files and writers fail.
///
/// Building an AppPaths never creates a folder: the per-user folder's first creation has consequences
/// (the user lighting files are copied into it then), so it is created by CreateUserFolder().
struct AppPaths {
    /// File name of the running executable ("quorvel", "quorvelctl").
    std::string exeFileName;
    /// The folder holding the executable.
    std::filesystem::path exeFolder;
    /// The folder holding the program's data (Skins/Main.ini, Help/, the language files).
    std::filesystem::path programFolder;
    /// programFolder/Help
    std::filesystem::path helpFolder;
    /// programFolder/Skins/Main.ini and its folder.
    std::filesystem::path mainSkinFile;
    std::filesystem::path skinFolder;
    /// programFolder/Skins/UserDengColor_ — prefix of the user lighting template.
    std::filesystem::path templateColourPrefix;
    /// programFolder/Skins/Profile.ini and its folder.
    std::filesystem::path profileSkinFile;
    std::filesystem::path profileSkinFolder;
    /// programFolder/Skins/Composite.ini and its folder.
    std::filesystem::path compositeSkinFile;
    std::filesystem::path compositeSkinFolder;
    /// The companion program, beside the executable.
    std::filesystem::path companionProgram;

    /// The per-user folder: $XDG_DATA_HOME/Quorvel (default ~/.local/share/Quorvel).
    std::filesystem::path userFolder;
    /// userFolder/wskb.ini — the per-user settings file of the lighting panel.
    std::filesystem::path userSettingsFile;
    /// userFolder/UserDengColor_ — prefix of the per-user lighting files.
    std::filesystem::path userColourPrefix;

    /// $XDG_CONFIG_HOME/Quorvel (default ~/.config/Quorvel): the settings store's folder.
    std::filesystem::path configFolder;
    /// configFolder/quorvel.ini — the settings store (see SettingsStore).
    std::filesystem::path settingsFile;

    /// $XDG_RUNTIME_DIR when it is set to an absolute path, else empty.
    std::filesystem::path runtimeFolder;

    /// Builds the paths for an executable at `executable` (absolute) and the environment `env`.
    ///
    /// The program folder is the executable's folder when it holds Skins/Main.ini, else the
    /// installed data folder relative to it (../share/quorvel) when that holds Skins/Main.ini (an
    /// installed program), else the executable's folder.
    static AppPaths Build(const std::filesystem::path& executable, const Environment& env);
};

/// The absolute path of the running executable (from /proc/self/exe); empty when it cannot be read.
std::filesystem::path CurrentExecutablePath();

/// Creates a folder and any missing parents with the mode 0700 for the folders it creates.
/// Returns 1 when the folder exists afterwards, 0 otherwise. `created` (optional) tells whether
/// the folder itself was made by this call.
int CreateFolder(const std::filesystem::path& folder, bool* created = nullptr);

/// Creates the per-user folder (and its parents) when it is missing. Returns 1 when the folder
/// exists afterwards, 0 otherwise; `created` tells whether this call made it, so that the caller can
/// put the first-run files into a folder that is new.
int CreateUserFolder(const AppPaths& paths, bool* created = nullptr);

} // namespace quorvel
