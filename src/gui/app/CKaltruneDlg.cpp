#include "gui/app/CKaltruneDlg.h"

#include "model/configuration_sets.h"

#include "device/device_library_path.h"
#include "device/device_lock.h"
#include "device/no_keyboard_message.h"
#include "gui/app/CAboutDlg.h"
#include "gui/app/CTrayIcon.h"
#include "gui/app/app_context.h"
#include "gui/app/app_log.h"
#include "gui/app/main_ids.h"
#include "gui/app/start_phase.h"
#include "gui/keyview/key_view_ids.h"
#include "gui/lighting/lighting_ids.h"
#include "gui/profiles/profile_ids.h"
#include "gui/ui/CBitmapSlider.h"
#include "gui/ui/CPngButton.h"
#include "gui/ui/SkinIni.h"
#include "gui/ui/StateSurface.h"
#include "gui/ui/WindowMessage.h"
#include "model/profile_image.h"
#include "model/transfer_text.h"
#include "model/upload.h"
#include "profiles/active_slot.h"
#include "profiles/keyboard_export.h"
#include "profiles/profile_folder.h"
#include "profiles/profile_store.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QEventLoop>
#include <QKeyEvent>
#include <QThread>

#include <mutex>

namespace quorvel::app {
namespace {

// The maker's page, when the skin names no link.
constexpr const char* DEFAULT_LINK = "https://www.example.com/quorvel";
constexpr int LINK_TARGET_MAX = 260;
constexpr std::uint32_t WM_SYSCOMMAND = 0x0112;
constexpr std::uintptr_t SC_MINIMIZE = 0xF020;

} // namespace

CKaltruneDlg::CKaltruneDlg(AppContext& context_)
    : CBaseDialog(IDD_MAIN, nullptr, context_.paths.mainSkinFile, context_.paths.skinFolder)
    , context(context_)
    , keyView(*this, pictures, context_.core, context_.texts)
    , profileControls(*this, context_.core, context_.texts, context_.settings)
    , lightingPanel(*this, context_.core)
    , keySetting(*this, keyView, context_.core, context_.settings, context_.environment,
                 context_.recordClock ? context_.recordClock : MillisecondClock(SteadyMilliseconds))
    , undo(*this, context_) {
    deviceChangedTimer.setObjectName(QStringLiteral("TIMER_DEVICE_CHANGED"));
    deviceChangedTimer.setSingleShot(true);
    connect(&deviceChangedTimer, &QTimer::timeout, this, &CKaltruneDlg::OnDeviceChangedTimer);
    BuildWindowMenu();
    ConnectParts();
}

void CKaltruneDlg::ConnectParts() {
    using profiles::ProfileControls;
    // Apply: a change made by a part leaves it something to do; the profile controls ask for it and
    // need to know whether there is something to apply.
    connect(&keyView, &keyview::KeyboardView::configurationChanged, this, [this] { EnableApply(true); });
    connect(&profileControls, &ProfileControls::changesPending, this, [this] { EnableApply(true); });
    connect(&profileControls, &ProfileControls::changesDropped, this, [this] { EnableApply(false); });
    connect(&profileControls, &ProfileControls::applyRequested, this, &CKaltruneDlg::OnApply);
    connect(this, &CKaltruneDlg::applyEnabledChanged, &profileControls, &ProfileControls::SetMainApplyEnabled);
    // The keyboard view follows the active slot and the profile buttons and Default.
    connect(&profileControls, &ProfileControls::activeSlotChanged, &keyView, &keyview::KeyboardView::RefreshKeyView);
    connect(&profileControls, &ProfileControls::colourMarksOff, &keyView, [this] { keyView.SetColourMode(false); });
    connect(&profileControls, &ProfileControls::defaultKeysRequested, &keyView, &keyview::KeyboardView::ResetAllKeys);
    // The lighting panel shows the profile of the button pressed, with its switch off, and resets
    // the profile it edits for Default; its switch decides where key clicks go.
    connect(&profileControls, &ProfileControls::profileChosen, &lightingPanel, &lighting::LightingPanel::ShowProfile);
    connect(&profileControls, &ProfileControls::lightingDefaultsRequested, &lightingPanel,
            [this] { lightingPanel.RestoreLightingDefaults(); });
    connect(&lightingPanel, &lighting::LightingPanel::keyClicksChanged, &keyView,
            [this] { keyView.SetLightSwitch(lightingPanel.LightSwitch(), lightingPanel.KeyClicksPaint()); });
    connect(&profileControls, &ProfileControls::helpRequested, this, &CKaltruneDlg::OpenHelpPage);
    // The profile manager closes when the keyboard goes away and before the program ends.
    AddChildDialog([this] { return profileControls.CloseManagerIfOpen(); });
    connect(&keyView, &keyview::KeyboardView::keySettingRequested, &keySetting,
            &macros::Kaltrune_DlgComposite::OpenForKey);
    connect(&keySetting, &macros::Kaltrune_DlgComposite::configurationChanged, this, [this] { EnableApply(true); });
    connect(&keySetting, &macros::Kaltrune_DlgComposite::keyViewChanged, &keyView,
            &keyview::KeyboardView::RefreshKeyView);
    connect(&keySetting, &macros::Kaltrune_DlgComposite::helpRequested, this, &CKaltruneDlg::OpenHelpPage);
    AddChildDialog([this] { return keySetting.CloseIfOpen(); });
    // No profile switch, and so no light switch, while a key's assignment is being edited.
    profileControls.SetKeySettingOpenCheck([this] { return keySetting.OpenCount() > 0; });
    profileControls.SetLightSwitchCheck([this] { return lightingPanel.LightSwitch(); });
    connect(&keyView, &keyview::KeyboardView::paintKeyRequested, &lightingPanel, &lighting::LightingPanel::PaintKey);
    // The light switch goes on only when the keyboard's active profile can become the edited one;
    // a profile button refused earlier may have left the panel on another slot.
    lightingPanel.SetSwitchOnCheck([this] {
        const int slot = GetActiveSlot(context.core);
        if (profileControls.SwitchProfile(slot) != 1) {
            return false;
        }
        lightingPanel.EditProfile(slot);
        return true;
    });
}

CKaltruneDlg::~CKaltruneDlg() {
    qApp->removeEventFilter(this);
    if (context.device != nullptr) {
        context.device->DetachWindow(this);
        if (context.device->IsBound()) {
            context.device->Link()->Lock().SetWaitNotice({});
        }
    }
    if (about) {
        delete about.data();
    }
}

QString CKaltruneDlg::Text(const char* key) const {
    return QString::fromStdString(context.texts.Text(key));
}

QIcon CKaltruneDlg::IconResource(int id) const {
    return QIcon(ui::QtPath(context.paths.skinFolder / ("Icon" + std::to_string(id) + ".png")));
}

int CKaltruneDlg::Run() {
    if (OnInitDialog() <= 0) {
        return -1;
    }
    QEventLoop loop;
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    loop.exec();
    return result();
}

int CKaltruneDlg::OnInitDialog() {
    // 1. The skin: background and window shape.
    // Pictures are decoded on threads of their own while the start goes on, or, when the window stays
    // hidden (/Start), not before it is first shown: a tray icon needs none of them.
    const bool decodeNow = !context.noAutoOpen;
    StartPhase backgroundPhase("skin background");
    if (StartSkinPicture(decodeNow) <= 0) {
        context.fatalError = SkinError();
        return 0;
    }
    backgroundPhase.End();
    StartPhase libraryPhase("device library");
    // 3, 4. The icon comes with the pictures (FinishPictures()); the window is published for the
    // device worker, not ready until the INIT stage.
    // 15. The per-user folder, with the user lighting files on its first creation: made before the
    // device worker, which writes the cache into it, starts.
    ProfileFolder(context.paths);
    // 5. The keyboard's library; without it the program cannot do anything.
    if (context.device == nullptr) {
        context.fatalError = QStringLiteral("no device library was set up");
        return 0;
    }
    const BindResult bound = context.device->Bind(context.libraryPath);
    if (bound.result != 1) {
        context.fatalError = QString::fromStdString(bound.explanation);
        return 0;
    }
    context.core.device = context.device->Commands();
    context.core.activeSlotCache.store(PROFILE_SLOT_UNKNOWN);
    // 6. How long an operation waits for a keyboard another program uses, the busy picture showing.
    KeyboardLock& keyboardLock = context.device->Link()->Lock();
    keyboardLock.SetWait(KeyboardLockWait(context.environment));
    keyboardLock.SetWaitNotice([this](bool waiting) { ShowKeyboardWait(waiting); });
    context.device->AttachWindow(this, &context.core, context.noAutoOpen);
    // 7. The readers; 8. the keyboards present now are handled like an arrival.
    DeviceLink* link = context.device->Link();
    link->RegisterReaders();
    const int count = link->DeviceCount();
    link->PostDeviceChange(count);
    keyboardAtStart = count != 0;
    if (count == 0) {
        // A keyboard plugged in later does not open the window by itself.
        context.device->SetNoAutoOpen();
    }
    libraryPhase.End();
    // 10. A blank configuration until the keyboard's own is loaded.
    InstallBlankImage(context.core);
    // 12. The main window's pictures.
    StartPhase picturesPhase("skin pictures");
    QString error;
    if (ui::StartMainPictures(context.paths.skinFolder, size(), decodeNow, pictures, error) <= 0) {
        context.fatalError = error;
        return 0;
    }
    picturesPhase.End();
    StartPhase controlsPhase("controls");
    // 13. The link target.
    linkTarget = QString::fromStdString(ui::ReadSkinString(context.paths.mainSkinFile, "SCREEN", "Link", DEFAULT_LINK))
                     .left(LINK_TARGET_MAX);
    // 14. Every control from the skin; 11. Apply starts disabled.
    controls.Place(*this, pictures, linkTarget);
    // 16. The keyboard view: bank captions, D1..D6, the Switch flag off (20) and its caption.
    keyView.Initialise(context.device->Link()->Bank());
    lightingPanel.Initialise();
    undo.Initialise();
    EnableApply(false);
    // 16. The busy picture: its first frame, hidden.
    busy = new BusyIndicator(controls.BusyPicture(), context.paths.skinFolder, this);
    // 17. No taskbar button while hidden.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    // 18. Caption, which the message boxes carry too.
    setWindowTitle(Text("MAIN_CAPTION"));
    context.qtPrompts.SetTitle(windowTitle());
    controlsPhase.End();
    // 19. The named events other processes open.
    StartPhase eventsPhase("named events");
    // Nobody at the start needs them: they are made while the start goes on.
    keyboardEvents.CreateInBackground([](int created) {
        if (created < NamedEvents::COUNT) {
            qCWarning(lcQuorvelApp) << NamedEvents::COUNT - created
                                    << "named events could not be created (their names are taken by someone else)";
        }
    });
    // What other systems tell a window as WM_TIMECHANGE: the clock was set.
    clockWatch = std::make_unique<ClockChangeNotifier>(context.makeClockSource ? context.makeClockSource()
                                                                               : SystemClockSource());
    connect(clockWatch.get(), &ClockChangeNotifier::clockSet, this,
            [this] { ui::PostWindowMessage(this, WM_TIMECHANGE, 0, 0); });
    qApp->installEventFilter(this);
    eventsPhase.End();
    StartPhase textsPhase("texts");
    // Without its language file every control reads "#Error": say which file was looked for.
    if (const std::string missing = context.texts.MissingFileReport(); !missing.empty()) {
        qCWarning(lcQuorvelApp).noquote() << QString::fromStdString(missing);
    }
    const LanguageId language = context.texts.GetLanguageId();
    qCDebug(lcQuorvelApp).noquote() << "texts from" << ui::QtPath(context.texts.LangFilePath(language).filename());
    // 21. The INIT stage runs from the queue; 22. the texts. 23. The preview clock is the lighting
    // panel's: it runs only while the window is shown, not minimised, with the light switch on.
    ui::PostWindowMessage(this, WM_MAIN_INIT, TAG_INIT, 0);
    ui::SendWindowMessage(this, WM_MAIN_LANGUAGE, TAG_LANG, language);
    return 1;
}

void CKaltruneDlg::OnInitStage() {
    StartPhase trayPhase("tray");
    tray = std::make_unique<CTrayIcon>(context.paths.skinFolder,
                                       context.makeTrayShell ? context.makeTrayShell() : MakeSystemTrayShell());
    tray->SetMenuLocalizer([this](QMenu& menu) { LocalizeTrayMenu(menu); });
    tray->AddToTray([this](int command) { OnCommand(command); }, TrayTip(), ICON_APP, TRAY_ICON_ID);
    trayIconShown = ICON_APP;
    const bool openNow = trayFallback.AfterAddToTray(tray->IsAdded(), keyboardAtStart);
    profileControls.BuildProfileMenu(true);
    context.device->SetWindowReady(true);
    hide();
    trayPhase.End();
    qCDebug(lcQuorvelApp) << "window ready";
    if (!context.noAutoOpen) {
        // The window is to be shown soon: its pictures are made as soon as the tray is ready.
        QTimer::singleShot(0, this, [this] { FinishPictures(); });
    }
    if (openNow) {
        // From the queue: the no-keyboard message waits for its answer, which the INIT stage must not.
        ui::PostWindowMessage(this, WM_MAIN_OPEN, TAG_OPEN, 0);
    }
}

bool CKaltruneDlg::OnWindowMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam,
                                   std::intptr_t& result) {
    result = 0;
    switch (message) {
    case WM_MAIN_KILL:
        if (wParam == TAG_KILL) {
            EndWithoutAsking("a request to end (/Kill)");
        }
        return true;
    case WM_MAIN_OPEN:
        if (wParam == TAG_OPEN) {
            OpenMainWindow();
        }
        return true;
    case WM_MAIN_INIT:
        if (wParam == TAG_INIT) {
            OnInitStage();
        }
        return true;
    case WM_MAIN_PROFILE:
        if (wParam == TAG_PROF) {
            OnKeyboardArrived();
        }
        return true;
    case WM_MAIN_LED:
        if (wParam == TAG_LED) {
            keyView.RefreshGKeyMarks();
        }
        return true;
    case WM_MAIN_LANGUAGE:
        if (wParam == TAG_LANG) {
            OnLanguage(static_cast<LanguageId>(lParam));
        }
        return true;
    case WM_MAIN_DEVICE_GONE:
        OnDeviceGone();
        return true;
    case ui::WM_SLIDER_MOVED:
        lightingPanel.OnSliderMoved(static_cast<int>(wParam), static_cast<int>(lParam));
        return true;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == IDM_ABOUTBOX) {
            ShowAboutBox();
        } else if ((wParam & 0xFFF0) == SC_MINIMIZE) {
            showMinimized();
        }
        return true;
    case WM_TIMECHANGE:
        OnApply();
        return true;
    case WM_APP_HIDE_WINDOW:
        hide();
        return true;
    case WM_APP_TRAY_ICON:
        SetTrayIconResource(static_cast<int>(wParam), static_cast<int>(lParam));
        return true;
    case WM_APP_BANK_SWITCHED:
        keyView.ShowBank(static_cast<int>(wParam));
        return true;
    case WM_APP_LIGHTING_REREAD:
        deviceChangedTimer.start(0);
        return true;
    default:
        return false;
    }
}

