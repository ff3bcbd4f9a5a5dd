// Message boxes of the program: the core's Prompts answered with QMessageBox, from any thread.
#pragma once

#include "platform/prompts.h"

#include <QString>

#include <functional>

class QWidget;

namespace quorvel::app {

class QtPrompts : public Prompts {
public:
    enum class Kind { Inform, AskYesNo };
    /// Stands in for the message box: gets what would be shown and returns the answer (true = Yes).
    using Hook = std::function<bool(Kind kind, const QString& text)>;

    /// Shows the text with an OK button, no owner window and an empty caption.
    void Inform(std::string_view text) override;
    /// Yes/No with No as the default button.
    bool AskYesNo(std::string_view text) override;

    /// Replaces every message box of the process by `hook` (tests); an empty hook restores them.
    static void SetHook(Hook hook);

private:
    static bool Show(Kind kind, const QString& text);
};

} // namespace quorvel::app
