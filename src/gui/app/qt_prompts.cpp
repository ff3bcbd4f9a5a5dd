/*
 * Puts the program's questions on screen as message boxes and brings the answers back to whichever
 * thread asked. Inform and AskYesNo pass through Show, while AskYesNoCancel does its own dispatch;
 * both paths run directly on the application object's thread and otherwise block the caller until
 * that thread has the answer. A hook that is set answers in place of the box. The hooks are shared
 * by the whole process and guarded by hookLock, whereas the title belongs to each object.
 */
#include "gui/app/qt_prompts.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QIcon>
#include <QMessageBox>
#include <QMetaObject>
#include <QThread>

#include <mutex>

namespace quorvel::app {
namespace {

std::mutex hookLock;
// Hands out a reference to the shared hook, so callers hold hookLock for as long as they use it.
QtPrompts::Hook& CurrentHook() {
    static QtPrompts::Hook hook;
    return hook;
}
QtPrompts::ChoiceHook& CurrentChoiceHook() {
    static QtPrompts::ChoiceHook hook;
    return hook;
}

} // namespace

void QtPrompts::Inform(std::string_view text) {
    // A string_view need not end in a null character, so the length is passed along.
    Show(Kind::Inform, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

bool QtPrompts::AskYesNo(std::string_view text) {
    return Show(Kind::AskYesNo, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void QtPrompts::SetTitle(const QString& title_) {
    title = title_;
}

std::unique_ptr<QMessageBox> QtPrompts::MakeBox(Kind kind, const QString& text) const {
    auto box = std::make_unique<QMessageBox>(QMessageBox::NoIcon, title, text, QMessageBox::NoButton);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    if (kind == Kind::Inform) {
        box->setStandardButtons(QMessageBox::Ok);
    } else if (kind == Kind::AskYesNo) {
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box->setDefaultButton(QMessageBox::No);
    } else {
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box->setDefaultButton(QMessageBox::Cancel);
        box->setEscapeButton(QMessageBox::Cancel);
    }
    // Some desktop styles put pictures on standard buttons; the program's boxes carry words only.
    for (QAbstractButton* button : box->buttons()) {
        // This has to follow setStandardButtons, which creates the buttons that are listed here.
        button->setIcon(QIcon());
    }
    return box;
}

std::unique_ptr<QMessageBox> QtPrompts::MakeChoiceBox(const QString& text, const QStringList& buttons) const {
    std::unique_ptr<QMessageBox> box = MakeBox(Kind::AskYesNoCancel, text);
    const QMessageBox::StandardButton order[] = {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
    // Words beyond the third are ignored and missing ones leave the standard wording: with two
    // words, Cancel keeps its own text.
    for (qsizetype i = 0; i < buttons.size() && i < 3; ++i) {
        box->button(order[i])->setText(buttons[i]);
    }
    return box;
}

QtPrompts::Answer QtPrompts::AskYesNoCancel(const QString& text, const QString& yes, const QString& no,
                                            const QString& cancel) {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) {
        return Answer::Cancel; // nobody to ask: the default answer
    }
    const QStringList buttons{yes, no, cancel};
    Answer answer = Answer::Cancel;
    const auto ask = [&] {
        ChoiceHook hook;
        {
            std::lock_guard lock(hookLock);
            // The hook is copied so that it runs without the lock; one that called SetChoiceHook
            // would otherwise block on hookLock.
            hook = CurrentChoiceHook();
        }
        if (hook) {
            answer = hook(text, buttons);
            return;
        }
        const std::unique_ptr<QMessageBox> box = MakeChoiceBox(text, buttons);
        const int chosen = box->exec();
        answer = chosen == QMessageBox::Yes ? Answer::Yes : chosen == QMessageBox::No ? Answer::No : Answer::Cancel;
    };
    // A blocking queued call to the thread already running would deadlock, hence the direct call.
    if (QThread::currentThread() == application->thread()) {
        ask();
    } else {
        // The lambda captures locals by reference, which stay alive because this call returns only
        // after it has run. The GUI thread must be processing events and not waiting for this
        // worker.
        QMetaObject::invokeMethod(application, ask, Qt::BlockingQueuedConnection);
    }
    return answer;
}

bool QtPrompts::ShowOnGuiThread(Kind kind, const QString& text) {
    Hook hook;
    {
        std::lock_guard lock(hookLock);
        hook = CurrentHook();
    }
    if (hook) {
        return hook(kind, text);
    }
    const std::unique_ptr<QMessageBox> box = MakeBox(kind, text);
    // OK yields false just as No does, so the result means something only for AskYesNo.
    return box->exec() == QMessageBox::Yes;
}

void QtPrompts::SetHook(Hook hook) {
    std::lock_guard lock(hookLock);
    // A prompt that has already copied the previous hook still finishes with that one.
    CurrentHook() = std::move(hook);
}

void QtPrompts::SetChoiceHook(ChoiceHook hook) {
    std::lock_guard lock(hookLock);
    CurrentChoiceHook() = std::move(hook);
}

bool QtPrompts::Show(Kind kind, const QString& text) {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) {
        return false; // nobody to ask: the default answer
    }
    if (QThread::currentThread() == application->thread()) {
        return ShowOnGuiThread(kind, text);
    }
    // A worker (the arrival of a keyboard) waits until the user has answered on the GUI thread.
    bool answer = false;
    QMetaObject::invokeMethod(
        application, [&] { answer = ShowOnGuiThread(kind, text); }, Qt::BlockingQueuedConnection);
    return answer;
}

} // namespace quorvel::app