void CKaltruneDlg::OnCommand(int id) {
    switch (id) {
    case ui::IDOK:
        OnOK();
        return;
    case ui::IDCANCEL:
        OnCancel();
        return;
    case IDC_APPLY:
        OnApply();
        return;
    case IDC_LINK:
        OpenLinkTarget();
        return;
    case IDC_WEB_SITE:
    case IDC_WEB_FIRST_NETWORK:
    case IDC_WEB_SECOND_NETWORK:
        OpenWebButton(id);
        return;
    case IDC_HELP:
        OpenHelpPage();
        return;
    case IDC_MINIMIZE:
        ui::PostWindowMessage(this, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        return;
    case IDC_CLOSE:
    case ID_TRAY_EXIT:
        ExitProgram();
        return;
    case IDC_MENU:
        OnMenuButton();
        return;
    case ID_TRAY_OPEN:
        OpenMainWindow();
        return;
    case ID_TRAY_ABOUT:
        ShowAboutBox();
        return;
    case IDC_MACRO_EDITOR:
        // The key-setting dialog on its macro page, editing the macros and no key.
        keySetting.OpenMacroEditor();
        return;
    default:
        break;
    }
    // Every other command belongs to one of the parts.
    if (!keyView.OnCommand(id) && !profileControls.OnCommand(id)) {
        lightingPanel.OnCommand(id);
    }
}

bool CKaltruneDlg::eventFilter(QObject* watched, QEvent* event) {
    // The application is asked to quit (the desktop session ends): the window's own exit runs, and
    // it ends the loops itself.
    if (watched == qApp && event->type() == QEvent::Quit) {
        EndWithoutAsking("the end of the desktop session");
        return true;
    }
    // What the window's message loop does before a key reaches a control: Enter and Escape never
    // end or apply anything, arrows do not move the effect list, F1 opens the help page.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease &&
        event->type() != QEvent::ShortcutOverride) {
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != this) {
        return false;
    }
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        return true;
    }
    const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    if (arrow && QApplication::focusWidget() != nullptr &&
        QApplication::focusWidget() == GetDlgItem(lighting::IDC_EFFECT_COMBO)) {
        return true;
    }
    if (key == Qt::Key_F1 && event->type() == QEvent::KeyPress) {
        OpenHelpPage();
        return true;
    }
    return false;
}

