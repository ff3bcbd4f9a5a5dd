// UserModeGroup: the user mode group of the lighting panel — the list of a profile's ten user modes
// (typing renames the selected one), the paint and base colour buttons and the two tools — and the
// per-key colours it paints on the keyboard view's buttons. The core's UserModeEditor keeps the files
// and the keyboard up to date; the group shows its state.
#pragma once

#include "lighting/user_mode_editor.h"

#include <QObject>

#include <optional>

namespace quorvel {
struct CoreContext;
class ProfileStrings;
} // namespace quorvel

namespace quorvel::ui {
class CBaseDialog;
}

namespace quorvel::lighting {

class KeyFrames;
class LightingPictures;

class UserModeGroup : public QObject {
    Q_OBJECT

public:
    /// Works on the controls `window` placed (found by their ids). Everything given must outlive it.
    UserModeGroup(ui::CBaseDialog& window, CoreContext& core, ProfileStrings& strings, LightingPictures& pictures,
                  KeyFrames& frames);

    /// Once the window has placed its controls: the user mode list becomes editable.
    void Initialise();
    /// A command of the window: true when `id` is one of the group's buttons (it has then been handled).
    bool OnCommand(int id);

    /**
     * `FillUserModeCombo` for `profile`: when `offered` (the keyboard lists the user mode) the list
     * gets the profile's ten names and its selected user mode is loaded and sent (`LoadUserMode`);
     * otherwise the list stays empty and nothing is sent.
     */
    void FillUserModeCombo(int profile, bool offered);
    /// `RefreshUserModeGroup`: the selected user mode, the two colours and the tool pictures.
    void RefreshUserModeGroup();
    /// `PaintKeyView`: every key button, Fn and G button shows its colour of the loaded user mode.
    void PaintKeyView();
    /// `PaintKey` for a clicked key button while the effect is the user mode.
    void PaintKey(int controlId);
    /// The user-mode half of the lighting defaults: the template replaces `profile`'s file, which is
    /// loaded, sent and shown.
    void RestoreTemplate(int profile);

    /// After the edit history gave the user modes back: the list's names and the group show them.
    void ShowUserModes();

    /// The editor of the loaded user mode; nothing before the first load.
    const UserModeEditor* Editor() const { return editor ? &*editor : nullptr; }
    UserModeEditor* Editor() { return editor ? &*editor : nullptr; }

signals:
    /// The user changed a user mode (painted, chose, renamed, a tool or a colour); it is saved and sent.
    void edited();

private:
    UserModeEditor& Edit();
    /// The ten names of `profile` in the list.
    void ListNames(int profile);
    void OnUserModeSelChange(int index);
    void OnUserModeRename(const QString& text);
    void OnPaintColour();
    void OnBaseColour();
    void OnTool(int tool);
    void ShowToolPictures();

    ui::CBaseDialog& window;
    CoreContext& core;
    ProfileStrings& strings;
    LightingPictures& pictures;
    KeyFrames& frames;
    std::optional<UserModeEditor> editor;
    bool offered = false;
};

} // namespace quorvel::lighting
