#include "gui/ui/StateSurface.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace quorvel::ui {

QString QtPath(const std::filesystem::path& path) {
    return QFile::decodeName(path.native().c_str());
}

int LoadSkinImage(const std::filesystem::path& file, QImage& image, QString& error) {
    QImageReader reader(QtPath(file));
    reader.setDecideFormatFromContent(true);
    QImage decoded = reader.read();
    if (decoded.isNull()) {
        error = QStringLiteral("%1: %2").arg(QtPath(file), reader.errorString());
        return 0;
    }
    image = std::move(decoded);
    return 1;
}

namespace {

/// Decodes `reader`'s picture straight into the top-left corner of `canvas` and blackens the rest: the
/// pixels are written once, with no decoded picture of their own to be copied from (surfaces are large,
/// and each new page of memory costs a fault). False when the decoder does not write into it (a
/// picture of another pixel format) or fails; `canvas` is then to be drawn anew.
bool DecodeInto(QImageReader& reader, QSize pictureSize, QImage& canvas) {
    QImage corner(canvas.bits(), pictureSize.width(), pictureSize.height(), canvas.bytesPerLine(),
                  QImage::Format_RGB32);
    const uchar* const cornerBits = corner.constBits();
    if (!reader.read(&corner) || corner.constBits() != cornerBits) {
        return false;
    }
    // The rest black, as a fill would make it.
    for (int y = 0; y < canvas.height(); ++y) {
        auto* pixels = reinterpret_cast<QRgb*>(canvas.scanLine(y));
        const int first = y < pictureSize.height() ? pictureSize.width() : 0;
        std::fill(pixels + first, pixels + canvas.width(), QRgb{0xFF000000u});
    }
    return true;
}

} // namespace

QImage DrawStateCanvas(const std::filesystem::path& file, QSize windowSize, bool& drawn) {
    const QSize margin(STATE_SURFACE_MARGIN, STATE_SURFACE_MARGIN);
    QImageReader reader(QtPath(file));
    reader.setDecideFormatFromContent(true);
    const QSize pictureSize = reader.canRead() ? reader.size() : QSize();
    // A picture smaller than the window (the arrows' strip) is all any control copies from: the black
    // beyond it and its margin would only take memory.
    const QSize size =
        pictureSize.isValid() ? (windowSize + margin).boundedTo(pictureSize + margin) : windowSize + margin;
    QImage canvas(size, QImage::Format_RGB32);
    if (pictureSize.isValid() && pictureSize.width() <= size.width() && pictureSize.height() <= size.height() &&
        DecodeInto(reader, pictureSize, canvas)) {
        drawn = true;
        return canvas;
    }
    QImage picture;
    QString error;
    drawn = LoadSkinImage(file, picture, error) > 0;
    canvas.fill(Qt::black);
    if (drawn) {
        QPainter painter(&canvas);
        painter.drawImage(0, 0, picture);
    }
    return canvas;
}

int LoadStateSurface(QPixmap& surface, const std::filesystem::path& file, const QWidget* window) {
    bool drawn = false;
    surface = QPixmap::fromImage(DrawStateCanvas(file, window != nullptr ? window->size() : QSize(), drawn));
    return drawn ? 1 : 0;
}

} // namespace quorvel::ui
