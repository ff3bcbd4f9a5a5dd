// One skinned window of the program built from the skin for the gallery: every BUTTONINFO key of
// its skin file placed as the control the program puts there, drawing from its picture sets.
#pragma once

#include "gallery_plan.h"
#include "gui/ui/CBaseDialog.h"
#include "platform/profile_strings.h"

#include <QImage>
#include <QPixmap>
#include <QStringList>

#include <array>
#include <filesystem>
#include <vector>

namespace quorvel::ui {
class CPngButton;
}

namespace skingallery {

enum class Which { Main, Composite, Profile };

class GalleryWindow : public quorvel::ui::CBaseDialog {
    Q_OBJECT

public:
    GalleryWindow(Which which, const std::filesystem::path& skinFolder, std::filesystem::path languageFile);

    /// Loads the skin pictures and places every control. 1, or 0 with SkinError() naming the file.
    int Build();
    /// Key-setting dialog: shows one page (its controls and its picture set).
    void ShowPage(Page page);
    /// Every image button drawn in one look (0 normal … 4 selected), or as the window shows it (−1).
    void ForceLook(int look);
    /// The window as it is drawn, outside its shape transparent.
    QImage Shot();
    /// Skin keys the window placed, in file order.
    const QStringList& Keys() const { return keys; }
    /// Picture files of the sets that were missing or could not be decoded.
    const QStringList& MissingPictures() const { return missingPictures; }

private:
    struct PlacedButton {
        quorvel::ui::CPngButton* button;
        ControlPlan plan;
    };
    struct PlacedControl {
        QWidget* widget;
        ControlPlan plan;
    };

    int LoadPictureSets();
    void Place(const QString& key, const ControlPlan& plan);
    void PlaceButton(const QString& key, const ControlPlan& plan);
    void ApplyButtonLooks(const PlacedButton& placed, int forced);
    QString Text(const char* section, const QString& key) const;
    QPixmap Bitmap(const QString& name) const;

    Which which;
    std::filesystem::path languageFile;
    quorvel::ProfileStrings languageStrings;
    // Picture sets: each {normal, over, down, disable}.
    std::vector<std::array<QPixmap, 4>> sets;
    QPixmap arrowSurface;
    Page page = Page::All;
    int forcedLook = -1;
    QStringList keys;
    QStringList missingPictures;
    std::vector<PlacedButton> buttons;
    std::vector<PlacedControl> controls;
};

} // namespace skingallery
