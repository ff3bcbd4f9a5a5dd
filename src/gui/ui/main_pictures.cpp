/*
 * Loads the main window's pictures in two steps, so that decoding can run beside other start-up
 * work. StartMainPictures checks the files and queues surface and file pairs in pending; a worker
 * thread decodes them into QImages; FinishMainPictures waits and turns these into pixmaps. The
 * colour marks stay out of that queue and are decoded on the calling thread when
 * LoadColourPictures is called.
 */
#include "gui/ui/main_pictures.h"

#include "gui/ui/StateSurface.h"

#include <QImageReader>
#include <QWidget>

#include <array>
#include <utility>

namespace quorvel::ui {

namespace {

// The order must match the surfaces array in LoadColourPictures, which pairs them by index.
constexpr const char* COLOUR_FILES[] = {"main_color0.jpg", "main_color1.jpg"};

QString CannotLoad(const std::filesystem::path& file) {
    return QStringLiteral("cannot load the skin picture %1").arg(QtPath(file));
}

/// Whether a picture's header reads as a picture Qt can decode.
bool Readable(const std::filesystem::path& file) {
    QImageReader reader(QtPath(file));
    reader.setDecideFormatFromContent(true);
    // Only the header is examined, so a file cut off after it passes here and can still fail when
    // decoded.
    return reader.canRead();
}

// The worker owns its copy of the file list and does not touch MainPictures. Images come back in
// the order of the files, which FinishMainPictures relies on.
std::future<std::vector<QImage>> Decode(std::vector<std::filesystem::path> files, QSize windowSize) {
    // Each picture is decoded straight into its surface's pixels; only the surface is made on the
    // GUI thread.
    return std::async(std::launch::async, [files = std::move(files), windowSize] {
        std::vector<QImage> canvases;
        for (const std::filesystem::path& file : files) {
            bool drawn = false;
            // A failed picture still adds a black canvas, so later indexes stay aligned. For an
            // 800 by 600 window, a 200 by 50 picture gives a canvas of 300 by 150 with the margin.
            canvases.push_back(DrawStateCanvas(file, windowSize, drawn));
        }
        return canvases;
    });
}

std::vector<std::filesystem::path> Files(const MainPictures& pictures) {
    std::vector<std::filesystem::path> files;
    for (const auto& [surface, file] : pictures.pending) {
        files.push_back(file);
    }
    return files;
}

} // namespace

// The pending list points at members of pictures, so that object must stay where it is until
// FinishMainPictures has run. On failure pending is left empty, and finishing then does nothing.
int StartMainPictures(const std::filesystem::path& skinFolder, QSize windowSize, bool decodeNow, MainPictures& pictures,
                      QString& error) {
    pictures.skinFolder = skinFolder;
    pictures.windowSize = windowSize;
    pictures.pending.clear();
    const std::array<std::pair<const char*, QPixmap*>, 5> files = {{{"main_normal.jpg", &pictures.normal},
                                                                    {"main_over.jpg", &pictures.over},
                                                                    {"main_down.jpg", &pictures.down},
                                                                    {"main_disable.jpg", &pictures.disable},
                                                                    {"Arrow.jpg", &pictures.arrow}}};
    for (const auto& [name, surface] : files) {
        if (!Readable(skinFolder / name)) {
            error = CannotLoad(skinFolder / name);
            return 0;
        }
    }
    for (const char* name : COLOUR_FILES) {
        if (!Readable(skinFolder / name)) {
            error = CannotLoad(skinFolder / name);
            return 0;
        }
    }
    for (const auto& [name, surface] : files) {
        pictures.pending.emplace_back(surface, skinFolder / name);
    }
    // An invalid future tells FinishMainPictures to start the decoding itself. Replacing or
    // destroying a future from std::async waits for its thread to end.
    pictures.decoded = decodeNow ? Decode(Files(pictures), windowSize) : std::future<std::vector<QImage>>();
    return 1;
}

bool FinishMainPictures(MainPictures& pictures) {
    if (pictures.pending.empty()) {
        return false;
    }
    if (!pictures.decoded.valid()) {
        pictures.decoded = Decode(Files(pictures), pictures.windowSize);
    }
    // Blocks until the worker is done and rethrows an exception from it. The future is invalid
    // afterwards.
    std::vector<QImage> canvases = pictures.decoded.get();
    for (std::size_t i = 0; i < pictures.pending.size() && i < canvases.size(); ++i) {
        *pictures.pending[i].first = QPixmap::fromImage(std::move(canvases[i]));
    }
    // Emptying the list makes a second call return false instead of decoding again.
    pictures.pending.clear();
    return true;
}

int LoadMainPictures(const std::filesystem::path& skinFolder, const QWidget* window, MainPictures& pictures,
                     QString& error) {
    // A null window counts as QSize(), which is -1 by -1, so with the margin of 100 no canvas is
    // larger than 99 by 99.
    if (StartMainPictures(skinFolder, window != nullptr ? window->size() : QSize(), true, pictures, error) <= 0) {
        return 0;
    }
    FinishMainPictures(pictures);
    return 1;
}

void LoadColourPictures(MainPictures& pictures) {
    QPixmap* const surfaces[] = {&pictures.colour0, &pictures.colour1};
    for (std::size_t i = 0; i < std::size(COLOUR_FILES); ++i) {
        // A picture that failed to decode left a black pixmap, which is not null, so it is not
        // tried again.
        if (surfaces[i]->isNull()) {
            bool drawn = false;
            *surfaces[i] =
                QPixmap::fromImage(DrawStateCanvas(pictures.skinFolder / COLOUR_FILES[i], pictures.windowSize, drawn));
        }
    }
}

} // namespace quorvel::ui
