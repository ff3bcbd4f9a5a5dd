// The lighting panel's controls: which skin key, id and kind each has, and which are visible before
// an effect is chosen. The window places them; the panel shows the rest by mode.
#pragma once

#include <array>

namespace quorvel::lighting {

enum class LightingControlKind { Label, Picture, Slider, ColourButton, Combo, Edit };

struct LightingControl {
    const char* key; ///< BUTTONINFO key of the main skin file
    int id;
    LightingControlKind kind;
    const char* text; ///< the LIGHT key of a label, or the picture of a picture or slider
    bool shown;       ///< visible before an effect is chosen
};

extern const std::array<LightingControl, 58> LightingControlTable;

} // namespace quorvel::lighting
