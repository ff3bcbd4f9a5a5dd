/*
 * Chooses the text shown when no keyboard can be used. A real keyboard whose node is refused gives
 * the access prompt plus an install command built from the rule file's path; anything else gives
 * the plain no-device prompt.
 */
#include "device/no_keyboard_message.h"

#include "device/device_library_path.h"
#include "platform/keyboard_access.h"

#include <system_error>

namespace quorvel {

std::filesystem::path UdevRuleFile(const AppPaths& paths) {
    std::error_code error;
    const std::filesystem::path beside = paths.programFolder / UDEV_RULE_FILE_NAME;
    // With an error_code this overload does not throw; a failed lookup counts as absent and falls
    // through to the installed path.
    if (std::filesystem::exists(beside, error)) {
        return beside;
    }
    // Folds any ".." steps by text alone, without checking that the file is there.
    return (paths.exeFolder / QUORVEL_UDEVRULESDIR_FROM_BINDIR / UDEV_RULE_FILE_NAME).lexically_normal();
}

std::string NoKeyboardMessage(const LanguageTexts& texts, const AppPaths& paths, const Environment& environment,
                              const std::filesystem::path& libraryPath) {
    // The simulated keyboard has no node; whatever the machine has is not what it is missing.
    if (libraryPath.filename() != SIMULATED_LIBRARY_NAME &&
        CheckKeyboardAccess(DeviceTreeRoots::FromEnvironment(environment)).access == KeyboardAccess::Refused) {
        return texts.Text("MAIN_NO_ACCESS_PROMPT") + "\n\n" + UdevRuleInstallCommand(UdevRuleFile(paths));
    }
    return texts.Text("MAIN_NO_DEVICE_PROMPT");
}

} // namespace quorvel
