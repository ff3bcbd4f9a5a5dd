// Skin pictures: decoding them and the off-screen state surfaces the image buttons copy from.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

#include <filesystem>

class QWidget;

namespace quorvel::ui {

/// Decodes a skin picture (JPEG, BMP, GIF or PNG, recognised by its content). Returns 1 and sets
/// `image`, or 0 with `error` naming the file and the reason.
int LoadSkinImage(const std::filesystem::path& file, QImage& image, QString& error);

/// Makes `surface` the size of the window plus 100 pixels in each direction, black, and draws the
/// picture into it unscaled from the top-left corner. A missing or undecodable picture leaves the
/// surface black (the buttons then show black) and returns 0; 1 when the picture was drawn.
int LoadStateSurface(QPixmap& surface, const std::filesystem::path& file, const QWidget* window);

/// A std::filesystem path as Qt spells it.
QString QtPath(const std::filesystem::path& path);

} // namespace quorvel::ui