void CKaltruneDlg::OnOK() {
    OnApply();
    hide();
}

void CKaltruneDlg::FinishPictures() {
    if (!SkinPicturePending() && pictures.pending.empty()) {
        return;
    }
    const StartPhase picturesPhase("skin pictures made");
    setWindowIcon(IconResource(ICON_APP));
    FinishSkinPicture();
    if (ui::FinishMainPictures(pictures)) {
        controls.ApplyPictures();
        keyView.PicturesArrived();
    }
}

void CKaltruneDlg::showEvent(QShowEvent* event) {
    FinishPictures();
    CBaseDialog::showEvent(event);
}

void CKaltruneDlg::paintEvent(QPaintEvent* event) {
    FinishPictures();
    CBaseDialog::paintEvent(event);
    if (!drawnOnce) {
        drawnOnce = true;
        // Told once the whole first frame, the controls included, is drawn: the start-up's end.
        QMetaObject::invokeMethod(
            this,
            [this] {
                StartPhase::Tell("first paint", openedAt, MonotonicMicroseconds());
                qCDebug(lcQuorvelApp) << "window drawn";
            },
            Qt::QueuedConnection);
    }
}

void CKaltruneDlg::OpenMainWindow() {
    if (context.device == nullptr || context.device->LastHandledCount() == 0) {
        qCDebug(lcQuorvelApp) << "no keyboard: window not opened";
        // A second start while the message is up asks for it again: one message is enough.
        if (noKeyboardShowing) {
            return;
        }
        noKeyboardShowing = true;
        std::string message = NoKeyboardMessage(context.texts, context.paths, context.environment, context.libraryPath);
        // Without the keyboard the program can still be tried out, on the simulated one.
        if (context.libraryPath.filename() != SIMULATED_LIBRARY_NAME &&
            message == context.texts.Text("MAIN_NO_DEVICE_PROMPT")) {
            message += "\n\n" + context.texts.Text("MAIN_NO_DEVICE_SIMULATE");
        }
        context.prompts.Inform(message);
        noKeyboardShowing = false;
        return;
    }
    if (openedAt == 0) {
        openedAt = MonotonicMicroseconds();
    }
    if (!openedOnce) {
        // From now on the window has a taskbar button, also while hidden again.
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint | Qt::WindowSystemMenuHint);
        openedOnce = true;
    }
    showNormal();
    raise();
    activateWindow();
    qCDebug(lcQuorvelApp) << "window opened";
    trayFallback.AfterWindowOpened();
}

