// The full colour dialog of the colour buttons. Tests answer in its place through a hook, as they
// answer the message boxes and the file dialogs.
#pragma once

#include <QColor>

#include <functional>
#include <optional>

class QWidget;

namespace quorvel::ui {

/// Stands in for the dialog: gets the colour it would start from and returns the choice, nothing
/// for Cancel.
using ColourRequestHook = std::function<std::optional<QColor>(const QColor& initial)>;

/// Asks for a colour over `parent`, starting from `initial`; nothing when the user cancelled.
std::optional<QColor> AskColour(QWidget* parent, const QColor& initial);

/// Replaces every colour dialog of the process by `hook` (tests); an empty hook restores them.
void SetColourRequestHook(ColourRequestHook hook);

} // namespace quorvel::ui
