#pragma once

// The lighting controls in the window's terms, as the tool takes and prints them: the names of a
// mode's direction pictures and the colours of the colour choice. The speed slider's position is the
// core's (SpeedSliderPosition()).

#include <array>
#include <optional>
#include <string_view>

#include "lighting/lighting_block.h"
#include "lighting/lighting_modes.h"

namespace quorvel::cli {

/// Positions of the speed slider, 0..4.
inline constexpr int SPEED_POSITIONS = SPEED_MAX + 1;

/// The names of a mode's two directions; nothing for a mode that shows no direction.
std::optional<DirectionNames> DirectionsOfMode(int mode);

/// The name of a stored direction in a mode's terms; empty for a mode without direction.
std::string_view ShownDirection(int mode, int direction);

/// Whether a name is a direction of any mode.
bool IsDirectionName(std::string_view name);

/// The stored byte for a direction name in a mode; nothing when the mode has no such direction.
std::optional<int> DirectionByte(int mode, std::string_view name);

/// The colour choice of mode 17 in the order of its pictures: 0 red, 1 yellow, 2 green, 3 blue.
inline constexpr std::array<std::string_view, 4> CHOICE_COLOUR_NAMES = {"red", "yellow", "green", "blue"};

/// The name of the colour choice a stored value shows (a value above 3 shows red).
std::string_view ChoiceColourName(int choiceColour);

/// The stored value of a colour choice name; nothing for another name.
std::optional<int> ChoiceColourOfName(std::string_view name);

} // namespace quorvel::cli
