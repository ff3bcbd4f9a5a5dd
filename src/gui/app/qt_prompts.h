// Message boxes of the program: the core's Prompts answered with QMessageBox, from any thread.
#pragma once

#include "platform/prompts.h"

#include <QString>

#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

namespace quorvel::app {

class QtPrompts : public Prompts {
public:
    enum class Kind { Inform, AskYesNo };
    /// Stands in for the message box: gets what would be shown and returns the answer (true = Yes).
    using Hook = std::function<bool(Kind kind, const QString& text)>;

    /// Shows the text with an OK button and no owner window.
    void Inform(std::string_view text) override;
    /// Yes/No with No as the default button.
    bool AskYesNo(std::string_view text) override;

    /// The boxes' caption: the program's name as its main window shows it.
    void SetTitle(const QString& title);
    const QString& Title() const { return title; }

    /// The box shown for `kind`: the caption, the text, no picture, and buttons without pictures.
    std::unique_ptr<QMessageBox> MakeBox(Kind kind, const QString& text) const;

    /// Replaces every message box of the process by `hook` (tests); an empty hook restores them.
    static void SetHook(Hook hook);

private:
    bool Show(Kind kind, const QString& text);
    bool ShowOnGuiThread(Kind kind, const QString& text);

    QString title;
};

} // namespace quorvel::app
