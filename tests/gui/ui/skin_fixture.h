// A throw-away skin folder for the widget tests: INI text and generated pictures.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include <filesystem>
#include <string>

#include "temp_folder.h"

namespace quorvel::ui::test {

class SkinFixture {
public:
    std::filesystem::path Folder() const;
    std::filesystem::path File(const std::string& name) const;
    /// Writes a text file into the folder and returns its path.
    std::filesystem::path WriteText(const std::string& name, const std::string& text) const;
    /// Saves a picture into the folder (format from the extension) and returns its path.
    std::filesystem::path WriteImage(const std::string& name, const QImage& image, const char* format = nullptr) const;

private:
    quorvel::test::TempFolder dir{"quorvel-skin"};
};

/// A picture whose every pixel tells its own position and a state number, so that an offset of one
/// pixel or a wrong state shows: red = x·3, green = y·5 (both modulo 256), blue = 20 + 40·state.
QImage PatternImage(int width, int height, int state);
QImage SolidImage(int width, int height, const QColor& colour);

} // namespace quorvel::ui::test