void CKaltruneDlg::OnApply() {
    busy->Show();
    if (applyEnabled != 0) {
        std::lock_guard lock(context.core.workingLock);
        TransferResult uploaded;
        bool cacheWritten = true;
        {
            // Until the cache mirrors what the keyboard took; what is told is told after, so that
            // no other program waits while a message is read.
            const DeviceLock keyboard(context.core.device);
            // The cache mirrors the keyboard, so it is written only once the keyboard took everything;
            // after a failure the changes stay unapplied and Apply stays enabled for another try.
            uploaded = BuildAppliedSet(context.core, UploadRequest::Apply());
            if (uploaded.Ok()) {
                cacheWritten = MirrorToProfileCache(context.core, false);
            }
        }
        if (uploaded.Ok()) {
            // The keyboard holds the changes, so they are applied, whatever happens to its copy.
            EnableApply(false);
            if (!cacheWritten) {
                qCWarning(lcQuorvelApp) << "the keyboard took the changes, but the cache could not be written";
                TellCacheNotSaved(context.core);
            }
        } else {
            qCWarning(lcQuorvelApp) << "Apply failed at the step" << TransferStepName(uploaded.step) << "slot"
                                    << uploaded.slot << "result" << uploaded.command;
            // A refusal that sent nothing has already said why.
            if (uploaded.step != TransferStep::MacroSpace && uploaded.step != TransferStep::FactoryKeyTable &&
                uploaded.step != TransferStep::NotRead) {
                context.prompts.Inform(UploadFailureText(context.texts, uploaded));
            }
        }
    }
    busy->Hide();
}

