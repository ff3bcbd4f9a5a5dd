#include "gui/lighting/lighting_pictures.h"

#include "gui/ui/StateSurface.h"

#include <QImage>

namespace quorvel::lighting {
namespace {

constexpr const char* NAMED_PICTURES[] = {
    "dengup.bmp", "dengdown.bmp", "leftup.bmp",   "leftdown.bmp", "rightup.bmp",    "rightdown.bmp", "upup.bmp",
    "updown.bmp", "downup.bmp",   "downdown.bmp", "kuosan.bmp",   "kuosandown.bmp", "julong.bmp",    "julongdown.bmp",
    "hong.bmp",   "hongok.bmp",   "huang.bmp",    "huangok.bmp",  "lv.bmp",         "lvok.bmp",      "lan.bmp",
    "lanok.bmp",  "sjsup.bmp",    "sjsdown.bmp",  "user1up.bmp",  "user1down.bmp",  "user2up.bmp",   "user2down.bmp",
};
constexpr int SLIDER_FACES = 26; // 0.bmp .. 25.bmp
constexpr int SWATCHES = 8;      // Color1.bmp .. Color8.bmp

} // namespace

void LightingPictures::Load(const std::filesystem::path& skinFolder) {
    folder = skinFolder;
    pictures.clear();
    for (const char* name : NAMED_PICTURES) {
        Get(name);
    }
    for (int face = 0; face < SLIDER_FACES; ++face) {
        Get(std::to_string(face) + ".bmp");
    }
    for (int swatch = 1; swatch <= SWATCHES; ++swatch) {
        Get("Color" + std::to_string(swatch) + ".bmp");
    }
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
    return pictures.emplace(std::string(name), std::move(picture)).first->second;
}

} // namespace quorvel::lighting
