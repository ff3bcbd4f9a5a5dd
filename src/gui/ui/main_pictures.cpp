#include "gui/ui/main_pictures.h"

#include "gui/ui/StateSurface.h"

#include <QImageReader>
#include <QWidget>

#include <array>
#include <future>
#include <utility>

namespace quorvel::ui {

namespace {

constexpr const char* COLOUR_FILES[] = {"main_color0.jpg", "main_color1.jpg"};

QString CannotLoad(const std::filesystem::path& file) {
    return QStringLiteral("cannot load the skin picture %1").arg(QtPath(file));
}

} // namespace

int LoadMainPictures(const std::filesystem::path& skinFolder, const QWidget* window, MainPictures& pictures,
                     QString& error) {
    pictures.skinFolder = skinFolder;
    pictures.windowSize = window != nullptr ? window->size() : QSize();
    const std::array<std::pair<const char*, QPixmap*>, 5> files = {{{"main_normal.jpg", &pictures.normal},
                                                                    {"main_over.jpg", &pictures.over},
                                                                    {"main_down.jpg", &pictures.down},
                                                                    {"main_disable.jpg", &pictures.disable},
                                                                    {"Arrow.jpg", &pictures.arrow}}};
    // Decoding is most of the start's work: the pictures are decoded side by side, each straight
    // into its surface's pixels, and only made surfaces here, on the GUI thread.
    struct Decoded {
        QImage canvas;
        bool drawn = false;
    };
    std::array<std::future<Decoded>, files.size()> decoding;
    for (std::size_t i = 0; i < files.size(); ++i) {
        decoding[i] = std::async(std::launch::async, [file = skinFolder / files[i].first, size = pictures.windowSize] {
            Decoded decoded;
            decoded.canvas = DrawStateCanvas(file, size, decoded.drawn);
            return decoded;
        });
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        Decoded decoded = decoding[i].get();
        *files[i].second = QPixmap::fromImage(std::move(decoded.canvas));
        if (!decoded.drawn && error.isEmpty()) {
            error = CannotLoad(skinFolder / files[i].first);
        }
    }
    if (!error.isEmpty()) {
        return 0;
    }
    for (const char* name : COLOUR_FILES) {
        QImageReader reader(QtPath(skinFolder / name));
        reader.setDecideFormatFromContent(true);
        if (!reader.canRead()) {
            error = CannotLoad(skinFolder / name);
            return 0;
        }
    }
    return 1;
}

void LoadColourPictures(MainPictures& pictures) {
    QPixmap* const surfaces[] = {&pictures.colour0, &pictures.colour1};
    for (std::size_t i = 0; i < std::size(COLOUR_FILES); ++i) {
        if (surfaces[i]->isNull()) {
            bool drawn = false;
            *surfaces[i] =
                QPixmap::fromImage(DrawStateCanvas(pictures.skinFolder / COLOUR_FILES[i], pictures.windowSize, drawn));
        }
    }
}

} // namespace quorvel::ui
