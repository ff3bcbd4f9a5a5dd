// The state pictures of the key-setting dialog: one set per page (key, macro, multimedia, function)
// and the second macro set that the controls of the other pages wear while they are disabled for the
// macro editor. Loaded at the first opening and kept for the program's life.
#pragma once

#include "gui/ui/SkinPlacement.h"

#include <QPixmap>
#include <QStringList>

#include <filesystem>

class QWidget;

namespace quorvel::macros {

struct PictureSet {
    QPixmap normal;
    QPixmap over;
    QPixmap down;
    /// The disable picture of the sets that have one; the normal picture of the others.
    QPixmap disable;

    /// The looks of the set's buttons: normal, over, down, disable, and down as the selected look.
    ui::StateSurfaces ButtonLooks() const { return {normal, over, down, disable, down}; }
    /// The page picture takes the set's normal picture as its selected look.
    ui::StateSurfaces PictureLooks() const { return {normal, over, down, disable, normal}; }
};

struct CompositePictures {
    PictureSet key;
    PictureSet macro;
    PictureSet macro2;
    PictureSet media;
    PictureSet function;
    bool loaded = false;
    /// Pictures that were missing or could not be decoded (their surfaces stay blank).
    QStringList missing;

    /// The set of a page by its kind (2 single key, 4 macro, 7 multimedia, 8 function key).
    const PictureSet& OfPage(int page) const;
};

/// Loads the seventeen pictures from `skinFolder` as surfaces for `window`, once. A missing picture
/// leaves its surface blank.
void LoadCompositePictures(CompositePictures& pictures, const std::filesystem::path& skinFolder, const QWidget* window);

} // namespace quorvel::macros
