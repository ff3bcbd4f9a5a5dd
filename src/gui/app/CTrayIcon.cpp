/*
 * Builds the tray menu once and ties three inputs to one command target: menu clicks, mouse
 * messages from the shell, and the default command. Nothing reaches the owner until AddToTray()
 * has stored it. The icon and tip can change only while the icon is added, and the menu is
 * prepared again each time it is about to show.
 */
#include "gui/app/CTrayIcon.h"

#include "gui/app/main_ids.h"

#include <QAction>
#include <QFile>

namespace quorvel::app {

CTrayIcon::CTrayIcon(std::filesystem::path iconFolder_, std::unique_ptr<TrayShell> shell_)
    : iconFolder(std::move(iconFolder_))
    , shell(shell_ ? std::move(shell_) : MakeSystemTrayShell()) {
    // Menu 140; the texts are replaced by the language texts each time it opens.
    const struct {
        int command;
        const char* text;
    } items[] = {{ID_TRAY_OPEN, "打开(&O)"}, {ID_TRAY_ABOUT, "关于(&A)"}, {ID_TRAY_EXIT, "退出(&x)"}};
    for (const auto& item : items) {
        QAction* action = menu.addAction(QString::fromUtf8(item.text));
        action->setData(item.command);
        // The command is captured by value because `item` is gone once the loop ends, while
        // `owner` is read at click time, so a target set later still works.
        QObject::connect(action, &QAction::triggered, &menu, [this, command = item.command] {
            if (owner) {
                owner(command);
            }
        });
    }
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [this] { PrepareMenu(); });
    shell->SetMouseHandler([this](int mouseMessage) { HandleTrayMessage(iconId, mouseMessage); });
}

CTrayIcon::~CTrayIcon() {
    // Must run while `shell` and `menu` still exist, since the shell was given a pointer to the
    // menu.
    RemoveFromTray();
}

QString CTrayIcon::CutTip(const QString& text) {
    if (text.size() <= TIP_MAX) {
        return text;
    }
    qsizetype length = TIP_MAX;
    // A text of 128 units whose unit 126 opens a surrogate pair is cut to 126 units, not 127, so
    // the pair goes as a whole.
    if (text.at(length - 1).isHighSurrogate()) {
        --length;
    }
    return text.left(length);
}

QIcon CTrayIcon::LoadIcon(int resource) const {
    const std::filesystem::path file = iconFolder / ("Icon" + std::to_string(resource) + ".png");
    return QIcon(QFile::decodeName(QByteArray::fromStdString(file.string())));
}

int CTrayIcon::AddToTray(CommandTarget owner_, const QString& tip_, int iconResource_, int iconId_) {
    owner = std::move(owner_);
    iconId = iconId_;
    iconResource = iconResource_;
    tip = CutTip(tip_);
    added = shell->Add(LoadIcon(iconResource), tip, &menu);
    return added ? 1 : 0;
}

int CTrayIcon::SetTrayIcon(int iconResource_) {
    if (!added) {
        return 0;
    }
    iconResource = iconResource_;
    shell->SetIcon(LoadIcon(iconResource));
    return 1;
}

int CTrayIcon::SetTrayTip(const QString& tip_) {
    if (!added) {
        return 0;
    }
    tip = CutTip(tip_);
    shell->SetTip(tip);
    return 1;
}

void CTrayIcon::RemoveFromTray() {
    if (added) {
        shell->Remove();
        added = false;
    }
}

int CTrayIcon::FirstCommand() const {
    const auto actions = menu.actions();
    return actions.isEmpty() ? 0 : actions.first()->data().toInt();
}

void CTrayIcon::PrepareMenu() {
    const int command = defaultCommand != 0 ? defaultCommand : FirstCommand();
    for (QAction* action : menu.actions()) {
        // Matched by the stored command, not by the text, which the localizer may replace just
        // below.
        if (action->data().toInt() == command) {
            menu.setDefaultAction(action);
        }
    }
    if (menuLocalizer) {
        menuLocalizer(menu);
    }
}

int CTrayIcon::HandleTrayMessage(int iconId_, int mouseMessage) {
    if (iconId_ != iconId) {
        return 0;
    }
    if (mouseMessage == WM_RBUTTONUP) {
        shell->PopupMenu(&menu); // aboutToShow prepares it
        return 1;
    }
    if (mouseMessage == WM_LBUTTONDBLCLK) {
        const int command = defaultCommand != 0 ? defaultCommand : FirstCommand();
        if (owner && command != 0) {
            owner(command);
        }
        return 1;
    }
    // Other mouse messages on this icon do nothing but still count as its own; 0 is kept for a
    // foreign id.
    return 1;
}

} // namespace quorvel::app
