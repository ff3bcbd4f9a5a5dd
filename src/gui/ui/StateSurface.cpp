#include "gui/ui/StateSurface.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QWidget>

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

QImage DrawStateCanvas(const std::filesystem::path& file, QSize windowSize, bool& drawn) {
    QImage picture;
    QString error;
    drawn = LoadSkinImage(file, picture, error) > 0;
    const QSize margin(STATE_SURFACE_MARGIN, STATE_SURFACE_MARGIN);
    QSize size = windowSize + margin;
    if (drawn) {
        // A picture smaller than the window (the arrows' strip) is all any control copies from: the
        // black beyond it and its margin would only take memory.
        size = size.boundedTo(picture.size() + margin);
    }
    QImage canvas(size, QImage::Format_RGB32);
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
