#include "gui/ui/colour_prompt.h"

#include <QColorDialog>

namespace quorvel::ui {
namespace {

ColourRequestHook& Hook() {
    static ColourRequestHook hook;
    return hook;
}

} // namespace

std::optional<QColor> AskColour(QWidget* parent, const QColor& initial) {
    if (Hook()) {
        return Hook()(initial);
    }
    const QColor chosen = QColorDialog::getColor(initial, parent);
    if (!chosen.isValid()) {
        return std::nullopt;
    }
    return chosen;
}

void SetColourRequestHook(ColourRequestHook hook) {
    Hook() = std::move(hook);
}

} // namespace quorvel::ui
