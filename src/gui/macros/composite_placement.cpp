/*
 * Works out the dialog's top-left corner from plain rectangles, without touching a window.
 */
#include "gui/macros/composite_placement.h"

#include <algorithm>

namespace quorvel::macros {

QPoint PlaceBesideWindow(const QRect& window, const QSize& dialog, const QRect& screen) {
    // Computed by hand because QRect::right() gives x + width - 1.
    const int screenRight = screen.x() + screen.width();
    const int screenBottom = screen.y() + screen.height();
    int x = screenRight - dialog.width();
    // On a screen from 0 to 1920, a 600 wide dialog beside a 1000 wide window at 200 opens at
    // 1200; with the window at 800 it opens at 200.
    if (window.x() + window.width() + dialog.width() <= screenRight) {
        x = window.x() + window.width();
    } else if (window.x() - dialog.width() >= screen.x()) {
        x = window.x() - dialog.width();
    }
    const int y = std::min(window.y(), screenBottom - dialog.height());
    // The lower bound comes last, so a dialog larger than the screen keeps its top-left corner
    // visible.
    return {std::max(x, screen.x()), std::max(y, screen.y())};
}

QPoint CentreOnScreen(const QSize& dialog, const QRect& screen) {
    return {screen.x() + (screen.width() - dialog.width()) / 2, screen.y() + (screen.height() - dialog.height()) / 2};
}

} // namespace quorvel::macros
