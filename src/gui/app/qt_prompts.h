// Message boxes of the program: the core's Prompts answered with QMessageBox, from any thread.
#pragma once

#include "platform/prompts.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

namespace quorvel::app {

class QtPrompts : public Prompts {
public:
    enum class Kind { Inform, AskYesNo, AskYesNoCancel };
    /// Stands in for the message box: gets what would be shown and returns the answer (true = Yes).
    using Hook = std::function<bool(Kind kind, const QString& text)>;

    /// The answers of a question with three buttons: two ways on, and the way back.
    enum class Answer { Yes, No, Cancel };
    /// Stands in for the three-button box: gets its text and its buttons' words, returns the answer.
    using ChoiceHook = std::function<Answer(const QString& text, const QStringList& buttons)>;

    /// Shows the text with an OK button and no owner window.
    void Inform(std::string_view text) override;
    /// Yes/No with No as the default button.
    bool AskYesNo(std::string_view text) override;

    /**
     * Asks with three buttons worded `yes`, `no` and `cancel`, in that order. Cancel is the default
     * button and what Escape or closing the box answers; it is also the answer when nobody can be
     * asked (no application object).
     */
    Answer AskYesNoCancel(const QString& text, const QString& yes, const QString& no, const QString& cancel);

    /// The boxes' caption: the program's name as its main window shows it.
    void SetTitle(const QString& title);
    const QString& Title() const { return title; }

    /// The box shown for `kind`: the caption, the text, no picture, and buttons without pictures.
    std::unique_ptr<QMessageBox> MakeBox(Kind kind, const QString& text) const;
    /// The three-button box of AskYesNoCancel: Yes, No and Cancel carry the words given.
    std::unique_ptr<QMessageBox> MakeChoiceBox(const QString& text, const QStringList& buttons) const;

    /// Replaces every message box of the process by `hook` (tests); an empty hook restores them.
    static void SetHook(Hook hook);
    /// The same for the three-button questions.
    static void SetChoiceHook(ChoiceHook hook);

private:
    bool Show(Kind kind, const QString& text);
    bool ShowOnGuiThread(Kind kind, const QString& text);

    QString title;
};

} // namespace quorvel::app
