// The main window's state pictures, loaded once at start and shared by the window and its parts:
// the four button states, the arrow frames and the two colour-mark pictures.
#pragma once

#include <QPixmap>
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
    QPixmap colour0;
    QPixmap colour1;
};

/**
 * Loads the seven main window pictures of `skinFolder` as surfaces the size of `window` (plus the
 * margin). Returns 1, or 0 with `error` naming the first picture that is missing or cannot be
 * decoded (the window cannot be drawn without them).
 */
int LoadMainPictures(const std::filesystem::path& skinFolder, const QWidget* window, MainPictures& pictures,
                     QString& error);

} // namespace quorvel::ui
