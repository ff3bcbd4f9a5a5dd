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
QtPrompts::Hook& CurrentHook() {
    static QtPrompts::Hook hook;
    return hook;
}

} // namespace

void QtPrompts::Inform(std::string_view text) {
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
    } else {
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box->setDefaultButton(QMessageBox::No);
    }
    // Some desktop styles put pictures on standard buttons; the program's boxes carry words only.
    for (QAbstractButton* button : box->buttons()) {
        button->setIcon(QIcon());
    }
    return box;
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
    return box->exec() == QMessageBox::Yes;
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
