/*
 * Runs the user mode's list, colours and tools, and paints its colours on the keyboard view. The
 * UserModeEditor holds the values: a handler gives it the change, redraws what depends on it and
 * emits `edited`. FillUserModeCombo() has to come first, since it records whether the user mode is
 * offered and loads the profile; before that the handlers return without effect. LightingPanel
 * decides when the group is filled, refreshed and painted.
 */
#include "gui/lighting/user_mode_group.h"

#include "lighting/led_index.h"
#include "lighting/lighting_modes.h"
#include "model/context.h"

#include "gui/lighting/key_frames.h"
#include "gui/lighting/lighting_ids.h"
#include "gui/lighting/lighting_pictures.h"
#include "gui/ui/CBaseDialog.h"
#include "gui/ui/CSkinColorBtn.h"
#include "gui/ui/SkinStyle.h"
#include "gui/ui/picture_button.h"

#include <QComboBox>
#include <QLineEdit>

namespace quorvel::lighting {

UserModeGroup::UserModeGroup(ui::CBaseDialog& window_, CoreContext& core_, ProfileStrings& strings_,
                             LightingPictures& pictures_, KeyFrames& frames_)
    : window(window_)
    , core(core_)
    , strings(strings_)
    , pictures(pictures_)
    , frames(frames_) {}

// Filling the list, listing names and restoring the template come through here and may create the
// editor. The other methods test `editor` themselves and do nothing, or show a default, while
// there is none.
UserModeEditor& UserModeGroup::Edit() {
    // The keyboard is bound after the window's parts are made, so the editor is made on first use.
    if (!editor) {
        editor.emplace(strings, core.paths, core.device);
    }
    return *editor;
}

void UserModeGroup::Initialise() {
    auto* combo = window.Item<QComboBox>(IDC_USER_MODE_COMBO);
    if (combo == nullptr) {
        return;
    }
    // This has to precede the calls on lineEdit(), which is null while the combo box is not
    // editable.
    combo->setEditable(true);
    // Typing renames the current mode, so Enter must not add the text as a new row.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->lineEdit()->setMaxLength(static_cast<int>(USER_MODE_NAME_MAX_CHARS));
    connect(combo, &QComboBox::activated, this, &UserModeGroup::OnUserModeSelChange);
    // `textEdited` fires for typing but not when the selection changes the text, so choosing a
    // mode is not taken for renaming it.
    connect(combo->lineEdit(), &QLineEdit::textEdited, this, &UserModeGroup::OnUserModeRename);
}

bool UserModeGroup::OnCommand(int id) {
    switch (id) {
    case IDC_PAINT_COLOUR:
        OnPaintColour();
        return true;
    case IDC_BASE_COLOUR:
        OnBaseColour();
        return true;
    case IDC_TOOL_PAINT:
        OnTool(TOOL_PAINT);
        return true;
    case IDC_TOOL_BASE:
        OnTool(TOOL_BASE);
        return true;
    default:
        // False lets LightingPanel::OnCommand() go on to its own controls.
        return false;
    }
}

void UserModeGroup::FillUserModeCombo(int profile, bool offered_) {
    offered = offered_;
    auto* combo = window.Item<QComboBox>(IDC_USER_MODE_COMBO);
    if (combo == nullptr) {
        return;
    }
    combo->clear();
    // The list is already cleared here, so a keyboard that does not offer the user mode leaves it
    // empty, and no profile is loaded.
    if (!offered) {
        return;
    }
    ListNames(profile);
    Edit().LoadUserMode(profile);
}

// The row number is the user mode's number, as OnUserModeSelChange() and RefreshUserModeGroup()
// take it. Clearing drops the selection, so a refresh has to follow to select the current mode
// again.
void UserModeGroup::ListNames(int profile) {
    if (auto* combo = window.Item<QComboBox>(IDC_USER_MODE_COMBO)) {
        combo->clear();
        for (const std::string& name : Edit().ModeNames(profile)) {
            combo->addItem(QString::fromStdString(name));
        }
    }
}

void UserModeGroup::RefreshUserModeGroup() {
    // A negative profile means that the editor has not loaded one yet, so there are no values to
    // show.
    if (!offered || !editor || editor->Profile() < 0) {
        return;
    }
    const UserModeState& state = editor->State();
    if (auto* combo = window.Item<QComboBox>(IDC_USER_MODE_COMBO)) {
        combo->setCurrentIndex(state.userMode);
    }
    if (auto* paint = window.Item<ui::CSkinColorBtn>(IDC_PAINT_COLOUR)) {
        paint->SetColour(state.paintColour);
    }
    if (auto* base = window.Item<ui::CSkinColorBtn>(IDC_BASE_COLOUR)) {
        base->SetColour(state.baseColour);
    }
    ShowToolPictures();
}

void UserModeGroup::ShowToolPictures() {
    // Before the editor exists, the paint tool is shown as the chosen one.
    const ToolPictures shown = ToolPicturesOf(editor ? editor->State().tool : TOOL_PAINT);
    if (auto* paint = window.Item<ui::PictureButton>(IDC_TOOL_PAINT)) {
        paint->SetPicture(pictures.Get(shown.paint));
    }
    if (auto* base = window.Item<ui::PictureButton>(IDC_TOOL_BASE)) {
        base->SetPicture(pictures.Get(shown.base));
    }
}

// Draws the loaded profile's colours over the frames. It does not test which effect is in force;
// LightingPanel does so before it calls.
void UserModeGroup::PaintKeyView() {
    if (!offered || !editor || editor->Profile() < 0) {
        return;
    }
    const int profile = editor->Profile();
    const KeyColourTable& colours = editor->Colours();
    for (const KeyLed& key : UserModeKeyLeds()) {
        frames.Show(key.controlId, colours.Colour(profile, key.ledIndex));
    }
    // The G keys have one entry in the colour table, so each of their buttons gets the same
    // colour.
    for (const int id : G_KEY_CONTROL_IDS) {
        frames.Show(id, colours.Colour(profile, G_KEY_LED_INDEX));
    }
}

void UserModeGroup::PaintKey(int controlId) {
    const int ledIndex = LedIndexOfControl(controlId);
    // A negative index means that the control has no LED to paint.
    if (!offered || !editor || ledIndex < 0) {
        return;
    }
    if (editor->PaintKey(ledIndex).status == UserModeStatus::Refused) {
        return;
    }
    // The G keys share one entry; only the button clicked shows the new colour.
    frames.Show(controlId, editor->Colours().Colour(editor->Profile(), ledIndex));
    emit edited();
}

void UserModeGroup::OnUserModeSelChange(int index) {
    if (!editor || index < 0 || index >= USER_MODE_COUNT) {
        return;
    }
    editor->SelectUserMode(index);
    // The refresh and the painting read the editor, so both have to follow the selection of the
    // new mode.
    RefreshUserModeGroup();
    PaintKeyView();
    emit edited();
}

void UserModeGroup::OnUserModeRename(const QString& text) {
    auto* combo = window.Item<QComboBox>(IDC_USER_MODE_COMBO);
    if (!editor || combo == nullptr) {
        return;
    }
    const int userMode = editor->State().userMode;
    // A refused name leaves the list entry as it was and emits nothing, though the typed text
    // stays in the edit.
    if (editor->RenameUserMode(text.toStdString()).status == UserModeStatus::Refused) {
        return;
    }
    // The edit keeps its text and cursor; the list entry follows it.
    combo->setItemText(userMode, text);
    emit edited();
}

void UserModeGroup::OnPaintColour() {
    if (auto* button = window.Item<ui::CSkinColorBtn>(IDC_PAINT_COLOUR); button != nullptr && editor) {
        // No key is redrawn here, in contrast to a new base colour, which keys already on view may
        // follow.
        editor->SetPaintColour(button->ShownColourRef());
        emit edited();
    }
}

void UserModeGroup::OnBaseColour() {
    auto* button = window.Item<ui::CSkinColorBtn>(IDC_BASE_COLOUR);
    if (button == nullptr || !editor) {
        return;
    }
    const UserModeResult result = editor->SetBaseColour(button->ShownColourRef());
    if (result.status == UserModeStatus::Unchanged || result.status == UserModeStatus::Refused) {
        return;
    }
    // The keys that follow the base colour show it now.
    PaintKeyView();
    emit edited();
}

void UserModeGroup::OnTool(int tool) {
    if (!editor) {
        return;
    }
    editor->SetTool(tool);
    ShowToolPictures();
    emit edited();
}

void UserModeGroup::RestoreTemplate(int profile) {
    if (!offered) {
        return;
    }
    Edit().RestoreTemplate(profile);
    // The names are listed before the refresh, which then selects the current mode in the new
    // list. The keys are not painted here.
    ListNames(profile);
    RefreshUserModeGroup();
    emit edited();
}

// Leaves the key view alone: LightingPanel::ShowUndone() refreshes the whole panel next, and that
// paints the keys if the effect calls for it.
void UserModeGroup::ShowUserModes() {
    if (offered && editor && editor->Profile() >= 0) {
        ListNames(editor->Profile());
        RefreshUserModeGroup();
    }
}

} // namespace quorvel::lighting
