#include "gui/macros/keyboard_grab.h"

namespace quorvel::macros {

void KeyboardGrab::Grab(QWidget* widget) {
    if (widget == nullptr || !widget->isVisible()) {
        Release();
        return;
    }
    if (holder == widget && QWidget::keyboardGrabber() == widget) {
        return;
    }
    Release();
    widget->grabKeyboard();
    holder = widget;
}

void KeyboardGrab::Release() {
    if (QWidget* widget = holder.data(); widget != nullptr && QWidget::keyboardGrabber() == widget) {
        widget->releaseKeyboard();
    }
    holder.clear();
}

} // namespace quorvel::macros
