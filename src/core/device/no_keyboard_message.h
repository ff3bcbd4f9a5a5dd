#pragma once

// What the programs say when no keyboard can be used.

#include <filesystem>
#include <string>

#include "platform/app_paths.h"
#include "platform/environment.h"
#include "text/language_texts.h"

namespace quorvel {

/// The udev rule that lets the user at the seat open the keyboard's nodes.
inline constexpr const char* UDEV_RULE_FILE_NAME = "70-quorvel.rules";

/// The rule that came with the program: in the program folder of the build tree, else where it is
/// installed relative to the executable (lib/udev/rules.d of its prefix).
std::filesystem::path UdevRuleFile(const AppPaths& paths);

/**
 * The text of "MAIN_NO_DEVICE_PROMPT", except where the library in use (`libraryPath`) drives a
 * real keyboard and a node of the keyboard exists that this user may not open: then the text of
 * "MAIN_NO_ACCESS_PROMPT", an empty line and the command that installs the udev rule. The device
 * tree is looked at where `environment` says (see DeviceTreeRoots).
 */
std::string NoKeyboardMessage(const LanguageTexts& texts, const AppPaths& paths, const Environment& environment,
                              const std::filesystem::path& libraryPath);

} // namespace quorvel
