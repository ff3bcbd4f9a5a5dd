#include "gui/macros/composite_placement.h"

namespace quorvel::macros {

QPoint PlaceBesideButton(const QRect& button, const QSize& dialog, const QRect& screen) {
    // Right of the button the dialog starts at its right edge, left of it the dialog ends at its left
    // edge; below starts at the bottom edge, above ends at the top edge.
    const int right = button.x() + button.width();
    const int left = button.x() - dialog.width();
    const int below = button.y() + button.height();
    const int above = button.y() - dialog.height();
    const bool fitsRight = right + dialog.width() <= screen.x() + screen.width();
    const bool fitsLeft = left >= screen.x();
    const bool fitsBelow = below + dialog.height() <= screen.y() + screen.height();
    const bool fitsAbove = above >= screen.y();
    if (fitsRight && fitsBelow) {
        return {right, below};
    }
    if (fitsRight && fitsAbove) {
        return {right, above};
    }
    if (fitsLeft && fitsBelow) {
        return {left, below};
    }
    if (fitsLeft && fitsAbove) {
        return {left, above};
    }
    return {right, below};
}

QPoint CentreOnScreen(const QSize& dialog, const QRect& screen) {
    return {screen.x() + (screen.width() - dialog.width()) / 2, screen.y() + (screen.height() - dialog.height()) / 2};
}

} // namespace quorvel::macros
