// Kaltrune_DlgComposite: the key-setting dialog (dialog 134). The main window opens it for a key or
// G-key button, or for macros only from its macro-edit button; its four pages decide what the key does
// in the active profile — another key or a mouse function, a macro, a multimedia or a keyboard
// function — and Apply writes the key's record and the edited macros into the WorkingSet. In
// colour-mark mode a key click flips the key's colour mark instead of opening the dialog.
#pragma once

#include "gui/macros/composite_pictures.h"
#include "gui/macros/keyboard_grab.h"
#include "gui/ui/CBaseDialog.h"
#include "macros/key_choice.h"
#include "macros/key_combination.h"
#include "macros/macro_editor.h"
#include "macros/macro_recorder.h"
#include "model/profile_image.h"
#include "text/language_choice.h"

#include <memory>

class QKeyEvent;

namespace quorvel {
struct CoreContext;
class Environment;
class SettingsStore;
} // namespace quorvel

namespace quorvel::keyview {
class KeyboardView;
}

namespace quorvel::ui {
class CPngButton;
}

namespace quorvel::macros {

class ChoiceListPages;
class MacroEventList;
class MacroPage;
class SingleKeyPage;

class Kaltrune_DlgComposite : public ui::CBaseDialog {
    Q_OBJECT

public:
    /// A child of `mainWindow`, whose key buttons it is opened for; `keyView` tells the G-key bank and
    /// whether colour-mark mode is on. Everything given must outlive the dialog. `clock` times the
    /// recorded pauses.
    Kaltrune_DlgComposite(ui::CBaseDialog& mainWindow, const keyview::KeyboardView& keyView, CoreContext& core,
                          SettingsStore& settings, const Environment& environment,
                          MillisecondClock clock = SteadyMilliseconds);
    ~Kaltrune_DlgComposite() override;

    /**
     * Opens the dialog for a key button (1010..1120) or a G-key button, modal to the main window; the
     * call returns at once and the dialog ends by OK, Cancel or CloseIfOpen(). In colour-mark mode the
     * key's colour mark is flipped instead.
     * @return 1 opened, 0 colour mark flipped or nothing done (already open, no mark to flip),
     *         -1 a control that is no key
     */
    int OpenForKey(int controlId);
    /// The main window's macro-edit button: the dialog on its macro page only, centred, whatever mode
    /// the key view is in. It edits the macros and no key: its Apply and OK assign nothing.
    int OpenMacroEditor();
    /// Cancels the dialog when it is open. Never refuses.
    bool CloseIfOpen();
    int OpenCount() const { return openCount; }

    int OnInitDialog() override;
    /// Apply, then close.
    void OnOK() override;
    /// Closes without applying.
    void OnCancel() override;
    void OnCommand(int id) override;
    bool OnWindowMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam,
                         std::intptr_t& result) override;

    /// Apply (1015): the macros written back and the key's record written; the main window's Apply is
    /// then needed when something changed.
    void OnApply();
    /// Shows the page of the chosen kind; `initial` when the dialog opens with the stored values.
    void ShowPage(bool initial);
    /// Starts or stops recording into the current macro (1020).
    void ToggleRecording();
    void EnableApply(bool enable);
    /// The texts of `language`.
    void ApplyLanguage(LanguageId language);

    // What the dialog shows and holds, for the main window and the tests.
    bool ApplyEnabled() const { return applyEnabled; }
    bool MacroOnly() const { return macroOnly; }
    /// Whether a key is edited: false for the macro editor of the macro-edit button.
    bool EditsKey() const { return editsKey; }
    unsigned EditIndex() const { return editIndex; }
    int EditControlId() const { return editControlId; }
    const KeyChoice& Choice() const { return choice; }
    const MacroEditor& Editor() const { return editor; }
    bool Recording() const { return recorder.Recording(); }
    bool KeyboardGrabbed() const { return keyboardGrab.Active(); }

signals:
    /// The WorkingSet changed: the main window enables its Apply.
    void configurationChanged();
    /// Key records changed (or a colour mark): the key view shows them again.
    void keyViewChanged();
    /// F1 outside a recording: the program's help page.
    void helpRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class ChoiceListPages;
    friend class MacroEventList;
    friend class MacroPage;
    friend class SingleKeyPage;

    int Open(int controlId, bool macroEditor);
    void BuildControls();
    void ShowMacroOnlyLooks();
    void PlaceWindow();
    void Close();
    /// The keyboard is grabbed exactly while a recording runs or a key is captured on a shown dialog.
    void UpdateGrab();
    /// A key event while the dialog is open: true when it is taken.
    bool OnKeyEvent(QKeyEvent* event);
    ui::CPngButton* KeyButton() const;
    QString Text(const char* key, LanguageId language) const;
    /// The dialog's caption in `language`: the macro editor's, or the key's with its profile.
    QString Caption(LanguageId language) const;
    void ChoiceChanged(bool changed);

    ui::CBaseDialog& mainWindow;
    const keyview::KeyboardView& keyView;
    CoreContext& core;
    SettingsStore& settings;
    const Environment& environment;
    CompositePictures pictures;
    MacroEditor editor;
    MacroRecorder recorder;
    KeyboardGrab keyboardGrab;
    std::unique_ptr<SingleKeyPage> keyPage;
    std::unique_ptr<ChoiceListPages> listPages;
    std::unique_ptr<MacroPage> macroPage;

    KeyChoice choice;
    HeldKeys heldKeys; // the keys down while the dialog takes the keys
    KeyAction storedRecord;
    unsigned editLayer = 0;
    unsigned editIndex = 0;
    int editControlId = 0;
    bool macroOnly = false;
    bool editsKey = true;
    bool macroPageShown = false;
    int openCount = 0;
    bool applyEnabled = false;
    bool built = false;
    int grabPauses = 0;
};

} // namespace quorvel::macros
