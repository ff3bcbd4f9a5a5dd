/*
 * Ties the lighting widgets to one LightingPanelState, which the preview shares. A user action
 * enters through OnCommand(), OnSliderMoved() or a Qt signal; a core function changes the state
 * and returns the writes, the Show... methods redraw from the state, Send() passes the writes on,
 * and signals tell the window. Initialise() has to run before the first load, and
 * RefreshLightingPanel() after a load, because loading empties the effect list. Widgets are looked
 * up by id at each use, and one that is not found is skipped.
 */
#include "gui/lighting/lighting_panel.h"

#include "lighting/lighting_modes.h"
#include "lighting/lighting_writes.h"
#include "model/context.h"
#include "platform/prompts.h"
#include "text/language_texts.h"

#include "gui/lighting/lighting_ids.h"
#include "gui/ui/CBaseDialog.h"
#include "gui/ui/CBitmapSlider.h"
#include "gui/ui/CPngButton.h"
#include "gui/ui/CSkinColorBtn.h"
#include "gui/ui/SkinPlacement.h"
#include "gui/ui/SkinStyle.h"
#include "gui/ui/picture_button.h"
#include "gui/ui/wrapped_tooltip.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>

namespace quorvel::lighting {
namespace {

constexpr int SLIDER_PAGE = 10;
constexpr int PALETTE_COLUMNS = 10;
constexpr int RGB_MAX = 255;
constexpr std::array<int, 4> COLOUR_BUTTONS = {IDC_EFFECT_COLOUR, IDC_STATIC_COLOUR, IDC_PAINT_COLOUR, IDC_BASE_COLOUR};
// Runs parallel to DIRECTION_GROUP: label, first picture, second picture. PlaceDirectionControls()
// pairs the two by index, so a change of order in one needs the same change in the other.
constexpr std::array<const char*, 3> DIRECTION_KEYS = {"CONTROL_BLFXStatic", "CONTROL_BLFXLStaPic",
                                                       "CONTROL_BLFXRStaPic"};

} // namespace

// Members are built in the order the class declares them, not in the order of this list.
// `strings`, `pictures` and `frames` are declared before `userModes`, which keeps references to
// them, and `state` before `preview`; keep that order when adding a field.
LightingPanel::LightingPanel(ui::CBaseDialog& window_, CoreContext& core_)
    : window(window_)
    , core(core_)
    , lightSwitchSetting(strings, core_.paths)
    , frames(window_)
    , userModes(window_, core_, strings, pictures, frames)
    , preview(window_, state, frames) {}

// The picture folder is set first because the slider faces below are fetched from it; without a
// folder LightingPictures::Get() gives a blank picture.
void LightingPanel::Initialise() {
    pictures.Load(window.SkinFolder());
    // The switch edits the lighting; it never turns the keyboard's lights off, and while it is on a
    // key click sets nothing, which the tip says where the switch is.
    if (auto* lightSwitch = window.Item<ui::PictureButton>(IDC_LIGHT_SWITCH)) {
        lightSwitch->setToolTip(
            ui::WrappedTooltip(QString::fromStdString(core.texts.Text("MAIN_LIGHT_SWITCH_PROMPT"))));
    }
    if (auto* brightness = window.Item<ui::CBitmapSlider>(IDC_BRIGHTNESS_SLIDER)) {
        brightness->SetRange(0, BRIGHTNESS_MAX);
        brightness->SetPageSize(SLIDER_PAGE);
        // This face and the speed slider's stand until SetSliders() replaces them with those of
        // the loaded settings.
        brightness->SetFace(pictures.Get(BrightnessFace(0)));
    }
    if (auto* speed = window.Item<ui::CBitmapSlider>(IDC_SPEED_SLIDER)) {
        speed->SetRange(0, SPEED_MAX);
        speed->SetPageSize(SLIDER_PAGE);
        speed->SetFace(pictures.Get(SpeedFace(1)));
    }
    const QString other = QString::fromStdString(core.texts.LangText(SECTION_LIGHT, "Other"));
    for (const int id : COLOUR_BUTTONS) {
        if (auto* button = window.Item<ui::CSkinColorBtn>(id)) {
            button->SetColumnsNumber(PALETTE_COLUMNS);
            button->EnableOtherButton(other);
        }
    }
    if (auto* effects = window.Item<QComboBox>(IDC_EFFECT_COMBO)) {
        // `activated` fires for a user's choice but not for setCurrentIndex(), so a refresh can
        // move the selection without sending the effect to the keyboard again.
        connect(effects, &QComboBox::activated, this, &LightingPanel::OnEffectSelChange);
    }
    for (const int id : IDC_RGB_EDITS) {
        if (auto* edit = window.Item<QLineEdit>(id)) {
            // `textChanged` also fires for setText(), so OnRgbEdited() is entered a second time
            // when it corrects the text.
            connect(edit, &QLineEdit::textChanged, this, [this, id] { OnRgbEdited(id); });
        }
    }
    userModes.Initialise();
    // The group's edits are passed on as the panel's own, so the window needs to listen to one
    // signal.
    connect(&userModes, &UserModeGroup::edited, this, &LightingPanel::edited);
}

bool LightingPanel::OnCommand(int id) {
    // The user mode group has to be asked first: its ids lie inside the range that the default
    // case below accepts. Id 1160, for instance, would otherwise count as handled with nothing
    // done.
    if (userModes.OnCommand(id)) {
        return true;
    }
    if (const auto rate = std::find(IDC_REPORT_RATES.begin(), IDC_REPORT_RATES.end(), id);
        rate != IDC_REPORT_RATES.end()) {
        // The position in the array is the rate, since the ids are not consecutive: 1147 gives 0
        // and 1168 gives 1.
        OnReportRate(static_cast<int>(rate - IDC_REPORT_RATES.begin()));
        return true;
    }
    if (const auto choice = std::find(IDC_CHOICE_COLOURS.begin(), IDC_CHOICE_COLOURS.end(), id);
        choice != IDC_CHOICE_COLOURS.end()) {
        // The choice is again the array position, so 1196 gives 2, the green picture.
        OnChoiceColour(static_cast<int>(choice - IDC_CHOICE_COLOURS.begin()));
        return true;
    }
    switch (id) {
    case IDC_LIGHT_SWITCH:
        OnLightSwitch();
        return true;
    case IDC_DIRECTION_FIRST:
        OnDirection(DIRECTION_FIRST);
        return true;
    case IDC_DIRECTION_SECOND:
        OnDirection(DIRECTION_SECOND);
        return true;
    case IDC_EFFECT_COLOUR:
    case IDC_STATIC_COLOUR:
        OnEffectColour(id);
        return true;
    case IDC_EFFECT_MULTICOLOUR:
    case IDC_STATIC_MULTICOLOUR:
        OnMulticolourToggle();
        return true;
    // So the label 1148 is answered with true and no action, while 1145 or 1219 is left to the
    // window.
    default:
        // The other controls of the panel have no command of their own.
        return id >= IDC_LIGHTING_FIRST && id <= IDC_LIGHTING_LAST;
    }
}

void LightingPanel::Send(const std::vector<LightingWrite>& writes) {
    // The panel shows the new value whatever the keyboard answers.
    SendLightingWrites(core.device, state, writes);
}

void LightingPanel::Send(const LightingWrite& write) {
    Send(std::vector<LightingWrite>{write});
}

// The answer follows the mode table of the last load, so ask again after each load instead of
// keeping it.
bool LightingPanel::UserModeOffered() const {
    return state.modeTable.IndexOfMode(USER_LIGHTING_MODE) >= 0;
}

// A slot out of range is ignored and the current profile stays; LoadProfile() then reloads that
// one.
void LightingPanel::SetCurrentProfile(int profile) {
    if (profile >= 0 && profile < PROFILE_SLOT_COUNT) {
        state.currentProfile = profile;
    }
}

int LightingPanel::LoadLightingFromDevice(LightingLoad how) {
    if (auto* effects = window.Item<QComboBox>(IDC_EFFECT_COMBO)) {
        // The old rows may not match the mode table about to be read. FillEffectCombo() puts the
        // new ones in.
        effects->clear();
    }
    const int result = LoadLightingPanelState(
        core.device, lightSwitchSetting,
        how == LightingLoad::Arrival ? LightSwitchLoad::Exactly : LightSwitchLoad::SwitchOnOnly, state);
    if (how == LightingLoad::Arrival) {
        // This follows the load because UserModeOffered() looks in the table just read. For a
        // Reload the caller fills the list itself, as LoadProfile() does.
        userModes.FillUserModeCombo(state.currentProfile, UserModeOffered());
    }
    emit keyClicksChanged();
    // What could not be read stays as it was shown; the user hears that it may be out of date.
    if (result == LIGHTING_LOAD_BUSY) {
        core.prompts.Inform(core.Text("MAIN_KEYBOARD_BUSY") + "\n\n" + core.Text("MAIN_LIGHTING_READ_FAILED"));
    } else if (result != 0) {
        core.prompts.Inform(core.Text("MAIN_LIGHTING_READ_FAILED"));
    }
    // Emitted after a failed read too, so a listener cannot take it as a sign of success.
    emit reloaded();
    return result;
}

void LightingPanel::FillEffectCombo() {
    auto* effects = window.Item<QComboBox>(IDC_EFFECT_COMBO);
    if (effects == nullptr) {
        return;
    }
    effects->clear();
    // Row k of the list is index k of the mode table. OnEffectSelChange() and SelectModeInCombo()
    // convert by that index alone, so rows must not be sorted, skipped or added.
    for (int k = 0; k < state.modeTable.Count(); ++k) {
        // A mode the language file does not name is listed as "#Error" and works all the same.
        effects->addItem(QString::fromStdString(core.texts.ModeName(state.modeTable.ModeAtIndex(k))));
    }
}

void LightingPanel::SelectModeInCombo() {
    if (auto* effects = window.Item<QComboBox>(IDC_EFFECT_COMBO)) {
        // A mode missing from the table gives a negative index, which leaves the list with no
        // selection.
        effects->setCurrentIndex(state.modeTable.IndexOfMode(state.settings.mode));
    }
}

// Redraws from the state and calls no Send(). The effect list is filled before its row is
// selected, and the key frames are cleared before the user mode's colours are painted, or the
// clearing would wipe them.
void LightingPanel::RefreshLightingPanel() {
    FillEffectCombo();
    ShowReportRate();
    SetSliders();
    ShowEffectColour();
    ShowMulticolour();
    userModes.RefreshUserModeGroup();
    ShowChoiceColour();
    ShowDirectionPictures();
    for (std::size_t n = 0; n < IDC_SWATCHES.size(); ++n) {
        // Index 0 gives Color1.bmp for id 1211, and index 7 gives Color8.bmp for id 1218.
        SetPicture(IDC_SWATCHES[n], "Color" + std::to_string(n + 1) + ".bmp");
    }
    SelectModeInCombo();
    ShowLightSwitch();
    if (state.lightSwitch) {
        // The keys show the effect as it is now: its preview, or the user mode's colours.
        frames.ClearAll();
        ApplyModeVisibility(state.settings.mode);
        if (state.settings.mode == USER_LIGHTING_MODE) {
            userModes.PaintKeyView();
        }
    } else {
        HideLightingPanel();
    }
    PlaceDirectionControls(state.settings.mode);
    preview.SettingsChanged();
    emit keyClicksChanged();
}

// The steps depend on each other: the load works on the state that carries the new slot, the user
// mode list needs the mode table just loaded, and the refresh needs the editor to hold the new
// profile. `reloaded` has already been emitted by the load; it is emitted again here, now that the
// user modes and the widgets are up to date.
void LightingPanel::LoadProfile(int slot) {
    SetCurrentProfile(slot);
    LoadLightingFromDevice(LightingLoad::Reload);
    userModes.FillUserModeCombo(state.currentProfile, UserModeOffered());
    RefreshLightingPanel();
    emit reloaded();
}

void LightingPanel::ShowUndone(bool userModesToo) {
    if (userModesToo) {
        // The names are listed again first, because the refresh below only moves the selection in
        // that list.
        userModes.ShowUserModes();
    }
    RefreshLightingPanel();
}

void LightingPanel::ShowProfile(int slot) {
    // Loads even when `slot` is already the current one, whereas EditProfile() then does nothing.
    LoadProfile(slot);
    // The panel always comes back off after a profile button.
    SetLightSwitch(false);
}

void LightingPanel::EditProfile(int slot) {
    if (slot >= 0 && slot < PROFILE_SLOT_COUNT && slot != state.currentProfile) {
        LoadProfile(slot);
    }
}

void LightingPanel::SetSliders() {
    if (auto* brightness = window.Item<ui::CBitmapSlider>(IDC_BRIGHTNESS_SLIDER)) {
        // One position serves both the knob and the face, so the two cannot disagree.
        const int position = BrightnessSliderPosition(state.settings.brightness);
        brightness->SetPos(position);
        brightness->SetFace(pictures.Get(BrightnessFace(position)));
    }
    if (auto* speed = window.Item<ui::CBitmapSlider>(IDC_SPEED_SLIDER)) {
        const int position = SpeedSliderPosition(state.settings.speed);
        speed->SetPos(position);
        speed->SetFace(pictures.Get(SpeedFace(position)));
    }
}

// The effect and static colour groups are two views of one setting, so both buttons get the same
// colour whichever group the mode shows.
void LightingPanel::ShowEffectColour() {
    for (const int id : {IDC_EFFECT_COLOUR, IDC_STATIC_COLOUR}) {
        if (auto* button = window.Item<ui::CSkinColorBtn>(id)) {
            button->SetColour(state.settings.effectColour);
        }
    }
}

// Both toggles show the one multicolour flag, for the same reason.
void LightingPanel::ShowMulticolour() {
    for (const int id : {IDC_EFFECT_MULTICOLOUR, IDC_STATIC_MULTICOLOUR}) {
        SetPicture(id, MulticolourTogglePicture(state.settings.multicolour));
    }
}

void LightingPanel::ShowChoiceColour() {
    const int chosen = ShownChoiceColour(state.settings.choiceColour);
    for (int k = 0; k < static_cast<int>(IDC_CHOICE_COLOURS.size()); ++k) {
        // With 2 as the chosen index, the third picture is drawn as chosen and the other three as
        // not chosen.
        SetPicture(IDC_CHOICE_COLOURS[static_cast<std::size_t>(k)], ChoiceColourPicture(k, k == chosen));
    }
}

void LightingPanel::ShowReportRate() {
    for (int k = 0; k < static_cast<int>(IDC_REPORT_RATES.size()); ++k) {
        if (auto* button = window.Item<ui::CPngButton>(IDC_REPORT_RATES[static_cast<std::size_t>(k)])) {
            // A stored rate outside 0 to 3 matches no button and leaves all four unselected.
            button->SetSelected(k == state.settings.reportRate);
        }
    }
}

// The pictures depend on the mode as well as the direction, so this has to be called after a
// change of either.
void LightingPanel::ShowDirectionPictures() {
    const DirectionPictures shown = DirectionPicturesOf(state.settings.mode, state.settings.direction);
    SetPicture(IDC_DIRECTION_FIRST, shown.first);
    SetPicture(IDC_DIRECTION_SECOND, shown.second);
}

void LightingPanel::ShowLightSwitch() {
    SetPicture(IDC_LIGHT_SWITCH, LightSwitchPicture(state.lightSwitch));
}

void LightingPanel::PlaceDirectionControls(int mode) {
    // Beside the speed slider where the mode shows one, in its place where it does not.
    const std::string suffix(DirectionLayoutSuffix(mode));
    for (std::size_t i = 0; i < DIRECTION_GROUP.size(); ++i) {
        if (QWidget* control = window.GetDlgItem(DIRECTION_GROUP[i])) {
            // The label and both pictures get the same suffix, so the three move together between
            // the two layouts.
            ui::PlaceControl(control, window.IniFile(), "BUTTONINFO", std::string(DIRECTION_KEYS[i]) + suffix);
        }
    }
}

void LightingPanel::SetPicture(int id, std::string_view picture) {
    if (auto* control = window.Item<ui::PictureButton>(id)) {
        control->SetPicture(pictures.Get(picture));
    }
}

void LightingPanel::ShowGroup(std::span<const int> ids, bool shown) {
    for (const int id : ids) {
        if (QWidget* control = window.GetDlgItem(id)) {
            control->setVisible(shown);
        }
    }
}

void LightingPanel::ApplyModeVisibility(int mode) {
    const ModeControls shown = ControlsOfMode(mode);
    // The effect list stays while the panel is on, so that a mode the panel does not know can be
    // left for another.
    ShowGroup(EFFECT_AND_BRIGHTNESS_GROUP, shown.effectAndBrightness);
    // The list belongs to the group set just above, so this has to come after that call; before
    // it, a mode without brightness would hide the list again.
    if (QWidget* effects = window.GetDlgItem(IDC_EFFECT_COMBO)) {
        effects->setVisible(true);
    }
    ShowGroup(SPEED_GROUP, shown.speed);
    ShowGroup(DIRECTION_GROUP, shown.direction);
    ShowGroup(EFFECT_COLOUR_GROUP, shown.effectColour);
    ShowGroup(STATIC_COLOUR_GROUP, shown.staticColour);
    ShowGroup(IDC_CHOICE_COLOURS, shown.colourChoice);
    ShowGroup(USER_MODE_GROUP, shown.userMode);
    ShowGroup(NEVER_SHOWN, false);
}

// The light switch and the report rate buttons are in none of these groups. They stay visible
// while the panel is off, which lets the user switch it on again.
void LightingPanel::HideLightingPanel() {
    // The arrays differ in size and therefore in type; as spans they can share one list.
    for (const std::span<const int> group :
         {std::span<const int>(EFFECT_AND_BRIGHTNESS_GROUP), std::span<const int>(SPEED_GROUP),
          std::span<const int>(DIRECTION_GROUP), std::span<const int>(EFFECT_COLOUR_GROUP),
          std::span<const int>(STATIC_COLOUR_GROUP), std::span<const int>(IDC_CHOICE_COLOURS),
          std::span<const int>(USER_MODE_GROUP), std::span<const int>(NEVER_SHOWN)}) {
        ShowGroup(group, false);
    }
}

void LightingPanel::OnEffectSelChange(int index) {
    const int mode = state.modeTable.ModeAtIndex(index);
    // The direction pictures and the preview read the state and not `mode`, so SelectEffect() has
    // to come before them. An empty result means that the mode was not taken.
    const std::vector<LightingWrite> writes = SelectEffect(state, mode);
    if (writes.empty()) {
        // Nothing was sent: the list goes back to the mode in force.
        SelectModeInCombo();
        return;
    }
    frames.ClearAll();
    PlaceDirectionControls(mode);
    ShowDirectionPictures();
    Send(writes);
    if (mode == USER_LIGHTING_MODE) {
        // The colours are painted after ClearAll() above, which would otherwise remove them.
        userModes.PaintKeyView();
    }
    ApplyModeVisibility(mode);
    preview.SettingsChanged();
    emit edited();
    emit keyClicksChanged();
}

void LightingPanel::OnSliderMoved(int id, int position) {
    auto* slider = window.Item<ui::CBitmapSlider>(id);
    if (slider == nullptr) {
        return;
    }
    // Stays empty for the id of another slider, or when the core function returns no write; then
    // nothing is sent and `edited` is not emitted.
    std::optional<LightingWrite> write;
    if (id == IDC_BRIGHTNESS_SLIDER) {
        slider->SetFace(pictures.Get(BrightnessFace(position)));
        write = MoveBrightnessSlider(state, position);
    } else if (id == IDC_SPEED_SLIDER) {
        slider->SetFace(pictures.Get(SpeedFace(position)));
        write = MoveSpeedSlider(state, position);
    }
    if (write) {
        Send(*write);
        emit edited();
    }
}

void LightingPanel::OnDirection(int direction) {
    // The state changes here, so the pictures drawn next already show the new direction.
    const LightingWrite write = ChooseDirection(state, direction);
    ShowDirectionPictures();
    Send(write);
    preview.SettingsChanged();
    emit edited();
}

void LightingPanel::OnEffectColour(int id) {
    auto* button = window.Item<ui::CSkinColorBtn>(id);
    if (button == nullptr) {
        return;
    }
    Send(PickEffectColour(state, button->ShownColourRef()));
    // Setting both buttons from the state keeps the one not clicked in step. The toggles are
    // redrawn too, to match the multicolour flag as the pick left it.
    ShowEffectColour();
    ShowMulticolour();
    preview.SettingsChanged();
    emit edited();
}

// Both toggles flip the same flag, so the method does not need to know which one was clicked.
void LightingPanel::OnMulticolourToggle() {
    const LightingWrite write = ToggleMulticolour(state);
    ShowMulticolour();
    Send(write);
    preview.SettingsChanged();
    emit edited();
}

void LightingPanel::OnChoiceColour(int choice) {
    const LightingWrite write = ChooseColourChoice(state, choice);
    ShowChoiceColour();
    Send(write);
    emit edited();
}

void LightingPanel::OnReportRate(int reportRate) {
    const LightingWrite write = ChooseReportRate(state, reportRate);
    ShowReportRate();
    Send(write);
    emit edited();
}

// Corrects the text as it is typed: "300" becomes "255", "007" becomes "7" and "12a" becomes "0".
// An empty edit is left alone, so that the user can delete a number and type another.
void LightingPanel::OnRgbEdited(int id) {
    auto* edit = window.Item<QLineEdit>(id);
    if (edit == nullptr || edit->text().isEmpty()) {
        return;
    }
    bool number = false;
    const int value = edit->text().toInt(&number);
    // A number too large for an int fails to convert and so gives 0, not 255.
    const QString shown = QString::number(number ? std::min(value, RGB_MAX) : 0);
    // This test ends the recursion: setText() calls the method again, and the second pass finds
    // the text already corrected.
    if (shown != edit->text()) {
        edit->setText(shown);
    }
}

void LightingPanel::OnLightSwitch() {
    if (state.lightSwitch) {
        SetLightSwitch(false);
        return;
    }
    // Switching on makes the keyboard's active profile the edited one again, which may ask about
    // unapplied key changes; a refusal leaves the switch off.
    if (switchOnCheck && !switchOnCheck()) {
        return;
    }
    SetLightSwitch(true);
}

void LightingPanel::SetLightSwitch(bool on) {
    // Without a change there is no write to the settings and no signal, so callers need not test
    // the switch first.
    if (on == state.lightSwitch) {
        return;
    }
    // The state changes before the signals below, because a listener to keyClicksChanged() may ask
    // KeyClicksPaint(), which reads it.
    state.lightSwitch = on;
    lightSwitchSetting.Write(on);
    ShowLightSwitch();
    frames.ClearAll();
    if (on) {
        ApplyModeVisibility(state.settings.mode);
        if (state.settings.mode == USER_LIGHTING_MODE) {
            userModes.PaintKeyView();
        }
        userModes.RefreshUserModeGroup();
    } else {
        HideLightingPanel();
    }
    emit keyClicksChanged();
    preview.SettingsChanged();
}

bool LightingPanel::KeyClicksPaint() const {
    return state.lightSwitch && state.settings.mode == USER_LIGHTING_MODE;
}

void LightingPanel::PaintKey(int controlId) {
    if (!KeyClicksPaint()) {
        return;
    }
    userModes.PaintKey(controlId);
}

// Does nothing while the light switch is off. Otherwise the default effect is chosen and sent
// first, then the whole settings record is replaced, and the full defaults are sent once the user
// modes are restored.
void LightingPanel::RestoreLightingDefaults() {
    if (!state.lightSwitch) {
        return;
    }
    const LightingSettings defaults = DefaultLightingSettings();
    if (auto* effects = window.Item<QComboBox>(IDC_EFFECT_COMBO)) {
        // This moves the selection without emitting `activated`, hence the separate call to
        // SelectEffect() below.
        effects->setCurrentIndex(state.modeTable.IndexOfMode(defaults.mode));
    }
    // The effect is chosen as the list would choose it, then every other control follows.
    const std::vector<LightingWrite> writes = SelectEffect(state, defaults.mode);
    frames.ClearAll();
    PlaceDirectionControls(defaults.mode);
    Send(writes);
    // Overwrites whatever SelectEffect() left in the settings. The Show... calls below read the
    // state, so they have to follow this line.
    state.settings = defaults;
    SetSliders();
    ShowDirectionPictures();
    ShowEffectColour();
    ShowMulticolour();
    ShowReportRate();
    if (UserModeOffered()) {
        // RestoreTemplate() emits the group's own `edited`, which is passed on, so listeners hear
        // of the edit here and again at the end.
        userModes.RestoreTemplate(state.currentProfile);
    }
    userModes.RefreshUserModeGroup();
    SendDefaultLighting(core.device, state);
    ApplyModeVisibility(defaults.mode);
    preview.SettingsChanged();
    emit edited();
    emit keyClicksChanged();
}

} // namespace quorvel::lighting
