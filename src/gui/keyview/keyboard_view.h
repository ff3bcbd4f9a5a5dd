// KeyboardView: the keyboard drawn on the main window — the 104 key buttons, G1..G9, D1..D6, Fn, the
// lock and bank indicators. It shows which keys of the active profile carry an assignment and what it
// is, follows the G-key bank, shows the colour marks, and sends key clicks where they belong.
#pragma once

#include "model/keycodes.h"
#include "model/profile_image.h"

#include <QObject>
#include <QString>

namespace quorvel {
struct CoreContext;
class LanguageTexts;
} // namespace quorvel

namespace quorvel::ui {
class CBaseDialog;
class CPngButton;
struct MainPictures;
} // namespace quorvel::ui

namespace quorvel::keyview {

class KeyboardView : public QObject {
    Q_OBJECT

public:
    /// Works on the controls `window` placed (found by their ids). Everything given must outlive the view.
    KeyboardView(ui::CBaseDialog& window, ui::MainPictures& pictures, CoreContext& core, const LanguageTexts& texts);

    /// Once the window has placed its controls: the draw hooks, the bank's captions, D1..D6 and the
    /// Switch caption.
    void Initialise(int bank);
    /// The window's pictures are made (after the view was initialised): the bank indicator and the
    /// G keys take their looks from them again.
    void PicturesArrived();

    /// A command of the window: true when `id` is one of the view's controls (it has then been handled).
    bool OnCommand(int id);

    /// The command of every key, G, D and Fn button.
    void DispatchKeyClick(int id);
    /// One key button's look and tooltip for `record`: selected when it has a kind, and the text of
    /// AssignmentText() under the key's name.
    void ShowKeyAssignment(ui::CPngButton* button, KeyCode code, const KeyAction& record);
    /// The same for G button `n`, named "G1".."G9" in both banks.
    void ShowGKeyAssignment(ui::CPngButton* button, int n, const KeyAction& record);
    /// Re-shows the G buttons of the current bank and all key buttons from the active profile.
    void RefreshKeyView();
    /// The same as RefreshKeyView() (after the key-setting dialog applied).
    void RefreshKeyTooltips();
    /// Shows the button of record `index` of a profile block (a G record of the current bank or a key
    /// row) as unassigned.
    void ResetKeyTooltip(unsigned index);
    /// The key half of the Default button: the 104 key records and the nine G records of the shown
    /// bank of the active profile become empty (the other bank is left alone).
    void ResetAllKeys();
    /// WM_MAIN_LED: each G button is selected exactly when its record in the current bank has a kind.
    void RefreshGKeyMarks();
    /// The keyboard changed its G-key bank to `bank` (0 = A, 1 = B): the view shows that bank.
    void ShowBank(int bank);
    /// The AB indicator's click: the G buttons show the other bank's records for editing. The
    /// keyboard is told nothing; its own bank key still switches the bank it uses.
    void ShowOtherBank();
    /// Colour-mark mode on or off: the key and G buttons show the picture of their colour mark.
    void ShowColourMarks(bool on);
    /// Every G button, key button and Fn loses its frame colour and its selected look.
    void ClearKeyButtonLooks();
    /// Called after the AB indicator or Enter drew itself.
    void KeyViewDrawHook(QWidget* button, bool normalLook);

    /// The Switch flag: key clicks toggle colour marks instead of setting assignments.
    bool ColourMode() const { return colourMode; }
    /// Sets the Switch flag and the Switch button's caption and shows the marks or the assignments.
    void SetColourMode(bool on);
    /// The G-key bank the G buttons show and edit (0 = A, 1 = B).
    int Bank() const { return gKeyBank; }
    /// The lighting panel's switch: while it is on, key clicks set no assignment; they paint the key
    /// when `paints` (the Custom effect), else they do nothing. The hint on the view says which.
    void SetLightSwitch(bool on, bool paints = false);

    ui::CPngButton* GKey(int n) const;
    ui::CPngButton* Button(int id) const;

signals:
    /// A key, G or D button was clicked to set its assignment (or, in colour-mark mode, its mark):
    /// the key-setting dialog opens for it. Fn never asks for it.
    void keySettingRequested(int controlId);
    /// A key, D or Fn button was clicked while the light switch is on: its colour is painted.
    void paintKeyRequested(int controlId);
    /// The view changed the WorkingSet (the window enables Apply).
    void configurationChanged();

private:
    /// The active profile's slot when an image is loaded and the slot is known, else −1 (caller
    /// holds workingLock).
    int ShownSlot();
    /// Record `index` of the shown slot's block; an empty record when none can be read.
    KeyAction ShownRecord(unsigned index);
    /// The G buttons' looks and tooltips for the records of the current bank.
    void RefreshGKeys();
    /// The G buttons, their captions and the AB indicator for `bank`.
    void ShowGKeyBank(int bank);
    /// D1..D6: shown, but the keyboard keeps no setting for them; their tips say so.
    void ShowDKeys();

    ui::CBaseDialog& window;
    ui::MainPictures& pictures; // the colour-mark pictures are loaded when first shown
    CoreContext& core;
    const LanguageTexts& texts;
    int gKeyBank = 0;
    bool colourMode = false;
    bool lightSwitch = false;
};

} // namespace quorvel::keyview
