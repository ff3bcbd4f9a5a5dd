/*
 * Keeps one on/off flag as the text "1" or "0" in the per-user settings file; the object holds no
 * copy of the flag, so each call goes through ProfileStrings.
 */
#include "lighting/light_switch.h"

#include "platform/app_paths.h"
#include "platform/profile_strings.h"

namespace quorvel {

namespace {

constexpr std::string_view SWITCH_SECTION = "KEYCOLOR";
constexpr std::string_view SWITCH_KEY = "DengCheck";

} // namespace

// Copies the path but only refers to `strings`, so `paths` need not outlive the constructor.
LightSwitchSetting::LightSwitchSetting(ProfileStrings& strings, const AppPaths& paths)
    : strings(strings)
    , file(paths.userSettingsFile) {}

bool LightSwitchSetting::IsOn() const {
    return strings.Read(file, SWITCH_SECTION, SWITCH_KEY, "0") == "1";
}

int LightSwitchSetting::Write(bool on) {
    return strings.Write(file, SWITCH_SECTION, SWITCH_KEY, on ? "1" : "0");
}

} // namespace quorvel
