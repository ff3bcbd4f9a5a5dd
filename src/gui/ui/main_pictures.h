// The main window's state pictures, shared by the window and its parts: the four button states and
// the arrow frames, loaded at start, and the two colour-mark pictures, loaded when first shown.
#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

#include <filesystem>

class QWidget;

namespace quorvel::ui {

struct MainPictures {
    QPixmap normal;
    QPixmap over;
    QPixmap down;
    QPixmap disable;
    QPixmap arrow;
    /// Null until LoadColourPictures: most users never show colour marks, and the two pictures
    /// would cost as much memory and start-up time as two of the pictures above.
    QPixmap colour0;
    QPixmap colour1;

    /// Where LoadColourPictures finds them, and the window's size they are drawn for.
    std::filesystem::path skinFolder;
    QSize windowSize;
};

/**
 * Loads the five main window pictures of `skinFolder` as surfaces the size of `window` (plus the
 * margin), decoding them side by side, and checks that the two colour-mark pictures can be read.
 * Returns 1, or 0 with `error` naming the first picture that is missing or cannot be decoded (the
 * window cannot be drawn without them).
 */
int LoadMainPictures(const std::filesystem::path& skinFolder, const QWidget* window, MainPictures& pictures,
                     QString& error);

/// Loads the colour-mark pictures unless they are loaded already (a picture that cannot be decoded
/// after all shows black).
void LoadColourPictures(MainPictures& pictures);

} // namespace quorvel::ui
