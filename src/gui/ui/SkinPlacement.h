// Placement operations: controls take their places from the BUTTONINFO rectangles of a skin file.
#pragma once

#include "gui/ui/SkinRect.h"

#include <QPixmap>

#include <filesystem>
#include <string_view>

class QWidget;

namespace quorvel::ui {

class CPngButton;

/// The five state surfaces of an image button, in the order normal, hover, pressed, disabled, selected.
struct StateSurfaces {
    QPixmap normal;
    QPixmap hover;
    QPixmap pressed;
    QPixmap disabled;
    QPixmap selected;
};

/// Moves `window` to (x, y) with size (w, h) of the rectangle under (section, key).
SkinRect PlaceControl(QWidget* window, const std::filesystem::path& iniFile, std::string_view section,
                      std::string_view key);

/// Moves `window` to (x, y) of the rectangle under (section, key), keeping its size, and repaints it.
SkinRect MoveControlTo(QWidget* window, const std::filesystem::path& iniFile, std::string_view section,
                       std::string_view key);

/// PlaceControl, then the button copies its looks from its own place in the five surfaces. A
/// button whose key is missing (it reads as 1,1,1,1) is also disabled.
SkinRect PlaceImageButton(CPngButton* button, const std::filesystem::path& iniFile, std::string_view section,
                          std::string_view key, const StateSurfaces& surfaces);

/// Places the button from (section, key) and takes its look, in every state, from `surface` at the
/// position (x, y) of the rectangle under (section2, key2) — the arrow frames of Arrow.jpg.
SkinRect PlaceArrowButton(CPngButton* button, const std::filesystem::path& iniFile, std::string_view section,
                          std::string_view key, std::string_view section2, std::string_view key2,
                          const QPixmap& surface);

/// True for the rectangle a missing key reads as.
inline bool IsMissingPlace(const SkinRect& rect) {
    return rect.x == 1 && rect.y == 1;
}

} // namespace quorvel::ui
