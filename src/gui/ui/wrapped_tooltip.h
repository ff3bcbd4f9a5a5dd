// Tooltips of a sentence or more: Qt wraps the text of a tooltip over several lines only when it
// is rich text, and draws plain text on one line as wide as it is long.
#pragma once

#include <QString>

namespace quorvel::ui {

/// `plain` as a tooltip that wraps: escaped, and marked as rich text.
QString WrappedTooltip(const QString& plain);

} // namespace quorvel::ui
