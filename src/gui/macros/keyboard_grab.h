// The keyboard grab of the key-setting dialog: while it records a macro or captures a key, every key
// goes to the dialog — Super, Menu, Alt+Tab and the desktop's other shortcuts included — instead of
// the desktop, as long as the dialog is the active window. Under X11 Qt makes it an active grab of the
// keyboard; under Wayland the compositor is asked besides to pass its shortcuts on; where the window
// system offers neither, the dialog still receives the keys while it has the focus.
#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class QWindow;

namespace quorvel::macros {

/// Asks the window system to pass the desktop's shortcuts to a window, where grabbing the keyboard
/// alone does not keep them from the desktop.
class ShortcutInhibit {
public:
    virtual ~ShortcutInhibit() = default;
    /// Starts passing the shortcuts to `window` (a shown window); ends a previous request first.
    virtual void Inhibit(QWindow& window) = 0;
    virtual void Release() = 0;
};

/// The request of the running window system, or null where it needs none or offers none.
std::unique_ptr<ShortcutInhibit> MakeShortcutInhibit();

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
    // Made at the first grab, so that a window system without one is never asked.
    std::unique_ptr<ShortcutInhibit> inhibit;
    bool inhibitMade = false;
};

} // namespace quorvel::macros
