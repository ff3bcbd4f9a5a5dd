// The key-setting dialog's request to a Wayland compositor: while the keyboard is grabbed, the
// compositor passes its own shortcuts (Super, Alt+Tab, …) to the dialog's surface for Qt's seat.
#pragma once

#include "gui/macros/keyboard_grab.h"

#include <memory>

namespace quorvel::macros {

/// The request on Qt's Wayland connection; the compositor is asked what it offers at the first grab.
std::unique_ptr<ShortcutInhibit> MakeWaylandShortcutInhibit();

} // namespace quorvel::macros
