#include "gui/macros/composite_pictures.h"

#include "gui/ui/StateSurface.h"
#include "model/profile_image.h"

namespace quorvel::macros {

const PictureSet& CompositePictures::OfPage(int page) const {
    switch (page) {
    case KIND_MACRO:
        return macro;
    case KIND_MEDIA:
        return media;
    case KIND_FUNCTION:
        return function;
    default:
        return key;
    }
}

void LoadCompositePictures(CompositePictures& pictures, const std::filesystem::path& skinFolder,
                           const QWidget* window) {
    if (pictures.loaded) {
        return;
    }
    const auto load = [&](QPixmap& surface, const char* name) {
        if (ui::LoadStateSurface(surface, skinFolder / name, window) <= 0) {
            pictures.missing << QString::fromLatin1(name);
        }
    };
    const struct {
        PictureSet& set;
        const char* prefix;
        bool hasDisable;
    } sets[] = {{pictures.key, "key", false},
                {pictures.macro, "macro", true},
                {pictures.macro2, "macro2", true},
                {pictures.media, "media", false},
                {pictures.function, "function", false}};
    for (const auto& set : sets) {
        const std::string prefix(set.prefix);
        load(set.set.normal, (prefix + "_normal.jpg").c_str());
        load(set.set.over, (prefix + "_over.jpg").c_str());
        load(set.set.down, (prefix + "_down.jpg").c_str());
        if (set.hasDisable) {
            load(set.set.disable, (prefix + "_disable.jpg").c_str());
        } else {
            set.set.disable = set.set.normal;
        }
    }
    pictures.loaded = true;
}

} // namespace quorvel::macros
