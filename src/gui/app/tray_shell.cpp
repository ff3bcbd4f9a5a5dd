/*
 * Puts the tray interface on top of one QSystemTrayIcon, which the first successful availability
 * check in Add creates and the shell then keeps; until then, icon and tip changes are dropped.
 */
#include "gui/app/tray_shell.h"

#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

namespace quorvel::app {
namespace {

class SystemTrayShell : public TrayShell {
public:
    bool Add(const QIcon& icon, const QString& tip, QMenu* menu) override {
        if (!QSystemTrayIcon::isSystemTrayAvailable()) {
            return false;
        }
        // Created once and reused by later Add calls, so the signal is connected once and a double
        // click runs the handler once.
        if (!tray) {
            tray = std::make_unique<QSystemTrayIcon>();
            QObject::connect(tray.get(), &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
                // The host shows the context menu itself (it was handed over below); a double click
                // runs the menu's default command.
                if (reason == QSystemTrayIcon::DoubleClick && handler) {
                    handler(WM_LBUTTONDBLCLK);
                }
            });
        }
        tray->setIcon(icon);
        tray->setToolTip(tip);
        tray->setContextMenu(menu);
        tray->show();
        return tray->isVisible();
    }

    void SetIcon(const QIcon& icon) override {
        if (tray) {
            tray->setIcon(icon);
        }
    }

    void SetTip(const QString& tip) override {
        if (tray) {
            tray->setToolTip(tip);
        }
    }

    // Hides the icon but keeps the object, so a later Add can show it again; the menu is detached
    // because the icon does not own it.
    void Remove() override {
        if (tray) {
            tray->hide();
            tray->setContextMenu(nullptr);
        }
    }

    // The pointer is used unchecked, and popup() returns at once, so the menu must outlive this
    // call.
    void PopupMenu(QMenu* menu) override { menu->popup(QCursor::pos()); }

    void SetMouseHandler(MouseHandler handler_) override { handler = std::move(handler_); }

private:
    std::unique_ptr<QSystemTrayIcon> tray;
    MouseHandler handler;
};

} // namespace

std::unique_ptr<TrayShell> MakeSystemTrayShell() {
    return std::make_unique<SystemTrayShell>();
}

} // namespace quorvel::app
