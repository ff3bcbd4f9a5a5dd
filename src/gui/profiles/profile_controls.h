// ProfileControls: the main window's profile buttons, the profile-name button with the profile menu,
// the Default button, switching the keyboard's active slot, the profile manager, and backing up and
// restoring the configuration from the window's menu.
#pragma once

#include "gui/profiles/CKaltrune_DlgProfile.h"

#include <QMenu>
#include <QObject>

#include <functional>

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

    /**
     * Makes `slot` the keyboard's active slot (3 or more: slot 0; −1, the default entry: no slot is
     * written, the view and the menu are refreshed). Refused with "PROFILE_SEELCT_PROMPT2" while the
     * key-setting dialog is open, for any slot; otherwise the slot that is active already changes
     * nothing. With changes not applied the user is asked once
     * ("PROFILE_SELECT_PROMPT"): Yes applies them first, No throws them away (the cache is read
     * again). A keyboard that does not take the slot is told of ("MAIN_PROFILE_SWITCH_FAILED"): the
     * view and the menu show the slot it has. Returns 1, or 0 when refused or not taken.
     */
    int SwitchProfile(int slot);
    /// Profile button of slot `slot`: the lighting panel shows that profile; the slot becomes active.
    void OnProfileButton(int slot);
    /**
     * After the user's Yes: the active slot's keys and the shown bank's G keys return to their
     * defaults (the lighting panel resets its half while its switch is on) and the window's Apply
     * runs. The question names the profile and what is reset in the state the window is in:
     * "MAIN_PROMPT_DEFAULT", or "MAIN_PROMPT_DEFAULT_LIGHTING" while the light switch is on. With
     * the active slot unknown there is nothing to reset and nothing is asked.
     */
    void OnDefaultButton();
    void OnProfileManager();
    /// Restore from a file the user chooses: RestoreFile().
    void OnRestore();
    /// Restores `file`: check, read, send all three slots and the macros, then save to the cache; a
    /// failure is told. The profile manager's restore of a listed file comes here too.
    void RestoreFile(const QString& file);
    /// Backup of the configuration as it stands (unapplied changes included) to a file the user
    /// chooses. Refused ("MAIN_BACKUP_NOT_READ") while blank settings stand in for the keyboard's
    /// unread ones; a file that cannot be written is told ("MAIN_BACKUP_FAILED" with its path).
    void OnBackup();
    /// Builds (create) or rebuilds the profile menu and the profile-name button.
    int BuildProfileMenu(bool create);
    /// The keyboard arrived with `slot` active: its profile button is shown pressed, the others not.
    void ShowActiveSlot(int slot);
    /// The profile manager is closed when it is open (the keyboard went away, the program ends).
    bool CloseManagerIfOpen() { return manager.CloseIfOpen(); }

    /// Whether the main window's Apply has something to do (the window tells).
    void SetMainApplyEnabled(bool enabled) { mainApplyEnabled = enabled; }
    /// How to know whether the key-setting dialog is open; none: it never is.
    void SetKeySettingOpenCheck(std::function<bool()> check) { keySettingOpen = std::move(check); }
    /// How to know whether the light switch is on (Default then resets the lighting too); none: off.
    void SetLightSwitchCheck(std::function<bool()> check) { lightSwitchOn = std::move(check); }

    QMenu* Menu() { return &menu; }
    CKaltrune_DlgProfile& Manager() { return manager; }
    bool PromptShowing() const { return promptShowing; }

signals:
    /// The keyboard's active slot changed (or was confirmed); −1 when it is unknown.
    void activeSlotChanged(int slot);
    /// Apply now (Yes to the switch question, the Default button).
    void applyRequested();
    /// The WorkingSet was replaced by what the keyboard or the cache holds: Apply has nothing to do.
    void changesDropped();
    /// A restore was read but not sent whole: Apply has something to do.
    void changesPending();
    /// A profile button chose `slot`: the lighting panel shows its profile with the light switch off.
    void profileChosen(int slot);
    /// Colour-mark mode ends (a profile button).
    void colourMarksOff();
    /// Default: the key half (the keyboard view clears the active slot's keys).
    void defaultKeysRequested();
    /// Default: the lighting half, for the lighting panel (it resets `slot` when its switch is on).
    void lightingDefaultsRequested(int slot);
    /// The program's help (F1 in the manager).
    void helpRequested();
    /// A restore replaced the WorkingSet: `complete` when the keyboard took all of it (Apply has
    /// nothing to do), else Apply can send it again.
    void configurationRestored(bool complete);

private:
    void OnManagerApplied(int slot);
    /// Why the switch failed (SwitchFailureText of SetActiveSlot's `result`); returns 0.
    int TellSwitchFailed(int result);
    /// True, after "MAIN_BACKUP_NOT_READ", while the WorkingSet is a stand-in for unread settings.
    bool BackupRefused();

    ui::CBaseDialog& window;
    CoreContext& core;
    const LanguageTexts& texts;
    SettingsStore& settings;
    QMenu menu;
    CKaltrune_DlgProfile manager;
    std::function<bool()> keySettingOpen;
    std::function<bool()> lightSwitchOn;
    bool mainApplyEnabled = false;
    bool promptShowing = false;
};

} // namespace quorvel::profiles
