// CTrayIcon: the program's icon in the notification area, with its menu (Open, About, Exit).
#pragma once

#include "gui/app/tray_shell.h"

#include <QIcon>
#include <QMenu>
#include <QPointer>
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>

namespace quorvel::app {

class CTrayIcon {
public:
    /// Called with the menu before it is shown, every time.
    using MenuLocalizer = std::function<void(QMenu& menu)>;
    /// Receives the menu's commands (the owner window's command handler).
    using CommandTarget = std::function<void(int command)>;

    /// The longest tip, in UTF-16 units; a longer text is cut.
    static constexpr int TIP_MAX = 127;

    /// `iconFolder` holds Icon<id>.png for the icon resources; `shell` is the notification area.
    CTrayIcon(std::filesystem::path iconFolder, std::unique_ptr<TrayShell> shell);
    ~CTrayIcon();
    CTrayIcon(const CTrayIcon&) = delete;
    CTrayIcon& operator=(const CTrayIcon&) = delete;

    /// Adds the icon. Returns 1, or 0 when there is no notification area (nothing is added; the
    /// program goes on without an icon).
    int AddToTray(CommandTarget owner, const QString& tip, int iconResource, int iconId);
    /// Shows another icon resource; 0 when the icon is not added.
    int SetTrayIcon(int iconResource);
    /// Sets the tip (cut to TIP_MAX); 0 when the icon is not added.
    int SetTrayTip(const QString& tip);
    void RemoveFromTray();
    /// A mouse action on icon `iconId`: 0 for another icon's id, else 1.
    int HandleTrayMessage(int iconId, int mouseMessage);

    /// The command of a double click and the bold item; 0 = the menu's first item.
    void SetDefaultCommand(int command) { defaultCommand = command; }
    void SetMenuLocalizer(MenuLocalizer localizer) { menuLocalizer = std::move(localizer); }

    bool IsAdded() const { return added; }
    const QString& Tip() const { return tip; }
    int IconResource() const { return iconResource; }
    /// The popup menu (menu 140), for the host and for tests.
    QMenu* Menu() { return &menu; }

    /// A tip as the notification area can hold it: at most TIP_MAX UTF-16 units, never half a pair.
    static QString CutTip(const QString& text);

private:
    QIcon LoadIcon(int resource) const;
    void PrepareMenu();
    int FirstCommand() const;

    std::filesystem::path iconFolder;
    std::unique_ptr<TrayShell> shell;
    QMenu menu;
    CommandTarget owner;
    MenuLocalizer menuLocalizer;
    int defaultCommand = 0;
    int iconId = 0;
    int iconResource = 0;
    bool added = false;
    QString tip;
};

} // namespace quorvel::app
