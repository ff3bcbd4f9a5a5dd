#include "gui/ui/main_pictures.h"

#include "gui/ui/StateSurface.h"

#include <utility>

namespace quorvel::ui {

int LoadMainPictures(const std::filesystem::path& skinFolder, const QWidget* window, MainPictures& pictures,
                     QString& error) {
    const std::pair<const char*, QPixmap*> files[] = {
        {"main_normal.jpg", &pictures.normal}, {"main_over.jpg", &pictures.over},
        {"main_down.jpg", &pictures.down},     {"main_disable.jpg", &pictures.disable},
        {"Arrow.jpg", &pictures.arrow},        {"main_color0.jpg", &pictures.colour0},
        {"main_color1.jpg", &pictures.colour1}};
    for (const auto& [name, surface] : files) {
        if (LoadStateSurface(*surface, skinFolder / name, window) <= 0) {
            error = QStringLiteral("cannot load the skin picture %1").arg(QtPath(skinFolder / name));
            return 0;
        }
    }
    return 1;
}

} // namespace quorvel::ui
