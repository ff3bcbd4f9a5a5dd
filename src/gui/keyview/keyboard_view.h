// KeyboardView: the keyboard drawn on the main window — the 104 key buttons, G1..G9, D1..D6, Fn, the
// lock and bank indicators and the flip controls. It shows which keys of the active profile carry an
// assignment, follows the G-key bank, and sends key clicks where they belong.
#pragma once

#include <QObject>

#include <array>

namespace quorvel {
struct CoreContext;
class LanguageTexts;
class SettingsStore;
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
    KeyboardView(ui::CBaseDialog& window, const ui::MainPictures& pictures, CoreContext& core,
                 const LanguageTexts& texts, SettingsStore& settings);

    /// A command of the window: true when `id` is one of the view's controls (it has then been handled).
    bool OnCommand(int id);

    /// The command of every key, G, D and Fn button.
    void DispatchKeyClick(int id);
    /// Re-shows the G buttons of the current bank and all key buttons from the active profile.
    void RefreshKeyView();
    /// WM_MAIN_LED: each G button is selected exactly when its record in the current bank has a kind.
    void RefreshGKeyMarks();
    /// The keyboard changed its G-key bank to `bank` (0 = A, 1 = B).
    void ShowBank(int bank);

    /// The Switch flag: key clicks toggle colour marks instead of setting assignments.
    bool ColourMode() const { return colourMode; }
    /// Sets the Switch flag and the Switch button's caption.
    void SetColourMode(bool on);
    int Bank() const { return gKeyBank; }

    ui::CPngButton* GKey(int n) const;

    /// The lighting panel's switch: key clicks paint key colours while it is on.
    void SetLightSwitch(bool on);

signals:
    /// A key, G or D button was clicked to set its assignment: the key-setting dialog opens for it.
    void keySettingRequested(int controlId);
    /// A key, D or Fn button was clicked while the light switch is on: its colour is painted.
    void paintKeyRequested(int controlId);
    /// The view changed the WorkingSet (the window enables Apply).
    void configurationChanged();

private:
    ui::CBaseDialog& window;
    const ui::MainPictures& pictures;
    CoreContext& core;
    const LanguageTexts& texts;
    SettingsStore& settings;
    int gKeyBank = 0;
    bool colourMode = false;
    bool lightSwitch = false;
};

} // namespace quorvel::keyview
