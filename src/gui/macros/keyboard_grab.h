// The keyboard grab of the key-setting dialog: while it records a macro or captures a key, every key
// goes to the dialog — Super, Menu, Alt+Tab and the desktop's other shortcuts included — instead of
// the desktop, as long as the dialog is the active window. Under X11 Qt makes it an active grab of the
// keyboard; where the window system offers no grab, the dialog still receives the keys while it has
// the focus.
#pragma once

#include <QPointer>
#include <QWidget>

namespace quorvel::macros {

class KeyboardGrab {
public:
    KeyboardGrab() = default;
    KeyboardGrab(const KeyboardGrab&) = delete;
    KeyboardGrab& operator=(const KeyboardGrab&) = delete;
    ~KeyboardGrab() { Release(); }

    /// Grabs the keyboard for `widget` (a visible window); releases a grab of another widget first.
    void Grab(QWidget* widget);
    void Release();
    bool Active() const { return !holder.isNull(); }

private:
    QPointer<QWidget> holder;
};

} // namespace quorvel::macros
