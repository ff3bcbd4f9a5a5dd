#include "lighting_output.h"

#include <cstdio>

#include "text/language_texts.h"

namespace quorvel::cli {

std::string ColourText(std::uint32_t colour) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", RedOf(colour), GreenOf(colour), BlueOf(colour));
    return text;
}

const char* DirectionText(int direction) {
    return direction == DIRECTION_FIRST ? "left" : "right";
}

std::string ModeNameText(int mode, const LanguageTexts& texts) {
    std::string name = texts.ModeName(mode);
    return name == LANG_ERROR_TEXT ? "unknown effect" : name;
}

nlohmann::json LightingJson(int slot, const LightingSettings& settings) {
    return {
        {"slot", slot},
        {"mode", settings.mode},
        {"brightness", settings.brightness},
        {"speed", settings.speed},
        {"direction", DirectionText(settings.direction)},
        {"colour", ColourText(settings.effectColour)},
        {"multicolour", settings.multicolour ? 1 : 0},
        {"reportRate", settings.reportRate},
        {"choiceColour", settings.choiceColour},
    };
}

std::string LightingLine(int slot, const LightingSettings& s, const LanguageTexts& texts) {
    return "Slot " + std::to_string(slot) + ": " + ModeNameText(s.mode, texts) + " (mode " + std::to_string(s.mode) +
           "), brightness " + std::to_string(s.brightness) + ", speed " + std::to_string(s.speed) + ", direction " +
           DirectionText(s.direction) + ", colour " + ColourText(s.effectColour) + ", multicolour " +
           (s.multicolour ? "1" : "0") + ", report rate " + std::to_string(s.reportRate) + ", colour choice " +
           std::to_string(s.choiceColour);
}

} // namespace quorvel::cli
