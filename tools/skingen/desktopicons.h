// The program's icon for the desktop's menus and launchers.
#pragma once

#include <QString>

namespace skingen {

/// Writes the icon of a connected keyboard as `<name>.png` in the usual sizes and as
/// `<name>.svg`, laid out as the hicolor icon theme wants them under folder/hicolor.
/// Returns 1 on success, 0 when a file could not be written (the reason is printed on stderr).
int WriteDesktopIcons(const QString& folder, const QString& name);

} // namespace skingen
