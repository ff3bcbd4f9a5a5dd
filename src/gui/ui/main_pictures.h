// The main window's state pictures, shared by the window and its parts: the four button states and
// the arrow frames, and the two colour-mark pictures, loaded when first shown.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <filesystem>
#include <future>
#include <utility>
#include <vector>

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

    /// The five pictures between StartMainPictures and FinishMainPictures: each surface with its file,
    /// and their decoding, one after the other, once it has started.
    std::vector<std::pair<QPixmap*, std::filesystem::path>> pending;
    std::future<std::vector<QImage>> decoded;
};

/**
 * Checks that the five main window pictures of `skinFolder` and the two colour-mark pictures can be
 * read (by their headers), and starts decoding the five, one after the other on a thread of their own
 * (the start's own work keeps the other processor), into surfaces of `windowSize` (plus the margin)
 * when `decodeNow`; FinishMainPictures makes them. Returns 1,
 * or 0 with `error` naming the first picture that is missing or cannot be read (the window cannot be
 * drawn without them).
 */
int StartMainPictures(const std::filesystem::path& skinFolder, QSize windowSize, bool decodeNow, MainPictures& pictures,
                      QString& error);

/// Waits for the decoding StartMainPictures started (starting it when it did not) and makes the
/// surfaces, on the GUI thread. A picture that cannot be decoded after all shows black. Returns true
/// when surfaces were made now, false when there was nothing left to make.
bool FinishMainPictures(MainPictures& pictures);

/// StartMainPictures and FinishMainPictures at once, for a window of the size of `window`.
int LoadMainPictures(const std::filesystem::path& skinFolder, const QWidget* window, MainPictures& pictures,
                     QString& error);

/// Loads the colour-mark pictures unless they are loaded already (a picture that cannot be decoded
/// after all shows black).
void LoadColourPictures(MainPictures& pictures);

} // namespace quorvel::ui
