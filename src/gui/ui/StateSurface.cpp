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

int LoadStateSurface(QPixmap& surface, const std::filesystem::path& file, const QWidget* window) {
    const QSize size = window != nullptr ? window->size() : QSize();
    surface = QPixmap(size.width() + 100, size.height() + 100);
    surface.fill(Qt::black);
    QImage picture;
    QString error;
    if (LoadSkinImage(file, picture, error) <= 0) {
        return 0;
    }
    QPainter painter(&surface);
    painter.drawImage(0, 0, picture);
    return 1;
}

} // namespace quorvel::ui
