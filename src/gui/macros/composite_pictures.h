// The state pictures of the key-setting dialog: one set per page (key, macro, multimedia, function)
// and the second macro set that the controls of the other pages wear while they are disabled for the
// macro editor. Each set is loaded when it is first worn and kept for the program's life: a dialog
// opened for keys alone never loads the sets of the pages it does not show.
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
    bool loaded = false;

    /// The looks of the set's buttons: normal, over, down, disable, and down as the selected look.
    ui::StateSurfaces ButtonLooks() const { return {normal, over, down, disable, down}; }
    /// The page picture takes the set's normal picture as its selected look.
    ui::StateSurfaces PictureLooks() const { return {normal, over, down, disable, normal}; }
};

class CompositePictures {
public:
    /// Where the pictures are, and the window whose size their surfaces take; nothing is loaded yet.
    void SetSource(const std::filesystem::path& skinFolder, const QWidget* window);

    /// The sets, each loaded at its first use. A missing picture leaves its surface blank.
    const PictureSet& Key() { return Loaded(key, "key", false); }
    const PictureSet& Macro() { return Loaded(macro, "macro", true); }
    const PictureSet& Macro2() { return Loaded(macro2, "macro2", true); }
    /// The set of a page by its kind (2 single key, 4 macro, 7 multimedia, 8 function key).
    const PictureSet& OfPage(int page);

    /// Pictures that were missing or could not be decoded (their surfaces stay blank).
    const QStringList& Missing() const { return missing; }

private:
    const PictureSet& Loaded(PictureSet& set, const char* prefix, bool hasDisable);

    PictureSet key;
    PictureSet macro;
    PictureSet macro2;
    PictureSet media;
    PictureSet function;
    std::filesystem::path skinFolder;
    const QWidget* window = nullptr;
    QStringList missing;
};

} // namespace quorvel::macros
