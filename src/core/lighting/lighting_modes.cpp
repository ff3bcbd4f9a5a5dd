/*
 * Maps a mode number and stored lighting values to what the panel shows: control groups, direction
 * names, picture files and slider positions. The functions keep no state, so they can be called in
 * any order. Direction names and pictures both go through DirectionStyleOfMode(), which decides a
 * mode's style in one place. Slider values out of range are clamped, while colour choices and
 * tools fall back to a fixed one.
 */
#include "lighting/lighting_modes.h"

#include <algorithm>
#include <initializer_list>

#include "lighting/lighting_block.h"

namespace quorvel {

namespace {

bool In(int mode, std::initializer_list<int> modes) {
    return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

constexpr int UP_DOWN_MODE = 12;
constexpr int RINGS_MODE = 18;

} // namespace

ModeControls ControlsOfMode(int mode) {
    ModeControls shown;
    if (!KnownLightingMode(mode)) {
        return shown;
    }
    // The lists are independent of each other: mode 12 gets speed and direction but no colour
    // button, mode 18 direction without speed.
    shown.effectAndBrightness = true;
    shown.speed = In(mode, {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    shown.direction = In(mode, {1, 2, 3, UP_DOWN_MODE, RINGS_MODE});
    shown.effectColour = In(mode, {1, 2, 3, 5, 7, 8, 9, 10, 13, 14, 15});
    shown.staticColour = In(mode, {6, 16});
    shown.colourChoice = mode == 17;
    shown.userMode = mode == USER_LIGHTING_MODE;
    return shown;
}

DirectionStyle DirectionStyleOfMode(int mode) {
    switch (mode) {
    case UP_DOWN_MODE:
        return DirectionStyle::UpDown;
    case RINGS_MODE:
        return DirectionStyle::OutwardInward;
    default:
        return DirectionStyle::LeftRight;
    }
}

DirectionNames DirectionNamesOfMode(int mode) {
    switch (DirectionStyleOfMode(mode)) {
    case DirectionStyle::UpDown:
        return {"up", "down"};
    case DirectionStyle::OutwardInward:
        return {"outward", "inward"};
    case DirectionStyle::LeftRight:
        break;
    }
    return {"left", "right"};
}

std::string_view DirectionName(int mode, int direction) {
    const DirectionNames names = DirectionNamesOfMode(mode);
    return direction == DIRECTION_FIRST ? names.first : names.second;
}

DirectionPictures DirectionPicturesOf(int mode, int direction) {
    const bool first = direction == DIRECTION_FIRST;
    switch (DirectionStyleOfMode(mode)) {
    case DirectionStyle::OutwardInward:
        // The file name ending in "down" goes to the control of the stored direction, so both
        // pictures change when the direction flips. For mode 12 only the last part is that state:
        // "updown.bmp" is the up control when chosen.
        return first ? DirectionPictures{"kuosandown.bmp", "julong.bmp"}
                     : DirectionPictures{"kuosan.bmp", "julongdown.bmp"};
    case DirectionStyle::UpDown:
        return first ? DirectionPictures{"updown.bmp", "downup.bmp"} : DirectionPictures{"upup.bmp", "downdown.bmp"};
    case DirectionStyle::LeftRight:
        break;
    }
    return first ? DirectionPictures{"leftdown.bmp", "rightup.bmp"} : DirectionPictures{"leftup.bmp", "rightdown.bmp"};
}

std::string_view DirectionLayoutSuffix(int mode) {
    if (In(mode, {1, 2, 3})) {
        return "2";
    }
    // Mode 18 also shows direction controls, but with the unsuffixed keys.
    return mode == UP_DOWN_MODE ? "3" : "";
}

int BrightnessSliderPosition(int brightness) {
    return std::clamp(brightness, 0, int{BRIGHTNESS_MAX});
}

std::string BrightnessFace(int position) {
    return std::to_string(std::clamp(position, 0, int{BRIGHTNESS_MAX})) + ".bmp";
}

int SpeedOfSliderPosition(int position) {
    // The mapping is its own inverse: position 1 gives speed 3, and speed 3 gives position 1.
    return SPEED_MAX - std::clamp(position, 0, int{SPEED_MAX});
}

int SpeedSliderPosition(int speed) {
    return SPEED_MAX - std::clamp(speed, 0, int{SPEED_MAX});
}

std::string SpeedFace(int position) {
    // The faces continue after the brightness faces 0 to 5: position 0 is "6.bmp", position 4 is
    // "10.bmp".
    return std::to_string(6 + std::clamp(position, 0, int{SPEED_MAX})) + ".bmp";
}

std::string_view ChoiceColourPicture(int k, bool chosen) {
    static constexpr std::string_view plain[] = {"hong.bmp", "huang.bmp", "lv.bmp", "lan.bmp"};
    static constexpr std::string_view marked[] = {"hongok.bmp", "huangok.bmp", "lvok.bmp", "lanok.bmp"};
    const auto index = static_cast<std::size_t>(ShownChoiceColour(k));
    return chosen ? marked[index] : plain[index];
}

int ShownChoiceColour(int choiceColour) {
    // Not a clamp: 7 gives 0 here, not 3. ChoiceColourPicture() relies on the result to stay
    // inside its four-entry arrays.
    return choiceColour >= 0 && choiceColour <= CHOICE_COLOUR_MAX ? choiceColour : 0;
}

std::string_view LightSwitchPicture(bool on) {
    return on ? "dengdown.bmp" : "dengup.bmp";
}

std::string_view MulticolourTogglePicture(bool on) {
    return on ? "sjsdown.bmp" : "sjsup.bmp";
}

ToolPictures ToolPicturesOf(int tool) {
    // Any value but 1 counts as the paint tool, so exactly one picture is down.
    if (tool == 1) {
        return {"user1up.bmp", "user2down.bmp"};
    }
    return {"user1down.bmp", "user2up.bmp"};
}

} // namespace quorvel
