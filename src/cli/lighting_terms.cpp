/*
 * Translates between stored lighting values and the words used on the command line. The direction
 * functions all rest on DirectionsOfMode(), so a mode without a direction control has no names, no
 * byte and no shown text.
 */
#include "lighting_terms.h"

namespace quorvel::cli {

std::optional<DirectionNames> DirectionsOfMode(int mode) {
    // The mode's controls are asked first, so DirectionNamesOfMode() is called only for a mode
    // that has a direction.
    if (!ControlsOfMode(mode).direction) {
        return std::nullopt;
    }
    return DirectionNamesOfMode(mode);
}

std::string_view ShownDirection(int mode, int direction) {
    return DirectionsOfMode(mode) ? DirectionName(mode, direction) : std::string_view{};
}

bool IsDirectionName(std::string_view name) {
    // One mode of each style: left/right, up/down, outward/inward.
    for (const int mode : {1, 12, 18}) {
        if (DirectionByte(mode, name)) {
            return true;
        }
    }
    return false;
}

std::optional<int> DirectionByte(int mode, std::string_view name) {
    const auto names = DirectionsOfMode(mode);
    // The same place in the pair means the same byte: "left" in mode 1 and "up" in mode 12 are
    // both DIRECTION_FIRST if they are their mode's first names.
    if (names && name == names->first) {
        return DIRECTION_FIRST;
    }
    if (names && name == names->second) {
        return DIRECTION_SECOND;
    }
    return std::nullopt;
}

std::string_view ChoiceColourName(int choiceColour) {
    // ShownChoiceColour() has to bring the stored value into 0..3 before it is used as an index;
    // the array access itself checks nothing.
    return CHOICE_COLOUR_NAMES[static_cast<std::size_t>(ShownChoiceColour(choiceColour))];
}

std::optional<int> ChoiceColourOfName(std::string_view name) {
    for (std::size_t i = 0; i < CHOICE_COLOUR_NAMES.size(); ++i) {
        if (name == CHOICE_COLOUR_NAMES[i]) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

} // namespace quorvel::cli
