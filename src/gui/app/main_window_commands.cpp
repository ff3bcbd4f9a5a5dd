// The main window's menus, texts and links.
#include "gui/app/CAboutDlg.h"
#include "gui/app/CKaltruneDlg.h"
#include "gui/app/CTrayIcon.h"
#include "gui/app/app_context.h"
#include "gui/app/main_ids.h"
#include "gui/profiles/profile_ids.h"
#include "gui/ui/CPngButton.h"
#include "gui/ui/WebAddress.h"
#include "gui/ui/WindowMessage.h"

#include <QCursor>
#include <QUrl>

namespace quorvel::app {
namespace {

// The maker's pages behind the web buttons: its site and its pages on two social networks.
constexpr const char* WEB_ADDRESSES[] = {"https://www.example.com/quorvel", "https://www.example.com/quorvel/community",
                                         "https://www.example.com/quorvel/news"};

// The window's menu (menu 144, button 1139): restore and backup, and About, which a window without a
// frame has no system menu for. Each item's text is its language key's, set at each opening.
struct WindowMenuItem {
    int command; // 0: a separator
    const char* textKey;
};
constexpr WindowMenuItem WINDOW_MENU[] = {
    // Back up first: a user who wants the way back reads it before the item that overwrites.
    {profiles::ID_MENU_BACKUP, "MENU_2"},
    {profiles::ID_MENU_RESTORE, "MENU_1"},
    {0, nullptr},
    {ID_TRAY_ABOUT, "MENU_22"},
};

} // namespace

void CKaltruneDlg::BuildWindowMenu() {
    undo.AddMenuItems(backupMenu);
    for (const WindowMenuItem& item : WINDOW_MENU) {
        if (item.command == 0) {
            backupMenu.addSeparator();
            continue;
        }
        QAction* action = backupMenu.addAction(QString::fromLatin1(item.textKey));
        action->setData(item.command);
        connect(action, &QAction::triggered, this, [this, command = item.command] { OnCommand(command); });
    }
}

void CKaltruneDlg::SetToolTip(int id, const char* textKey, LanguageId language) {
    if (ui::CPngButton* button = controls.Button(id)) {
        button->SetTooltip(QString::fromStdString(context.texts.LangText(SECTION_TEXT, textKey, language)));
    }
}

void CKaltruneDlg::OnLanguage(LanguageId language) {
    if (about) {
        about->ApplyLanguage(language);
    }
    ui::SendWindowMessage(&keySetting, WM_MAIN_LANGUAGE, TAG_LANG, language);
    SetToolTip(IDC_HELP, "MAIN_HELP_PROMPT", language);
    SetToolTip(IDC_MINIMIZE, "MAIN_MINIMIZE_PROMPT", language);
    SetToolTip(IDC_MENU, "MAIN_MENU_PROMPT", language);
    SetToolTip(IDC_CLOSE, "MAIN_CLOSE_PROMPT", language);
    controls.ApplyLanguage(context.texts, language);
}

void CKaltruneDlg::LocalizeTrayMenu(QMenu& menu) {
    for (QAction* action : menu.actions()) {
        const int command = action->data().toInt();
        const char* key = command == ID_TRAY_OPEN    ? "MENU_11"
                          : command == ID_TRAY_ABOUT ? "MENU_22"
                          : command == ID_TRAY_EXIT  ? "MENU_33"
                                                     : nullptr;
        if (key != nullptr) {
            action->setText(Text(key));
        }
    }
}

void CKaltruneDlg::OnMenuButton() {
    for (QAction* action : backupMenu.actions()) {
        for (const WindowMenuItem& item : WINDOW_MENU) {
            if (item.command != 0 && item.command == action->data().toInt()) {
                action->setText(Text(item.textKey));
            }
        }
    }
    undo.RefreshMenu();
    backupMenu.popup(QCursor::pos());
}

void CKaltruneDlg::ShowAboutBox() {
    if (about) {
        about->raise();
        about->activateWindow();
        return;
    }
    about = new CAboutDlg(
        context.texts, linkTarget,
        [this](const QString& address) {
            const QUrl url = ui::WebAddressUrl(address);
            return url.isValid() && context.OpenUrl(url) ? 1 : 0;
        },
        [this] { OpenHelpPage(); });
    about->show();
    about->ApplyLanguage(context.texts.GetLanguageId());
}

void CKaltruneDlg::OpenHelpPage() {
    if (!help) {
        help = std::make_unique<HelpWindow>(context.texts, context.paths.helpFolder / "index.html",
                                            [this](const QUrl& url) { return context.OpenUrl(url); });
    }
    help->ShowPage();
}

void CKaltruneDlg::OpenLinkTarget() {
    // The link comes from a skin file anyone can replace: only a web address is opened.
    const QUrl url = ui::WebAddressUrl(linkTarget);
    if (url.isValid()) {
        context.OpenUrl(url);
    }
}

void CKaltruneDlg::OpenWebButton(int id) {
    context.OpenUrl(QUrl(QString::fromLatin1(WEB_ADDRESSES[id - IDC_WEB_SITE])));
}

void CKaltruneDlg::AddChildDialog(CloseIfOpen closeIfOpen) {
    childDialogs.push_back(std::move(closeIfOpen));
}

} // namespace quorvel::app
