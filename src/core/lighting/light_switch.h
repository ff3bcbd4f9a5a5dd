#pragma once

// The light switch of the lighting panel as it survives restarts: key DengCheck of section KEYCOLOR
// in the per-user settings file wskb.ini.

#include <filesystem>

namespace quorvel {

struct AppPaths;
class ProfileStrings;

class LightSwitchSetting {
public:
    /// `strings` must outlive the object.
    LightSwitchSetting(ProfileStrings& strings, const AppPaths& paths);

    /// Whether DengCheck is "1"; a missing file or key, or any other value, reads as off.
    bool IsOn() const;

    /// Writes "1" or "0". Returns 1, or 0 when the file cannot be written.
    int Write(bool on);

private:
    ProfileStrings& strings;
    std::filesystem::path file;
};

} // namespace quorvel
