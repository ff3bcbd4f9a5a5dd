#pragma once

// The lighting of a slot as quorvelctl prints it: one line of text, or a JSON object.

#include <string>

#include <nlohmann/json.hpp>

#include "lighting/lighting_block.h"

namespace quorvel {
class LanguageTexts;
}

namespace quorvel::cli {

/// {"slot", "mode", "brightness", "speed" (the slider's position), "direction" (the mode's name for it,
/// null for a mode without direction), "colour" ("RRGGBB"), "multicolour" (0/1), "reportRate",
/// "choiceColour" (red, yellow, green, blue)}
nlohmann::json LightingJson(int slot, const LightingSettings& settings);

/// "Slot 0: Wave (mode 1), brightness 4, ..." with the mode's name from the language file, in the
/// same terms as LightingJson().
std::string LightingLine(int slot, const LightingSettings& settings, const LanguageTexts& texts);

/// The name of a lighting mode in the language file; "unknown effect" for a mode it does not name.
std::string ModeNameText(int mode, const LanguageTexts& texts);

/// "RRGGBB" of a 0x00BBGGRR colour.
std::string ColourText(std::uint32_t colour);

} // namespace quorvel::cli
