// ProfileControls: the main window's profile buttons, the profile-name button with the profile menu,
// the Default button, switching the keyboard's active slot, the profile manager and backup/restore.
#pragma once

#include <QMenu>
#include <QObject>

namespace quorvel {
struct CoreContext;
class LanguageTexts;
class SettingsStore;
} // namespace quorvel

namespace quorvel::ui {
class CBaseDialog;
}

namespace quorvel::profiles {

class ProfileControls : public QObject {
    Q_OBJECT

public:
    /// Works on the controls `window` placed (found by their ids). Everything given must outlive it.
    ProfileControls(ui::CBaseDialog& window, CoreContext& core, const LanguageTexts& texts, SettingsStore& settings);

    /// A command of the window: true when `id` is one of the profile commands (it has then been handled).
    bool OnCommand(int id);

    /// Makes `slot` the keyboard's active slot after the checks and prompts. Returns 1 or 0.
    int SwitchProfile(int slot);
    void OnProfileButton(int slot);
    void OnDefaultButton();
    void OnProfileManager();
    void OnRestore();
    void OnBackup();
    /// Builds (create) or rebuilds the profile menu and the profile-name button.
    int BuildProfileMenu(bool create);
    /// The keyboard arrived with `slot` active: its profile button is shown pressed, the others not.
    void ShowActiveSlot(int slot);

    QMenu* Menu() { return &menu; }

signals:
    /// The keyboard's active slot changed; −1 when it is unknown.
    void activeSlotChanged(int slot);
    /// The WorkingSet was changed (the window enables Apply).
    void configurationChanged();

private:
    ui::CBaseDialog& window;
    CoreContext& core;
    const LanguageTexts& texts;
    SettingsStore& settings;
    QMenu menu;
};

} // namespace quorvel::profiles
