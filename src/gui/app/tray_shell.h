// What the tray icon asks of the desktop's notification area, behind one small interface so that
// the program runs (and is tested) where no tray host exists.
#pragma once

#include <QIcon>
#include <QString>

#include <functional>
#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace quorvel::app {

class TrayShell {
public:
    /// A mouse action on the icon, as Windows names them (WM_LBUTTONDBLCLK, WM_RBUTTONUP, ...).
    using MouseHandler = std::function<void(int mouseMessage)>;

    virtual ~TrayShell() = default;

    /// Shows the icon with its tip; `menu` is what the host shows on a right click. False when
    /// there is no notification area to show it in.
    virtual bool Add(const QIcon& icon, const QString& tip, QMenu* menu) = 0;
    virtual void SetIcon(const QIcon& icon) = 0;
    virtual void SetTip(const QString& tip) = 0;
    virtual void Remove() = 0;
    /// Pops the menu up at the pointer.
    virtual void PopupMenu(QMenu* menu) = 0;
    virtual void SetMouseHandler(MouseHandler handler) = 0;
};

/// The notification area of the desktop, through QSystemTrayIcon.
std::unique_ptr<TrayShell> MakeSystemTrayShell();

// Mouse messages of the icon.
inline constexpr int WM_LBUTTONUP = 0x0202;
inline constexpr int WM_LBUTTONDBLCLK = 0x0203;
inline constexpr int WM_RBUTTONUP = 0x0205;

} // namespace quorvel::app
