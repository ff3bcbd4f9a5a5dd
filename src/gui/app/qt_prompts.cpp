#include "gui/app/qt_prompts.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QThread>

#include <mutex>

namespace quorvel::app {
namespace {

std::mutex hookLock;
QtPrompts::Hook& CurrentHook() {
    static QtPrompts::Hook hook;
    return hook;
}

bool ShowOnGuiThread(QtPrompts::Kind kind, const QString& text) {
    QtPrompts::Hook hook;
    {
        std::lock_guard lock(hookLock);
        hook = CurrentHook();
    }
    if (hook) {
        return hook(kind, text);
    }
    QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::NoButton);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    if (kind == QtPrompts::Kind::Inform) {
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
        return false;
    }
    box.setIcon(QMessageBox::Question);
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

} // namespace

void QtPrompts::Inform(std::string_view text) {
    Show(Kind::Inform, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

bool QtPrompts::AskYesNo(std::string_view text) {
    return Show(Kind::AskYesNo, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void QtPrompts::SetHook(Hook hook) {
    std::lock_guard lock(hookLock);
    CurrentHook() = std::move(hook);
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
