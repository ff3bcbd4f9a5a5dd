// MainWindowUndo: undo and redo in the main window. It records every edit its parts report into the
// core's edit history, starts the history again when the configuration is replaced (another keyboard,
// a restore, Cancel, another slot, a change from outside), and shows it: the window menu's "Undo:" and
// "Redo:" items with the step's name, Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y, and the parts' controls after
// an undo.
#pragma once

#include "undo/edit_history.h"

#include <QObject>

#include <optional>

class QAction;
class QMenu;

namespace quorvel::app {

class CKaltruneDlg;
struct AppContext;

class MainWindowUndo : public QObject {
    Q_OBJECT

public:
    /// Listens to the window's parts at once, before the window connects them to each other, so that a
    /// group (Default) begins before its first edit. `window` must have made its parts.
    MainWindowUndo(CKaltruneDlg& window, AppContext& context);

    /// The "Undo:" and "Redo:" items with their shortcuts, first in `menu` and on the window.
    void AddMenuItems(QMenu& menu);
    /// Once the window has placed its controls: a drag of a lighting slider is one step.
    void Initialise();
    /// The items' names and whether they can act.
    void RefreshMenu();

    /// The configuration was replaced (another keyboard, the changes forgotten): nothing to undo.
    void Reset();
    void Undo();
    void Redo();

    const EditHistory& History() const { return history; }
    QAction* UndoAction() const { return undoAction; }
    QAction* RedoAction() const { return redoAction; }

private:
    UndoTargets Targets();
    void Record();
    void Resync(UndoParts parts);
    void OnActiveSlot(int slot);
    void StartAgain(AppliedState applied);
    /// Shows what an undo or a redo gave back.
    void Show(const std::optional<UndoOutcome>& outcome);

    CKaltruneDlg& window;
    AppContext& context;
    EditHistory history;
    QAction* undoAction = nullptr;
    QAction* redoAction = nullptr;
    /// The keyboard's slot the history's keys belong to.
    int slot = -1;
};

} // namespace quorvel::app
