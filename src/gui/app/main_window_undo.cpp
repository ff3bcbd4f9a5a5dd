#include "gui/app/main_window_undo.h"

#include "gui/app/CKaltruneDlg.h"
#include "gui/app/app_context.h"
#include "gui/app/app_log.h"
#include "gui/lighting/lighting_ids.h"
#include "gui/ui/CBitmapSlider.h"

#include "device/device_report.h"
#include "text/safe_format.h"

#include <QAction>
#include <QFontMetrics>
#include <QKeySequence>
#include <QMenu>

#include <string>
#include <vector>

namespace quorvel::app {

namespace {

constexpr UndoParts LIGHTING_PARTS = PartBit(UndoPart::Lighting) | PartBit(UndoPart::UserModes);

// The widest a step's name is shown in the menu: a macro's name may be 249 characters long.
constexpr int STEP_NAME_WIDTH = 360;

// A text as a menu item's text: an & of a macro's name is no access key.
QString MenuText(const QString& text) {
    return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

MainWindowUndo::MainWindowUndo(CKaltruneDlg& window_, AppContext& context_)
    : window(window_)
    , context(context_)
    , history(context_.texts) {
    using profiles::ProfileControls;
    profiles::ProfileControls& profiles = window.Profiles();
    lighting::LightingPanel& lighting = window.Lighting();
    // Edits: the key-setting dialog's Apply (keys, macros, colour marks), Default's keys, the lighting
    // panel's controls and user modes, the profile manager's Apply.
    connect(&window.KeyView(), &keyview::KeyboardView::configurationChanged, this, &MainWindowUndo::Record);
    connect(&window.KeySetting(), &macros::Kaltrune_DlgComposite::configurationChanged, this, &MainWindowUndo::Record);
    connect(&lighting, &lighting::LightingPanel::edited, this, &MainWindowUndo::Record);
    connect(&profiles.Manager(), &profiles::CKaltrune_DlgProfile::applied, this, &MainWindowUndo::Record);
    // Default resets the keys, then the lighting, then applies: one step.
    connect(&profiles, &ProfileControls::defaultKeysRequested, this,
            [this] { history.BeginGroup(context.texts.Text("PROFILE_DEFAULT")); });
    connect(&profiles, &ProfileControls::applyRequested, this, [this] {
        if (history.InGroup()) {
            history.EndGroup(Targets());
            RefreshMenu();
        }
    });
    // What replaces the configuration without an edit.
    connect(&profiles, &ProfileControls::changesDropped, this, [this] { Resync(PartBit(UndoPart::Working)); });
    connect(&profiles, &ProfileControls::activeSlotChanged, this, &MainWindowUndo::OnActiveSlot);
    connect(&profiles, &ProfileControls::configurationRestored, this,
            [this](bool complete) { StartAgain(complete ? AppliedState::Applied : AppliedState::NotApplied); });
    connect(&lighting, &lighting::LightingPanel::reloaded, this, [this] { Resync(LIGHTING_PARTS); });
    // The keyboard holds the WorkingSet: Apply succeeded, or it was read or forgotten.
    connect(&window, &CKaltruneDlg::applyEnabledChanged, this, [this](bool enabled) {
        if (!enabled) {
            history.MarkApplied(Targets());
        }
    });
}

UndoTargets MainWindowUndo::Targets() {
    lighting::LightingPanel& lighting = window.Lighting();
    return {&context.core, &lighting.EditState(), lighting.UserModes().Editor(), &context.settings};
}

void MainWindowUndo::AddMenuItems(QMenu& menu) {
    undoAction = menu.addAction(QString());
    undoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    redoAction = menu.addAction(QString());
    redoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    menu.addSeparator();
    for (QAction* action : {undoAction, redoAction}) {
        // The shortcuts act while the main window is the active one; its dialogs have their own keys.
        action->setShortcutContext(Qt::WindowShortcut);
        window.addAction(action);
    }
    connect(undoAction, &QAction::triggered, this, &MainWindowUndo::Undo);
    connect(redoAction, &QAction::triggered, this, &MainWindowUndo::Redo);
    RefreshMenu();
}

void MainWindowUndo::Initialise() {
    for (const int id : {lighting::IDC_BRIGHTNESS_SLIDER, lighting::IDC_SPEED_SLIDER}) {
        if (auto* slider = window.Item<ui::CBitmapSlider>(id)) {
            connect(slider, &ui::CBitmapSlider::dragStarted, this, [this] { history.BeginGroup(); });
            // Queued behind the drag's last move, which the window takes from the queue too.
            connect(
                slider, &ui::CBitmapSlider::dragFinished, this,
                [this] {
                    history.EndGroup(Targets());
                    RefreshMenu();
                },
                Qt::QueuedConnection);
        }
    }
}

void MainWindowUndo::RefreshMenu() {
    if (undoAction == nullptr || redoAction == nullptr) {
        return;
    }
    const QFontMetrics metrics(undoAction->font());
    const auto text = [&](bool can, const char* done, const char* none, const std::string& name) {
        if (!can) {
            return MenuText(QString::fromStdString(context.texts.Text(none)));
        }
        const QString shown = metrics.elidedText(QString::fromStdString(name), Qt::ElideMiddle, STEP_NAME_WIDTH);
        return MenuText(QString::fromStdString(
            FillPlaces(context.texts.Text(done), std::vector<std::string>{shown.toStdString()})));
    };
    undoAction->setText(text(history.CanUndo(), "UNDO_MENU_UNDO", "UNDO_MENU_NO_UNDO", history.UndoName()));
    undoAction->setEnabled(history.CanUndo());
    redoAction->setText(text(history.CanRedo(), "UNDO_MENU_REDO", "UNDO_MENU_NO_REDO", history.RedoName()));
    redoAction->setEnabled(history.CanRedo());
}

void MainWindowUndo::Record() {
    history.Record(Targets());
    RefreshMenu();
}

void MainWindowUndo::Resync(UndoParts parts) {
    if (history.Resync(Targets(), parts)) {
        qCDebug(lcQuorvelApp) << "the configuration changed without an edit: nothing to undo";
    }
    RefreshMenu();
}

void MainWindowUndo::OnActiveSlot(int activeSlot) {
    // Apply sends the active slot's keys alone: an undo of another slot's keys would never reach the
    // keyboard, so a switch starts the history again. The switch applied or forgot the changes.
    if (activeSlot != slot) {
        StartAgain(AppliedState::Applied);
        return;
    }
    Resync(PartBit(UndoPart::Working));
}

void MainWindowUndo::Reset() {
    StartAgain(AppliedState::Applied);
}

void MainWindowUndo::StartAgain(AppliedState applied) {
    history.Reset(Targets(), applied);
    slot = context.core.activeSlotCache.load();
    RefreshMenu();
}

void MainWindowUndo::Undo() {
    Show(history.Undo(Targets()));
}

void MainWindowUndo::Redo() {
    Show(history.Redo(Targets()));
}

void MainWindowUndo::Show(const std::optional<UndoOutcome>& outcome) {
    if (outcome) {
        const UndoParts parts = outcome->parts;
        if ((parts & PartBit(UndoPart::Working)) != 0) {
            // Keys and macros wait for Apply, unless the keyboard holds them as they are now.
            window.KeyView().RefreshKeyView();
            window.EnableApply(!history.WorkingSetApplied(Targets()));
        }
        if ((parts & LIGHTING_PARTS) != 0) {
            window.Lighting().ShowUndone((parts & PartBit(UndoPart::UserModes)) != 0);
        }
        // As the controls themselves, the window shows what was given back whatever the keyboard said.
        if (outcome->result.keyboardResult != RESULT_DONE || !outcome->result.saved) {
            qCWarning(lcQuorvelApp) << "an undone or redone step was not all sent or saved: keyboard result"
                                    << outcome->result.keyboardResult << "saved" << outcome->result.saved;
        }
    }
    RefreshMenu();
}

} // namespace quorvel::app
