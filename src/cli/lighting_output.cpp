/*
 * Turns unpacked lighting settings into what the tool prints, either a JSON object or one line of
 * text. Both forms pass the stored speed, direction and colour choice through the same conversions
 * to the window's terms, so a change to one form usually needs the same change in the other.
 * Nothing here keeps state or talks to the keyboard.
 */
#include "lighting_output.h"

#include <cstdio>

#include "lighting/lighting_modes.h"
#include "lighting_terms.h"
#include "text/language_texts.h"

namespace quorvel::cli {

std::string ColourText(std::uint32_t colour) {
    // Six digits and the closing zero need seven characters. The red byte is the lowest, so
    // 0x00332211 prints as "112233".
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", RedOf(colour), GreenOf(colour), BlueOf(colour));
    return text;
}

std::string ModeNameText(int mode, const LanguageTexts& texts) {
    std::string name = texts.ModeName(mode);
    // The language file answers an unnamed mode with LANG_ERROR_TEXT, which must not reach the
    // output as if it were a name.
    return name == LANG_ERROR_TEXT ? "unknown effect" : name;
}

nlohmann::json LightingJson(int slot, const LightingSettings& settings) {
    const std::string_view direction = ShownDirection(settings.mode, settings.direction);
    // Both branches for the direction are made json values, because the conditional needs one
    // common type for null and string.
    return {
        {"slot", slot},
        {"mode", settings.mode},
        {"brightness", settings.brightness},
        {"speed", SpeedSliderPosition(settings.speed)},
        {"direction", direction.empty() ? nlohmann::json(nullptr) : nlohmann::json(std::string(direction))},
        {"colour", ColourText(settings.effectColour)},
        {"multicolour", settings.multicolour ? 1 : 0},
        {"reportRate", settings.reportRate},
        {"choiceColour", std::string(ChoiceColourName(settings.choiceColour))},
    };
}

std::string LightingLine(int slot, const LightingSettings& s, const LanguageTexts& texts) {
    // An empty name means that the mode has no direction, and the line then leaves that part out
    // where the JSON has null.
    const std::string_view direction = ShownDirection(s.mode, s.direction);
    return "Slot " + std::to_string(slot) + ": " + ModeNameText(s.mode, texts) + " (mode " + std::to_string(s.mode) +
           "), brightness " + std::to_string(s.brightness) + ", speed " + std::to_string(SpeedSliderPosition(s.speed)) +
           (direction.empty() ? std::string() : ", direction " + std::string(direction)) + ", colour " +
           ColourText(s.effectColour) + ", multicolour " + (s.multicolour ? "1" : "0") + ", report rate " +
           std::to_string(s.reportRate) + ", colour choice " + std::string(ChoiceColourName(s.choiceColour));
}

} // namespace quorvel::cli
