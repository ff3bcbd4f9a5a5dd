/*
 * Carries window messages over Qt's event system, either queued or delivered at once with an
 * answer. Both ways build the same event, whose type is registered once per process.
 */
#include "gui/ui/WindowMessage.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>

namespace quorvel::ui {

WindowMessageEvent::WindowMessageEvent(std::uint32_t message_, std::uintptr_t wParam_, std::intptr_t lParam_)
    : QEvent(EventType())
    , message(message_)
    , wParam(wParam_)
    , lParam(lParam_) {}

QEvent::Type WindowMessageEvent::EventType() {
    // A static local is initialised once even when threads race, so every event gets the same type
    // number.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void PostWindowMessage(QObject* receiver, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    if (receiver != nullptr) {
        // The event must be on the heap: Qt's queue takes ownership and deletes it after delivery.
        QCoreApplication::postEvent(receiver, new WindowMessageEvent(message, wParam, lParam));
    }
}

std::intptr_t SendWindowMessage(QObject* receiver, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    if (receiver == nullptr) {
        return 0;
    }
    WindowMessageEvent event(message, wParam, lParam);
    // A blocking queued call to the caller's own thread would deadlock, so that case is sent
    // directly.
    if (receiver->thread() == QThread::currentThread()) {
        QCoreApplication::sendEvent(receiver, &event);
    } else {
        // Capturing the stack event by reference works because the caller blocks until the lambda
        // has run. The result stays 0 when the receiver sets none.
        QMetaObject::invokeMethod(
            receiver, [receiver, &event] { QCoreApplication::sendEvent(receiver, &event); },
            Qt::BlockingQueuedConnection);
    }
    return event.result;
}

} // namespace quorvel::ui
