// Where the key-setting dialog opens: at one place beside the main window, inside the screen.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace quorvel::macros {

/**
 * The dialog's top-left corner beside the main window `window` (global coordinates), level with its
 * top: right of it where the dialog fits between the window and the edge of `screen`, else left of
 * it; where it fits on neither side, at the screen's right edge over the window. The dialog always
 * lies inside `screen` as far as it is not larger.
 */
QPoint PlaceBesideWindow(const QRect& window, const QSize& dialog, const QRect& screen);

/// The top-left corner that centres the dialog on `screen`.
QPoint CentreOnScreen(const QSize& dialog, const QRect& screen);

} // namespace quorvel::macros
