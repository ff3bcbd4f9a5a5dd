/*
 * Decodes a skin picture when it is first asked for and keeps it by name until Load() sets a
 * folder again.
 */
#include "gui/lighting/lighting_pictures.h"

#include "gui/ui/StateSurface.h"

#include <QImage>

namespace quorvel::lighting {

void LightingPictures::Load(const std::filesystem::path& skinFolder) {
    folder = skinFolder;
    pictures.clear();
}

const QPixmap& LightingPictures::Get(std::string_view name) {
    if (const auto found = pictures.find(name); found != pictures.end()) {
        return found->second;
    }
    QImage image;
    QString error;
    QPixmap picture;
    if (!folder.empty() && ui::LoadSkinImage(folder / std::string(name), image, error) > 0) {
        picture = QPixmap::fromImage(image);
    }
    // A failed read is kept as a blank picture, so it is not tried again before the next Load().
    // Adding pictures leaves earlier references valid.
    return pictures.emplace(std::string(name), std::move(picture)).first->second;
}

} // namespace quorvel::lighting
