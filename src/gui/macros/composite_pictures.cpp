/*
 * Loads the dialog's state pictures from the skin folder, one set at a time. SetSource must run
 * before a set is asked for, because Loaded takes the folder and the window from it and does not
 * load a set a second time.
 */
#include "gui/macros/composite_pictures.h"

#include "gui/ui/StateSurface.h"
#include "model/profile_image.h"

#include <string>

namespace quorvel::macros {

void CompositePictures::SetSource(const std::filesystem::path& skinFolder_, const QWidget* window_) {
    skinFolder = skinFolder_;
    window = window_;
}

const PictureSet& CompositePictures::OfPage(int page) {
    switch (page) {
    case KIND_MACRO:
        return Macro();
    case KIND_MEDIA:
        return Loaded(media, "media", false);
    case KIND_FUNCTION:
        return Loaded(function, "function", false);
    default:
        return Key();
    }
}

const PictureSet& CompositePictures::Loaded(PictureSet& set, const char* prefix, bool hasDisable) {
    if (set.loaded) {
        return set;
    }
    const auto load = [&](QPixmap& surface, const std::string& name) {
        if (ui::LoadStateSurface(surface, skinFolder / name, window) <= 0) {
            missing << QString::fromStdString(name);
        }
    };
    const std::string name(prefix);
    load(set.normal, name + "_normal.jpg");
    load(set.over, name + "_over.jpg");
    load(set.down, name + "_down.jpg");
    if (hasDisable) {
        load(set.disable, name + "_disable.jpg");
    } else {
        // Sets without a disable file wear the normal picture; copying a QPixmap shares its data.
        set.disable = set.normal;
    }
    // Set even when a file failed, so a missing picture is listed once and not tried again at each
    // use.
    set.loaded = true;
    return set;
}

} // namespace quorvel::macros
