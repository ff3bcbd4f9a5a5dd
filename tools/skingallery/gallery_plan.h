// What each skin key of the three windows is: the kind of control the program places there, the
// pictures it draws from, its caption and whether the window shows it in the pictured state.
#pragma once

#include <QString>

#include <array>

namespace skingallery {

enum class Kind { ImageButton, Arrow, Label, Slider, ColourButton, Picture, Combo, Edit, List, Check };

/// The pages of the key-setting dialog; controls of other pages are hidden.
enum class Page { All, Key, Macro, Media, Function };

/// Pictures of a set: 0 normal, 1 over, 2 down, 3 disable.
using Looks = std::array<int, 5>; // picture for normal, hover, pressed, disabled, selected

struct ControlPlan {
    Kind kind = Kind::ImageButton;
    int pictureSet = 0; // index of the window's picture set (-1: the shown page's set)
    Looks looks{0, 1, 2, 0, 0};
    QString textKey;   // language text (section TEXT) of a caption or label
    QString lightKey;  // language text (section LIGHT) of a lighting label
    QString fixedText; // a caption that is not a language text
    double pointSize = 10;
    int format = 37;
    bool slanted = false;     // the slanted heavy caption
    bool linkCaption = false; // the caption is the window's link target
    bool disabled = false;
    bool selected = false;
    bool shown = true;
    Page page = Page::All;
    QString picture; // picture control: its bitmap; slider: its face
    int sliderMax = 0;
    int sliderPos = 0;
};

/// Keys that are another placement of a control placed under a different key (the direction
/// controls of other lighting modes), not controls of their own.
bool IsPlacementVariant(const QString& key);

ControlPlan PlanMainControl(const QString& key);
ControlPlan PlanCompositeControl(const QString& key);
ControlPlan PlanProfileControl(const QString& key);

} // namespace skingallery
