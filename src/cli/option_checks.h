#pragma once

// Checks of argument values made while parsing, before anything is sent to the keyboard.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <CLI/CLI.hpp>

namespace quorvel::cli {

/// "RRGGBB" (or "#RRGGBB"), hexadecimal, as 0x00BBGGRR; nothing for any other text.
std::optional<std::uint32_t> ParseColour(std::string_view text);

/// A colour as ParseColour() takes it.
CLI::Validator ColourCheck();

/// A whole number written in decimal digits alone (no sign, blank or "0x"), from `min` to `max`.
std::optional<int> ParseStrictInteger(std::string_view text, int min, int max);

/// A number as ParseStrictInteger() takes it.
CLI::Validator StrictIntegerCheck(int min, int max);

/// A lighting mode the program knows (1..18, 20).
CLI::Validator LightingModeCheck();

/// A name of a direction of some lighting mode (left, right, up, down, outward, inward); whether the
/// chosen mode has it is checked once the mode is known.
CLI::Validator DirectionNameCheck();

/// A colour choice of mode 17: red, yellow, green or blue.
CLI::Validator ChoiceColourCheck();

/// A file to be written: its folder must exist, it must not be a folder itself, and its path must
/// not run through a symbolic link that a save refuses to follow (see ResolveWriteTarget()).
CLI::Validator WritableFileCheck();

/// The absolute form of a path given on the command line, as messages name it.
std::filesystem::path FullPath(const std::string& path);

} // namespace quorvel::cli
