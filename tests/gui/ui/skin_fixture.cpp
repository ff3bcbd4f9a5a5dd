/*
 * Writes skin texts and pictures into a temporary folder and makes the images that tests compare
 * by pixel.
 */
#include "skin_fixture.h"

#include <fstream>

namespace quorvel::ui::test {

std::filesystem::path SkinFixture::Folder() const {
    return dir.Path();
}

std::filesystem::path SkinFixture::File(const std::string& name) const {
    return Folder() / name;
}

std::filesystem::path SkinFixture::WriteText(const std::string& name, const std::string& text) const {
    const auto path = File(name);
    // Binary mode keeps line ends and a byte order mark exactly as given. The unnamed stream
    // closes at the end of the statement, so the text is written out before the path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::filesystem::path SkinFixture::WriteImage(const std::string& name, const QImage& image, const char* format) const {
    const auto path = File(name);
    image.save(QString::fromStdString(path.string()), format, 100);
    return path;
}

QImage PatternImage(int width, int height, int state) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, qRgb((x * 3) % 256, (y * 5) % 256, 20 + 40 * state));
        }
    }
    return image;
}

QImage SolidImage(int width, int height, const QColor& colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace quorvel::ui::test