void CKaltruneDlg::EnableApply(bool enable) {
    applyEnabled = enable ? 1 : 0;
    if (QWidget* apply = GetDlgItem(IDC_APPLY)) {
        apply->setEnabled(enable);
    }
    emit applyEnabledChanged(enable);
}

void CKaltruneDlg::SetTrayIconResource(int alternate, int normalIcon) {
    int wanted = ICON_ALTERNATE;
    if (alternate == 0) {
        if (normalIcon != 0) {
            lastNormalIcon = normalIcon;
        }
        wanted = lastNormalIcon;
    }
    if (wanted != trayIconShown && trayIconShown != 0 && tray) {
        tray->SetTrayIcon(wanted);
        trayIconShown = wanted;
    }
    if (trayIconShown != 0 && tray && tray->Tip() != TrayTip()) {
        tray->SetTrayTip(TrayTip());
    }
}

QString CKaltruneDlg::TrayTip() const {
    return Text("KEYBOARD_TRAY_DESC") + QLatin1Char('\n') +
           Text(lastNormalIcon == ICON_CONNECTED ? "KEYBOARD_TRAY_CONNECTED" : "KEYBOARD_TRAY_NO_KEYBOARD");
}

void CKaltruneDlg::OnKeyboardArrived() {
    StartPhase loadPhase("keyboard load");
    LoadKeyboardConfiguration(false);
    const int slot = GetActiveSlot(context.core);
    // An unreadable slot leaves the buttons and the panel's profile as they were.
    profileControls.ShowActiveSlot(slot);
    lightingPanel.SetCurrentProfile(slot);
    lightingPanel.LoadLightingFromDevice(lighting::LightingLoad::Arrival);
    lightingPanel.RefreshLightingPanel();
    // Another keyboard, or this one again: nothing of before can be undone on it.
    undo.Reset();
}

