// The main window's ways out: Cancel, the window system's close, and the exit of the program, asked
// for by the user or by someone nobody can answer (a /Kill, the end of the desktop session).
#include "gui/app/CAboutDlg.h"
#include "gui/app/CKaltruneDlg.h"
#include "gui/app/CTrayIcon.h"
#include "gui/app/app_context.h"
#include "gui/app/app_log.h"
#include "gui/app/single_instance.h"
#include "model/configuration_sets.h"
#include "model/transfer_text.h"
#include "profiles/profile_store.h"

#include <QApplication>
#include <QCloseEvent>

#include <mutex>

namespace quorvel::app {

void CKaltruneDlg::OnCancel() {
    hide();
    if (applyEnabled == 0) {
        return;
    }
    // The next OK or Apply must not send what was cancelled: the window shows again what the
    // keyboard holds.
    const TransferResult restored = ForgetUnappliedChanges(context.core);
    EnableApply(false);
    {
        std::lock_guard lock(context.core.workingLock);
        keyView.RefreshKeyView();
    }
    undo.Reset();
    qCDebug(lcQuorvelApp) << "Cancel: the changes not applied were dropped";
    if (!restored.Ok()) {
        qCWarning(lcQuorvelApp) << "the keyboard's configuration could not be read again at the step"
                                << TransferStepName(restored.step) << "result" << restored.command;
        // An unreadable factory key table was told at the arrival already.
        if (restored.step != TransferStep::FactoryKeyTable) {
            context.prompts.Inform(ReadFailureText(context.texts, restored));
        }
    }
}

void CKaltruneDlg::closeEvent(QCloseEvent* event) {
    hide();
    event->accept();
}

QtPrompts::Answer CKaltruneDlg::AskAboutUnappliedChanges() {
    return context.qtPrompts.AskYesNoCancel(Text("MAIN_EXIT_PROMPT"), Text("MAIN_EXIT_APPLY"),
                                            Text("MAIN_EXIT_DISCARD"), Text("MAIN_EXIT_STAY"));
}

void CKaltruneDlg::EndWithoutAsking(const char* reason) {
    if (ended) {
        return;
    }
    if (applyEnabled != 0) {
        qCWarning(lcQuorvelApp).noquote()
            << "ending on" << reason << "without applying the changes: nobody is asked whether to apply them";
    } else {
        qCDebug(lcQuorvelApp).noquote() << "ending on" << reason;
    }
    ExitProgram(UnappliedChanges::Drop);
}

void CKaltruneDlg::ExitProgram(UnappliedChanges unapplied) {
    if (ended) {
        return;
    }
    if (applyEnabled != 0 && unapplied == UnappliedChanges::Ask) {
        // A second click on Exit while the question is open is the same request.
        if (exitQuestionShowing) {
            return;
        }
        exitQuestionShowing = true;
        const QtPrompts::Answer answer = AskAboutUnappliedChanges();
        exitQuestionShowing = false;
        // A /Kill or the session's end may have ended the program while the question was open.
        if (ended || answer == QtPrompts::Answer::Cancel) {
            return;
        }
        if (answer == QtPrompts::Answer::Yes) {
            OnApply();
            if (applyEnabled != 0) {
                // The failure was told; the changes are kept and so is the program.
                qCWarning(lcQuorvelApp) << "the changes could not be applied: the program keeps running";
                return;
            }
        } else {
            qCDebug(lcQuorvelApp) << "exit without applying the changes, as chosen";
        }
    }
    hide();
    if (PrepareExit() == 1) {
        // A message box still open (the no-keyboard message of an earlier Open, say) runs a loop of
        // its own that would keep the process alive after the exit handling.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(widget);
            if (dialog != nullptr && dialog != this && dialog->isModal() && dialog->isVisible()) {
                dialog->reject();
            }
        }
        ended = true;
        // The base's OnCancel ends the window's life; this window's own only hides it.
        CBaseDialog::OnCancel();
    }
}

int CKaltruneDlg::PrepareExit() {
    if (about) {
        about->close();
        delete about.data();
    }
    if (help) {
        help->close();
    }
    for (const CloseIfOpen& closeIfOpen : childDialogs) {
        if (!closeIfOpen()) {
            return 0;
        }
    }
    if (context.instance != nullptr) {
        context.instance->Release();
    }
    keyboardEvents.Close();
    if (tray) {
        tray->RemoveFromTray();
    }
    trayIconShown = 0;
    EnableApply(false);
    {
        std::lock_guard lock(context.core.workingLock);
        FreeKeyTexts(context.core.working);
        FreeMacros(context.core.working);
        FreeWorkingImage(context.core.working);
    }
    {
        std::lock_guard lock(context.core.appliedLock);
        FreeAppliedImage(context.core.applied);
        FreeAppliedTexts(context.core.applied);
        FreeMacros(context.core.applied);
    }
    qCDebug(lcQuorvelApp) << "exit handling done";
    return 1;
}

} // namespace quorvel::app
