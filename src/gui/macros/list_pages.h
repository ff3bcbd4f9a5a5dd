// The multimedia and function-key pages of the key-setting dialog: one list each, whose position the
// key's record stores.
#pragma once

#include "text/language_choice.h"

#include <QPointer>

class QComboBox;

namespace quorvel::macros {

class Kaltrune_DlgComposite;

class ChoiceListPages {
public:
    explicit ChoiceListPages(Kaltrune_DlgComposite& dialog);

    void Build();
    /// The multimedia keys' names and the function texts in the current language.
    void Fill(LanguageId language);
    /// Selects the dialog's chosen positions.
    void ShowChoice();
    /// Shows the controls of the page of `kind` (7 multimedia, 8 function key) and hides the other's.
    void ShowPageOf(int kind);

private:
    Kaltrune_DlgComposite& dialog;
    QPointer<QComboBox> mediaList;
    QPointer<QComboBox> functionList;
};

} // namespace quorvel::macros
