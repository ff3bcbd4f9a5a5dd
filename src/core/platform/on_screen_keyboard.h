#pragma once

// Which on-screen keyboard the key-setting dialog starts, so that keys the user's keyboard lacks can
// still be captured: the command the settings name, else one of the usual on-screen keyboards found on
// PATH. Nothing here runs a program; the command is split into words and never handed to a shell.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

class Environment;
class SettingsStore;

/// The settings value (section General) holding the on-screen keyboard's command line.
inline constexpr std::string_view ON_SCREEN_KEYBOARD_VALUE = "OnScreenKeyboard";
/// The command used when the settings name none.
inline constexpr std::string_view DEFAULT_ON_SCREEN_KEYBOARD = "onboard";

/// A program found on disk and the arguments to start it with.
struct OnScreenKeyboardCommand {
    std::filesystem::path program;
    std::vector<std::string> arguments;
    bool operator==(const OnScreenKeyboardCommand&) const = default;
};

/**
 * Splits a command line into words as a shell would without expanding anything: blanks separate
 * words, single quotes keep everything up to the next single quote, double quotes keep everything up
 * to the next double quote except that a backslash escapes `"` and `\`, and a backslash outside quotes
 * escapes the next character. An unterminated quote runs to the end.
 */
std::vector<std::string> SplitCommandLine(std::string_view line);

/// The executable file `name` names: a name with a slash as it stands, else the first match in the
/// folders of the PATH of `env`. Empty when there is none or it is not an executable regular file.
std::filesystem::path FindExecutable(std::string_view name, const Environment& env);

/**
 * The on-screen keyboard to start: the command line of the settings value (default "onboard") when its
 * program is found, otherwise the first of the usual on-screen keyboards (onboard, florence,
 * matchbox-keyboard, wvkbd-mobintl, xvkbd) found on PATH. None when no on-screen keyboard is installed.
 */
std::optional<OnScreenKeyboardCommand> FindOnScreenKeyboard(const SettingsStore& settings, const Environment& env);

} // namespace quorvel
