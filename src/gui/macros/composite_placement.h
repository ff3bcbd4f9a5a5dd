// Where the key-setting dialog opens: beside the key button it was opened for, where it fits.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace quorvel::macros {

/**
 * The dialog's top-left corner beside `button` (global coordinates): right of and below the button,
 * else right and above, else left and below, else left and above — each only where the dialog fits
 * between the button and the edges of `screen`; right and below when it fits nowhere.
 */
QPoint PlaceBesideButton(const QRect& button, const QSize& dialog, const QRect& screen);

/// The top-left corner that centres the dialog on `screen`.
QPoint CentreOnScreen(const QSize& dialog, const QRect& screen);

} // namespace quorvel::macros