int CKaltruneDlg::LoadKeyboardConfiguration(bool keepApply) {
    // At the start the device worker has read the keyboard while the window built itself.
    std::optional<LoadedConfiguration> readAtStart = context.device->TakeConfigurationReadAtStart();
    const TransferResult loaded = readAtStart ? InstallLoadedConfiguration(context.core, std::move(*readAtStart))
                                              : quorvel::LoadKeyboardConfiguration(context.core);
    if (!loaded.Ok()) {
        qCWarning(lcQuorvelApp) << "the keyboard's configuration could not be loaded at the step"
                                << TransferStepName(loaded.step) << "result" << loaded.command;
        // An unreadable factory key table was told at the arrival already.
        if (loaded.step != TransferStep::FactoryKeyTable) {
            context.prompts.Inform(ReadFailureText(context.texts, loaded));
        }
    }
    {
        std::lock_guard lock(context.core.workingLock);
        keyView.RefreshKeyView();
    }
    if (!keepApply) {
        EnableApply(false);
    }
    return 1;
}

void CKaltruneDlg::ShowKeyboardWait(bool waiting) {
    // Called on whichever thread waits; only the GUI thread's wait freezes the window.
    if (QThread::currentThread() != qApp->thread() || busy == nullptr) {
        return;
    }
    if (waiting && !busy->IsShowing()) {
        busy->Show();
        busyForKeyboardWait = true;
    } else if (!waiting && busyForKeyboardWait) {
        busy->Hide();
        busyForKeyboardWait = false;
    }
}

void CKaltruneDlg::OnDeviceGone() {
    if (about) {
        about->close();
        delete about.data();
    }
    for (const CloseIfOpen& closeIfOpen : childDialogs) {
        closeIfOpen();
    }
    if (QWidget* combo = GetDlgItem(lighting::IDC_EFFECT_COMBO)) {
        combo->setFocus();
    }
    if (QWidget* report = GetDlgItem(lighting::IDC_REPORT1)) {
        report->setFocus();
    }
}

void CKaltruneDlg::OnDeviceChangedTimer() {
    deviceChangedTimer.stop();
    lightingPanel.LoadLightingFromDevice();
    lightingPanel.RefreshLightingPanel();
    keyView.RefreshKeyView();
}

} // namespace quorvel::app
