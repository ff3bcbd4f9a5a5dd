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

/// The black border a state surface has beyond its window.
inline constexpr int STATE_SURFACE_MARGIN = 100;

/// Makes `surface` the size of the window plus STATE_SURFACE_MARGIN pixels in each direction, black,
/// and draws the picture into it unscaled from the top-left corner; a picture smaller than the
/// window gets a surface of its own size plus the margin. A missing or undecodable picture leaves
/// the surface black and window-sized (the buttons then show black) and returns 0; 1 when the
/// picture was drawn.
int LoadStateSurface(QPixmap& surface, const std::filesystem::path& file, const QWidget* window);

/// The pixels of LoadStateSurface's surface, for a window of `windowSize`; `drawn` tells whether the
/// picture was decoded. Needs no GUI thread, so pictures can be decoded side by side.
QImage DrawStateCanvas(const std::filesystem::path& file, QSize windowSize, bool& drawn);

/// A std::filesystem path as Qt spells it.
QString QtPath(const std::filesystem::path& path);

} // namespace quorvel::ui
