// LightingPanel: the lighting band of the main window — the light switch, the effect list with
// brightness, speed, direction, the colour groups with their multicolour toggles, the colour choice,
// the report rate and the red/green/blue edits — with the user mode group and the effect preview on
// the keyboard view. Every change reaches the keyboard at once; the core's LightingPanelState says
// what each control writes, the panel moves the widgets and sends.
#pragma once

#include "lighting/light_switch.h"
#include "lighting/lighting_panel_state.h"
#include "platform/profile_strings.h"

#include "gui/lighting/effect_preview.h"
#include "gui/lighting/key_frames.h"
#include "gui/lighting/lighting_pictures.h"
#include "gui/lighting/user_mode_group.h"

#include <QObject>

#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace quorvel {
struct CoreContext;
}

namespace quorvel::ui {
class CBaseDialog;
}

namespace quorvel::lighting {

/// How LoadLightingFromDevice() reads: at a keyboard's arrival the user modes are loaded and sent too
/// and the light switch becomes exactly what the settings file says.
enum class LightingLoad { Reload, Arrival };

class LightingPanel : public QObject {
    Q_OBJECT

public:
    /// Works on the controls `window` placed (found by their ids). Everything given must outlive it.
    LightingPanel(ui::CBaseDialog& window, CoreContext& core);

    /// Once the window has placed its controls: pictures, slider pages and faces, the colour
    /// buttons' palettes, and the lists' and edits' notifications.
    void Initialise();
    /// A command of the window: true when `id` is one of the panel's controls.
    bool OnCommand(int id);
    /// A lighting slider moved to `position` (WM_SLIDER_MOVED).
    void OnSliderMoved(int id, int position);

    /**
     * Reads the supported modes and the three lighting records from the keyboard into the panel's
     * state (the effect list is emptied until the next refresh). A read that fails keeps what it did
     * not read and is told ("MAIN_LIGHTING_READ_FAILED", after "MAIN_KEYBOARD_BUSY" when another
     * program kept the keyboard).
     * @return as LoadLightingPanelState(): 0, -1 when the keyboard's information cannot be read (the
     *         previous values are kept), LIGHTING_LOAD_BUSY likewise when another program kept the
     *         keyboard, LIGHTING_LOAD_INCOMPLETE when a record or the bracket failed
     */
    int LoadLightingFromDevice(LightingLoad how = LightingLoad::Reload);
    /// Fills the effect list and sets every control from the state.
    void RefreshLightingPanel();
    /// The lighting half of a profile button: the panel shows `slot`'s lighting and user modes,
    /// with the light switch off.
    void ShowProfile(int slot);
    /// The panel edits `slot` from now on, reloaded when it showed another one; the light switch
    /// stays as it is.
    void EditProfile(int slot);
    /// The lighting half of Default while the light switch is on: the edited profile's lighting and
    /// user modes return to their defaults, on the screen and in the keyboard.
    void RestoreLightingDefaults();

    /// The effect list's choice by list index (`OnEffectSelChange`). A mode the panel does not know
    /// leaves the previous mode in force.
    void OnEffectSelChange(int index);
    /// A click on the light switch: on only when `SwitchProfile` agrees (SetSwitchOnCheck()).
    void OnLightSwitch();
    /// Switches the panel on or off without asking (a profile button turns it off).
    void SetLightSwitch(bool on);
    /// Shows the control groups of `mode`.
    void ApplyModeVisibility(int mode);
    /// Hides every control that depends on the mode.
    void HideLightingPanel();
    /// A key button clicked while the light switch is on: its colour is painted in the user mode.
    void PaintKey(int controlId);
    /// One step of the effect preview (the preview clock calls it).
    void PreviewTick() { preview.PreviewTick(); }

    /// What must agree before the light switch goes on (the window's `SwitchProfile` of the active
    /// slot); none: it always may.
    void SetSwitchOnCheck(std::function<bool()> check) { switchOnCheck = std::move(check); }

    /// The profile whose lighting the panel shows and writes.
    int CurrentProfile() const { return state.currentProfile; }
    void SetCurrentProfile(int profile);
    bool LightSwitch() const { return state.lightSwitch; }
    /// Whether a click on a key paints it now: the switch on and the Custom effect chosen.
    bool KeyClicksPaint() const;
    const LightingPanelState& State() const { return state; }
    /// The state for the edit history, which gives an earlier one back (and then ShowUndone()).
    LightingPanelState& EditState() { return state; }
    /// After the edit history gave back the lighting (and `userModes`, the user modes): every control,
    /// and the user mode list's names, show it.
    void ShowUndone(bool userModes);
    const LightingRecords& Records() const { return state.records; }
    const QTimer& PreviewTimer() const { return preview.Clock(); }
    UserModeGroup& UserModes() { return userModes; }

signals:
    /// A control changed the lighting or the user modes, and sent it.
    void edited();
    /// The lighting was read from the keyboard again (and the user modes, for a profile button).
    void reloaded();
    /// The switch or the effect may have changed what a click on a key does (LightSwitch(),
    /// KeyClicksPaint()).
    void keyClicksChanged();

private:
    void LoadProfile(int slot);
    void Send(const std::vector<LightingWrite>& writes);
    void Send(const LightingWrite& write);
    bool UserModeOffered() const;
    void FillEffectCombo();
    void SelectModeInCombo();
    void SetSliders();
    void ShowEffectColour();
    void ShowMulticolour();
    void ShowChoiceColour();
    void ShowReportRate();
    void ShowDirectionPictures();
    void ShowLightSwitch();
    void PlaceDirectionControls(int mode);
    void ShowGroup(std::span<const int> ids, bool shown);
    void SetPicture(int id, std::string_view picture);
    void OnEffectColour(int id);
    void OnMulticolourToggle();
    void OnDirection(int direction);
    void OnChoiceColour(int choice);
    void OnReportRate(int reportRate);
    void OnRgbEdited(int id);

    ui::CBaseDialog& window;
    CoreContext& core;
    ProfileStrings strings;
    LightSwitchSetting lightSwitchSetting;
    LightingPanelState state;
    LightingPictures pictures;
    KeyFrames frames;
    UserModeGroup userModes;
    EffectPreview preview;
    std::function<bool()> switchOnCheck;
};

} // namespace quorvel::lighting
