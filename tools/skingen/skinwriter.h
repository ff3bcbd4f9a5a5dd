// Writes the complete default skin into a folder.
#pragma once

#include <QString>

namespace skingen {

/// Draws and writes every skin file into folder (created when missing).
/// Returns 1 on success, 0 when a file could not be written (the reason is printed on stderr).
int WriteSkin(const QString& folder, const QString& version);

} // namespace skingen
