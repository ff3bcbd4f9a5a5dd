/*
 * Looks up rectangles in a skin file and applies them to widgets. The button variants build on
 * PlaceControl and then pass the button its images with the offset to take them from. The
 * rectangle is returned even for a null widget, so a caller can use these functions just to read a
 * place.
 */
#include "gui/ui/SkinPlacement.h"

#include "gui/ui/CPngButton.h"

#include <QWidget>

namespace quorvel::ui {

SkinRect PlaceControl(QWidget* window, const std::filesystem::path& iniFile, std::string_view section,
                      std::string_view key) {
    const SkinRect rect = ReadSkinRect(iniFile, section, key);
    if (window != nullptr) {
        window->setGeometry(rect.x, rect.y, rect.w, rect.h);
    }
    return rect;
}

SkinRect MoveControlTo(QWidget* window, const std::filesystem::path& iniFile, std::string_view section,
                       std::string_view key) {
    const SkinRect rect = ReadSkinRect(iniFile, section, key);
    if (window != nullptr) {
        window->move(rect.x, rect.y);
        window->update();
    }
    return rect;
}

SkinRect PlaceImageButton(CPngButton* button, const std::filesystem::path& iniFile, std::string_view section,
                          std::string_view key, const StateSurfaces& surfaces) {
    const SkinRect rect = PlaceControl(button, iniFile, section, key);
    if (button != nullptr) {
        // The place in the window doubles as the image offset: a button at (120, 40) uses (120,
        // 40) in each surface.
        button->SetImages(rect.x, rect.y, surfaces.normal, surfaces.hover, surfaces.pressed, surfaces.disabled,
                          surfaces.selected);
        // The button is only ever disabled here; a later call with a valid place does not enable
        // it again.
        if (IsMissingPlace(rect)) {
            button->setEnabled(false);
        }
    }
    return rect;
}

SkinRect PlaceArrowButton(CPngButton* button, const std::filesystem::path& iniFile, std::string_view section,
                          std::string_view key, std::string_view section2, std::string_view key2,
                          const QPixmap& surface) {
    const SkinRect rect = PlaceControl(button, iniFile, section, key);
    // Only x and y of this second rectangle are used; the size comes from the first.
    const SkinRect frame = ReadSkinRect(iniFile, section2, key2);
    if (button != nullptr) {
        button->SetImages(frame.x, frame.y, surface, surface, surface, surface, surface);
    }
    return rect;
}

} // namespace quorvel::ui
