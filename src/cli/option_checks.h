#pragma once

// Checks of argument values made while parsing, before anything is sent to the keyboard.

#include <cstdint>
#include <optional>
#include <string_view>

#include <CLI/CLI.hpp>

namespace quorvel::cli {

/// "RRGGBB" (or "#RRGGBB"), hexadecimal, as 0x00BBGGRR; nothing for any other text.
std::optional<std::uint32_t> ParseColour(std::string_view text);

/// A colour as ParseColour() takes it.
CLI::Validator ColourCheck();

/// A lighting mode the program knows (1..18, 20).
CLI::Validator LightingModeCheck();

/// A file to be written: its folder must exist and it must not be a folder itself.
CLI::Validator WritableFileCheck();

} // namespace quorvel::cli
