// The single-key page of the key-setting dialog: the captured key's name, the keyboard and mouse
// options with the mouse functions, Clear, and the on-screen keyboard for keys the user's keyboard
// lacks.
#pragma once

#include "model/keycodes.h"
#include "text/language_choice.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace quorvel::macros {

class Kaltrune_DlgComposite;

class SingleKeyPage {
public:
    explicit SingleKeyPage(Kaltrune_DlgComposite& dialog);

    void Build();
    /// The mouse functions in the current language.
    void Fill(LanguageId language);
    /// Shows the dialog's choice: the option, the captured key's name, the mouse function.
    void ShowChoice();
    void SetVisible(bool visible);
    /// Handles the page's commands; false for ids that are not its own.
    bool OnCommand(int id);
    /// Starts the on-screen keyboard, or says that none is installed.
    void StartOnScreenKeyboard();
    /// The line under the options: that a combination was typed and which key was taken; an empty
    /// text hides it.
    void ShowCombination(const QString& text);

private:
    Kaltrune_DlgComposite& dialog;
    QPointer<QLineEdit> keyName;
    QPointer<QCheckBox> keyboardOption;
    QPointer<QCheckBox> mouseOption;
    QPointer<QComboBox> mouseList;
    QPointer<QLabel> combination;
    bool shown = false;
};

} // namespace quorvel::macros
