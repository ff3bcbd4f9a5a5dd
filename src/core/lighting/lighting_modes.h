#pragma once

// What the lighting panel shows for each lighting mode: its control groups, its direction pictures
// and names, and the faces of the two sliders. The panel knows a mode only by its number; the
// effect names are texts of the language file.

#include <string>
#include <string_view>

namespace quorvel {

/// The control groups of the lighting panel that a mode shows (`ApplyModeVisibility`).
struct ModeControls {
    /// The effect list, the brightness label and slider.
    bool effectAndBrightness = false;
    bool speed = false;
    /// The direction label and its two pictures.
    bool direction = false;
    /// The effect colour button with its multicolour toggle.
    bool effectColour = false;
    /// The static colour button with its multicolour toggle.
    bool staticColour = false;
    /// The four colour choice pictures (red, yellow, green, blue).
    bool colourChoice = false;
    /// The user mode group: user mode list, paint and base colour, the two tools.
    bool userMode = false;

    bool operator==(const ModeControls&) const = default;
};

/// The groups a mode shows; none for a mode the program does not know (1..18 and 20 are known).
ModeControls ControlsOfMode(int mode);

/// How a mode's two directions read: left/right for most modes, up/down for mode 12,
/// outward/inward for mode 18.
enum class DirectionStyle { LeftRight, UpDown, OutwardInward };
DirectionStyle DirectionStyleOfMode(int mode);

/// Names of a mode's first (stored 255) and second (every other value) direction:
/// "left"/"right", "up"/"down" or "outward"/"inward".
struct DirectionNames {
    std::string_view first;
    std::string_view second;

    bool operator==(const DirectionNames&) const = default;
};
DirectionNames DirectionNamesOfMode(int mode);

/// The name of a stored direction value in a mode.
std::string_view DirectionName(int mode, int direction);

/// The pictures of the two direction controls (1149, 1150) for a mode and a stored direction.
struct DirectionPictures {
    std::string_view first;
    std::string_view second;

    bool operator==(const DirectionPictures&) const = default;
};
DirectionPictures DirectionPicturesOf(int mode, int direction);

/// The suffix of the skin keys that place the direction controls in a mode: "2" for modes 1, 2
/// and 3, "3" for mode 12, "" otherwise.
std::string_view DirectionLayoutSuffix(int mode);

/// The brightness slider: position p is brightness p (0..5), shown by face "p.bmp".
int BrightnessSliderPosition(int brightness);
std::string BrightnessFace(int position);

/// The speed slider runs the other way: position p (0..4) is speed 4 - p, shown by face
/// "(6 + p).bmp". A stored speed outside 0..4 is shown at the nearest end.
int SpeedOfSliderPosition(int position);
int SpeedSliderPosition(int speed);
std::string SpeedFace(int position);

/// The colour choice picture k (0 red, 1 yellow, 2 green, 3 blue) when chosen or not.
std::string_view ChoiceColourPicture(int k, bool chosen);
/// The choice shown for a stored value: values above 3 show red (0).
int ShownChoiceColour(int choiceColour);

/// Pictures of the two-state controls: light switch (1167), multicolour toggles (1156, 1175), and the
/// tool pictures of the user mode group (1164, 1165) for the tool chosen.
std::string_view LightSwitchPicture(bool on);
std::string_view MulticolourTogglePicture(bool on);
struct ToolPictures {
    std::string_view paint;
    std::string_view base;

    bool operator==(const ToolPictures&) const = default;
};
ToolPictures ToolPicturesOf(int tool);

} // namespace quorvel
