// CKaltruneDlg: the main window (dialog 102) and the hub of the program. It places the window's
// controls, answers the private messages of the device worker and of a second start, runs Apply and
// the exit path, and owns the tray icon, the busy picture, the About box and the named events. Its
// parts — the keyboard view, the profile controls and the lighting panel — act on the controls it
// placed: the window routes commands to them and connects their signals.
#pragma once

#include "gui/app/CAboutDlg.h"
#include "gui/app/busy_indicator.h"
#include "gui/app/clock_change.h"
#include "gui/app/help_window.h"
#include "gui/app/main_controls.h"
#include "gui/app/main_window_undo.h"
#include "gui/app/named_events.h"
#include "gui/app/qt_prompts.h"
#include "gui/app/tray_fallback.h"
#include "gui/keyview/keyboard_view.h"
#include "gui/lighting/lighting_panel.h"
#include "gui/macros/Kaltrune_DlgComposite.h"
#include "gui/profiles/profile_controls.h"
#include "gui/ui/CBaseDialog.h"
#include "gui/ui/main_pictures.h"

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

    /// What the exit does with changes not applied yet.
    enum class UnappliedChanges {
        Ask, ///< the user is there to answer (the close button, the tray's Exit)
        Drop ///< nobody is (a /Kill, the end of the desktop session): they go, and the log says so
    };

    explicit CKaltruneDlg(AppContext& context);
    ~CKaltruneDlg() override;

    /// OnInitDialog, then the window's life until it ends, hidden unless opened. Returns the dialog
    /// result, or -1 when the initialisation failed (AppContext::fatalError says why).
    int Run();

    int OnInitDialog() override;
    /// Apply, then hide.
    void OnOK() override;
    /// Forgets the changes not applied yet (the window shows again what the keyboard holds), then
    /// hides: the program keeps running in the tray.
    void OnCancel() override;
    /// The window's own commands; every other id goes to the part it belongs to.
    void OnCommand(int id) override;
    bool OnWindowMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam,
                         std::intptr_t& result) override;

    /// Shows the window, or the message that no keyboard is connected.
    void OpenMainWindow();
    /**
     * With changes not applied, asks first (Ask): apply and exit, exit without applying, or stay
     * (the default). Then hides the window and runs PrepareExit; when that succeeds the window's
     * life ends.
     */
    void ExitProgram(UnappliedChanges unapplied = UnappliedChanges::Ask);
    /// The exit of a request nobody answers (`reason` names it in the log): ExitProgram(Drop).
    void EndWithoutAsking(const char* reason);
    /// The window's life has ended (the exit handling is done).
    bool Ended() const { return ended; }
    /// The exit handling: 1 done, 0 when a child dialog refused to close (nothing changed then).
    int PrepareExit();
    /// Saves the configuration to the cache and sends it to the keyboard when there are changes.
    void OnApply();
    void EnableApply(bool enable);
    /// The tray icon: `alternate` 1 shows ICON_ALTERNATE; else `normalIcon`, or the last normal one for 0.
    void SetTrayIconResource(int alternate, int normalIcon);
    /// Replaces the WorkingSet with the keyboard's configuration; disables Apply unless `keepApply`.
    int LoadKeyboardConfiguration(bool keepApply);
    void ShowAboutBox();
    /// The help page in the program's own help window (? button, F1, the About box and the dialogs).
    void OpenHelpPage();

    /// Registers a child dialog's CloseIfOpen (profile manager, key-setting dialog).
    void AddChildDialog(CloseIfOpen closeIfOpen);

    // State the rest of the program and the tests look at.
    int ApplyEnabled() const { return applyEnabled; }
    int TrayIconShown() const { return trayIconShown; }
    const MainControls& Controls() const { return controls; }
    CTrayIcon* Tray() const { return tray.get(); }
    BusyIndicator* Busy() const { return busy; }
    CAboutDlg* AboutBox() const { return about.data(); }
    /// The help window, once the help was asked for.
    HelpWindow* Help() const { return help.get(); }
    QMenu* BackupMenu() { return &backupMenu; }
    const NamedEvents& KeyboardEvents() const { return keyboardEvents; }
    keyview::KeyboardView& KeyView() { return keyView; }
    profiles::ProfileControls& Profiles() { return profileControls; }
    lighting::LightingPanel& Lighting() { return lightingPanel; }
    macros::Kaltrune_DlgComposite& KeySetting() { return keySetting; }
    MainWindowUndo& Undo() { return undo; }
    const QString& LinkTarget() const { return linkTarget; }
    AppContext& Context() const { return context; }

signals:
    /// Apply became enabled or disabled (there are, or are no longer, changes to send).
    void applyEnabledChanged(bool enabled);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    /// The window system's close (Alt+F4) only hides; changes not applied stay.
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void ConnectParts();
    /// Makes the window's pictures whose decoding the start left (see OnInitDialog()) and gives the
    /// controls their looks: before the window is first shown or drawn.
    void FinishPictures();
    void OnInitStage();
    void OnKeyboardArrived();
    /// While this thread waits for a keyboard another program uses: the busy picture (GUI thread only).
    void ShowKeyboardWait(bool waiting);
    void OnDeviceGone();
    void OnLanguage(LanguageId language);
    void OnDeviceChangedTimer();
    void BuildWindowMenu();
    void OnMenuButton();
    void OpenWebButton(int id);
    void OpenLinkTarget();
    void LocalizeTrayMenu(QMenu& menu);
    /// The tray icon's tip: the program and whether a keyboard is connected.
    QString TrayTip() const;
    QtPrompts::Answer AskAboutUnappliedChanges();
    void SetToolTip(int id, const char* textKey, LanguageId language);
    QString Text(const char* key) const;
    QIcon IconResource(int id) const;

    AppContext& context;
    ui::MainPictures pictures;
    MainControls controls;
    keyview::KeyboardView keyView;
    profiles::ProfileControls profileControls;
    lighting::LightingPanel lightingPanel;
    macros::Kaltrune_DlgComposite keySetting;
    MainWindowUndo undo; // listens to the parts above before ConnectParts() connects them
    std::unique_ptr<CTrayIcon> tray;
    TrayFallback trayFallback{context};
    std::unique_ptr<ClockChangeNotifier> clockWatch; // a setting of the clock applies (WM_TIMECHANGE)
    BusyIndicator* busy = nullptr;
    bool busyForKeyboardWait = false; // the busy picture shows for a wait, not for Apply
    QPointer<CAboutDlg> about;
    std::unique_ptr<HelpWindow> help;
    NamedEvents keyboardEvents;
    QMenu backupMenu;
    QTimer deviceChangedTimer; // TIMER_DEVICE_CHANGED
    std::vector<CloseIfOpen> childDialogs;
    QString linkTarget;
    int applyEnabled = 0;
    int trayIconShown = 0;
    int lastNormalIcon = 128;
    bool openedOnce = false;
    bool drawnOnce = false;
    long long openedAt = 0;         // when the window was first asked to show (start phases)
    bool noKeyboardShowing = false; // the no-keyboard message is on screen
    bool exitQuestionShowing = false;
    bool keyboardAtStart = false;
    bool ended = false;
};

} // namespace quorvel::app
