// CKaltruneDlg: the main window (dialog 102) and the hub of the program. It places the window's
// controls, answers the private messages of the device worker and of a second start, runs Apply and
// the exit path, and owns the tray icon, the busy picture, the About box and the named events. The
// keyboard view, lighting panel and profile controls act on the controls it placed.
#pragma once

#include "CAboutDlg.h"
#include "CBaseDialog.h"
#include "busy_indicator.h"
#include "lighting/lighting_device.h"
#include "main_controls.h"
#include "named_events.h"

#include <QIcon>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace quorvel::app {

struct AppContext;
class CTrayIcon;

class CKaltruneDlg : public ui::CBaseDialog {
    Q_OBJECT

public:
    /// A child dialog asked to close before the program exits: false when it refuses.
    using CloseIfOpen = std::function<bool()>;

    explicit CKaltruneDlg(AppContext& context);
    ~CKaltruneDlg() override;

    /// OnInitDialog, then the window's life until it ends, hidden unless opened. Returns the dialog
    /// result, or -1 when the initialisation failed (AppContext::fatalError says why).
    int Run();

    int OnInitDialog() override;
    /// Apply, then hide.
    void OnOK() override;
    /// Only hides: the program keeps running in the tray.
    void OnCancel() override;
    void OnCommand(int id) override;
    bool OnWindowMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam,
                         std::intptr_t& result) override;

    /// Shows the window, or the message that no keyboard is connected.
    void OpenMainWindow();
    /// Hides the window and runs PrepareExit; when that succeeds the window's life ends.
    void ExitProgram();
    /// The exit handling: 1 done, 0 when a child dialog refused to close (nothing changed then).
    int PrepareExit();
    /// Saves the configuration to the cache and sends it to the keyboard when there are changes.
    void OnApply();
    void EnableApply(bool enable);
    /// The tray icon: `alternate` 1 shows ICON_ALTERNATE; else `normalIcon`, or the last normal one for 0.
    void SetTrayIconResource(int alternate, int normalIcon);
    /// Builds (create) or rebuilds the profile menu and the profile-name button.
    int BuildProfileMenu(bool create);
    /// Replaces the WorkingSet with the keyboard's configuration; disables Apply unless `keepApply`.
    int LoadKeyboardConfiguration(bool keepApply);
    void ShowAboutBox();
    void OpenHelpPage();

    /// Registers a child dialog's CloseIfOpen (profile manager, key-setting dialog).
    void AddChildDialog(CloseIfOpen closeIfOpen);

    // Handlers of the parts that act on this window's controls; they are reached from the command
    // table and are filled in by the keyboard view, the lighting panel and the profile controls.
    int SwitchProfile(int slot);
    void OnProfileButton(int slot);
    void OnDefaultButton();
    void OnProfileManager();
    void OnMacroEditor();
    void DispatchKeyClick(int id);
    void OnLightingCommand(int id);
    void OnSliderMoved(int id, int position);
    void OnRestore();
    void OnBackup();
    void RefreshLightingPanel();
    void RefreshKeyView();

    // State the rest of the program and the tests look at.
    int ApplyEnabled() const { return applyEnabled; }
    int ColourMode() const { return colourMode; }
    int TrayIconShown() const { return trayIconShown; }
    const MainControls& Controls() const { return controls; }
    CTrayIcon* Tray() const { return tray.get(); }
    BusyIndicator* Busy() const { return busy; }
    CAboutDlg* AboutBox() const { return about.data(); }
    QMenu* ProfileMenu() { return &profileMenu; }
    QMenu* BackupMenu() { return &backupMenu; }
    const NamedEvents& KeyboardEvents() const { return keyboardEvents; }
    const LightingRecords& Lighting() const { return lighting; }
    int LightingReloads() const { return lightingReloads; }
    const QString& LinkTarget() const { return linkTarget; }
    AppContext& Context() const { return context; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnInitStage();
    void OnKeyboardArrived();
    void OnDeviceGone();
    void OnBankSwitched(int bank);
    void RefreshGKeyMarks();
    void OnLanguage(int index);
    void OnDeviceChangedTimer();
    void OnPreviewTimer();
    void OnMenuButton();
    void OnSwitchButton();
    void OpenWebButton(int id);
    void OpenLinkTarget();
    void LocalizeTrayMenu(QMenu& menu);
    void SetToolTip(int id, const char* textKey, int index);
    QString Text(const char* key) const;
    QIcon IconResource(int id) const;

    AppContext& context;
    MainPictures pictures;
    MainControls controls;
    std::unique_ptr<CTrayIcon> tray;
    BusyIndicator* busy = nullptr;
    QPointer<CAboutDlg> about;
    NamedEvents keyboardEvents;
    QMenu profileMenu;
    QMenu backupMenu;
    QTimer deviceChangedTimer; // TIMER_DEVICE_CHANGED
    QTimer previewTimer;       // TIMER_PREVIEW
    std::vector<CloseIfOpen> childDialogs;
    LightingRecords lighting;
    int lightingReloads = 0;
    QString linkTarget;
    int applyEnabled = 0;
    int colourMode = 0; // the Switch flag
    int trayIconShown = 0;
    int lastNormalIcon = 128;
    bool lightSwitch = false;
    bool openedOnce = false;
};

} // namespace quorvel::app
