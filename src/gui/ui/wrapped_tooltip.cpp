/*
 * Escapes plain text before adding the rich-text tags, so '<' and '&' still show as typed.
 */
#include "gui/ui/wrapped_tooltip.h"

namespace quorvel::ui {

QString WrappedTooltip(const QString& plain) {
    return QStringLiteral("<qt>") + plain.toHtmlEscaped() + QStringLiteral("</qt>");
}

} // namespace quorvel::ui
