// The macro page of the key-setting dialog: the list of macros with add, rename and delete, the event
// list with its buttons, recording, the cycles, the record-delay choice and the macro-memory figure.
// What it shows is held by the dialog's MacroEditor; the page hands the user's actions to it.
#pragma once

#include "gui/macros/macro_event_list.h"
#include "macros/macro_recorder.h"
#include "model/keycodes.h"
#include "text/language_choice.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace quorvel::ui {
class ColorStatic;
class CPngButton;
} // namespace quorvel::ui

namespace quorvel::macros {

class Kaltrune_DlgComposite;

class MacroPage {
public:
    explicit MacroPage(Kaltrune_DlgComposite& dialog);

    void Build();
    /// LoadMacroPanel: the WorkingSet's macros into the list, none current; the record-delay choice
    /// from the settings.
    void Load();
    /// Makes macro `index` current (-1: none) and shows it.
    void ShowMacro(int index);
    void SetVisible(bool visible);
    /// Handles the page's commands; false for ids that are not its own.
    bool OnCommand(int id);
    void ToggleRecording();
    void StopRecording();
    /// A key event while recording; Swallow when it was taken.
    KeyHandling OnRecordedKey(KeyCode code, bool released, bool autoRepeat);
    void ApplyLanguage(LanguageId language);
    void EndCellEdit(bool commit) { events.EndEdit(commit); }
    /// The macro list's names again (an Apply may have renamed nothing, but ids and names are the
    /// editor's) and the memory figure.
    void ShowMacroList();
    /// The bytes the macros take against the keyboard's macro area.
    void ShowMemoryUse();

private:
    void OnNameTyped(const QString& text);
    void ShowNameHint();
    void OnCyclesTyped(const QString& text);
    void EnableButtons();
    void Changed(bool changed);

    Kaltrune_DlgComposite& dialog;
    MacroEventList events;
    QPointer<QComboBox> macroList;
    QPointer<QLineEdit> cycles;
    QPointer<QCheckBox> recordDelay;
    QPointer<ui::CPngButton> recordButton;
    QPointer<ui::ColorStatic> memory;
    LanguageId language = ENGLISH_LANGUAGE;
};

} // namespace quorvel::macros
