// The main window on the simulated keyboard with its key-setting dialog, a clock the test sets for
// recorded pauses, and the ways a user reaches the dialog: clicks, typed keys (with the native scan
// codes of the X11 and Wayland platforms), in-place cell edits.
#pragma once

#include "app_fixture.h"
#include "wait_for.h"

#include "gui/macros/Kaltrune_DlgComposite.h"
#include "model/profile_image.h"

#include <QKeyEvent>

#include <cstdint>
#include <memory>
#include <vector>

namespace quorvel::app::test {

// evdev codes of the keys the tests press.
inline constexpr unsigned EV_ESC = 1, EV_5 = 6, EV_ENTER = 28, EV_LEFTCTRL = 29, EV_A = 30, EV_LEFTSHIFT = 42,
                          EV_C = 46, EV_B = 48, EV_F1 = 59, EV_F5 = 63, EV_SYSRQ = 99, EV_LEFTMETA = 125,
                          EV_COMPOSE = 127;
// Control ids of the main window's key buttons.
inline constexpr int ID_KEY_A = 1058, ID_KEY_B = 1075, ID_KEY_C = 1073, ID_CAPS_LOCK = 1069, ID_G1 = 1000, ID_G2 = 1001,
                     ID_G9 = 1143;
inline constexpr unsigned ROW_A = 0x1E, ROW_B = 0x30, ROW_C = 0x2E;

class KeySettingFixture : public ProgramFixture {
public:
    void SetUp() override;

    /// Starts the window with the keyboard attached and waits until its configuration is loaded.
    void StartWithKeyboard();
    macros::Kaltrune_DlgComposite& Dialog() { return window->KeySetting(); }
    /// Opens the dialog for a key button as a click on it does.
    void OpenFor(int controlId);
    /// A click on one of the dialog's controls.
    void Click(int id);
    QWidget* Control(int id) { return Dialog().GetDlgItem(id); }
    /// A picture of the dialog as it is now, for looking at (the build's screenshots folder).
    void Shot(const char* name);

    /// Sends a key event with the native scan code of `evdev` to `target` (the dialog when null);
    /// true when something before the target took it.
    bool Key(unsigned evdev, bool release = false, bool autoRepeat = false, QWidget* target = nullptr,
             int qtKey = Qt::Key_unknown);
    /// A press and its release.
    void Tap(unsigned evdev, QWidget* target = nullptr);

    /// Record `index` of the active slot's block in the WorkingSet.
    KeyAction Record(unsigned index);
    void SetRecord(unsigned index, const KeyAction& record);
    /// The event list's cells, row by row ("A", "↓", "120").
    std::vector<std::vector<QString>> Rows();
    /// Edits a cell of the event list in place: a drop-down chooses entry `choice`, an edit gets `text`.
    void EditCell(int row, int column, int choice, const QString& text = {});

    std::shared_ptr<std::uint64_t> now = std::make_shared<std::uint64_t>(1000);
};

} // namespace quorvel::app::test
