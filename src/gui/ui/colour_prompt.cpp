/*
 * Asks for a colour through the installed hook or, when there is none, through Qt's dialog. The
 * hook lives in one process-wide static that SetColourRequestHook replaces.
 */
#include "gui/ui/colour_prompt.h"

#include <QColorDialog>

namespace quorvel::ui {
namespace {

ColourRequestHook& ColourHook() {
    static ColourRequestHook hook;
    return hook;
}

} // namespace

std::optional<QColor> AskColour(QWidget* parent, const QColor& initial) {
    if (ColourHook()) {
        return ColourHook()(initial);
    }
    const QColor chosen = QColorDialog::getColor(initial, parent);
    // QColorDialog reports Cancel as an invalid colour, which becomes an empty optional here.
    if (!chosen.isValid()) {
        return std::nullopt;
    }
    return chosen;
}

void SetColourRequestHook(ColourRequestHook hook) {
    ColourHook() = std::move(hook);
}

} // namespace quorvel::ui
