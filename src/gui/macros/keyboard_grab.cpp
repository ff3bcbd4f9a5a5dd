/*
 * Holds Qt's keyboard grab and the window system's shortcut request for one visible widget;
 * Release gives up both.
 */
#include "gui/macros/keyboard_grab.h"

#include <QGuiApplication>
#include <QWindow>

#ifdef QUORVEL_WAYLAND
#include "gui/macros/wayland_shortcut_inhibit.h"
#endif

namespace quorvel::macros {

std::unique_ptr<ShortcutInhibit> MakeShortcutInhibit() {
#ifdef QUORVEL_WAYLAND
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        return MakeWaylandShortcutInhibit();
    }
#endif
    return nullptr;
}

void KeyboardGrab::Grab(QWidget* widget) {
    if (widget == nullptr || !widget->isVisible()) {
        Release();
        return;
    }
    // Qt can have moved the grab to another widget since, so the holder alone does not prove that
    // it still stands.
    if (holder == widget && QWidget::keyboardGrabber() == widget) {
        return;
    }
    Release();
    widget->grabKeyboard();
    holder = widget;
    // A null result is valid, so the flag and not the pointer tells whether the request was made.
    if (!inhibitMade) {
        inhibit = MakeShortcutInhibit();
        inhibitMade = true;
    }
    if (inhibit != nullptr && widget->windowHandle() != nullptr) {
        inhibit->Inhibit(*widget->windowHandle());
    }
}

void KeyboardGrab::Release() {
    // A grab that another widget has taken meanwhile is left alone.
    if (QWidget* widget = holder.data(); widget != nullptr && QWidget::keyboardGrabber() == widget) {
        widget->releaseKeyboard();
    }
    holder.clear();
    if (inhibit != nullptr) {
        inhibit->Release();
    }
}

} // namespace quorvel::macros
