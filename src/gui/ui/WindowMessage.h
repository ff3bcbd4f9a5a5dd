// Private window messages: one event type carrying (message, wParam, lParam), posted or sent to
// a window of the program.
#pragma once

#include <QEvent>

#include <cstdint>

class QObject;

namespace quorvel::ui {

class WindowMessageEvent : public QEvent {
public:
    WindowMessageEvent(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);

    /// The event type, registered with Qt on first use.
    static QEvent::Type EventType();

    std::uint32_t message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
    std::intptr_t result = 0; // what the receiver answers to a sent message
};

/// Queues the message for `receiver`; it is handled later on the receiver's thread.
void PostWindowMessage(QObject* receiver, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);

/// Delivers the message now and returns the receiver's result. From another thread the caller
/// waits until the receiver's thread has handled it; the receiver's thread must not be waiting on
/// the caller at the same time.
std::intptr_t SendWindowMessage(QObject* receiver, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);

} // namespace quorvel::ui
