// The main window's menus, texts, links and the handlers of its parts.
#include "model/configuration_sets.h"

#include "CAboutDlg.h"
#include "CKaltruneDlg.h"
#include "CPngButton.h"
#include "CTrayIcon.h"
#include "StateSurface.h"
#include "WebAddress.h"
#include "app_context.h"
#include "main_ids.h"
#include "profiles/active_slot.h"
#include "profiles/profile_folder.h"

#include <QCursor>
#include <QFileInfo>
#include <QUrl>

namespace quorvel::app {
namespace {

// The maker's pages behind the web buttons: its site and its pages on two social networks.
constexpr const char* WEB_ADDRESSES[] = {"https://www.example.com/quorvel", "https://www.example.com/quorvel/community",
                                         "https://www.example.com/quorvel/news"};

} // namespace

void CKaltruneDlg::SetToolTip(int id, const char* textKey, int index) {
    if (ui::CPngButton* button = controls.Button(id)) {
        button->SetTooltip(QString::fromStdString(context.texts.LangText(SECTION_TEXT, textKey, index)));
    }
}

void CKaltruneDlg::OnLanguage(int index) {
    if (about) {
        about->ApplyLanguage(index);
    }
    SetToolTip(IDC_HELP, "MAIN_HELP_PROMPT", index);
    SetToolTip(IDC_MINIMIZE, "MAIN_MINIMIZE_PROMPT", index);
    SetToolTip(IDC_MENU, "MAIN_MENU_PROMPT", index);
    SetToolTip(IDC_CLOSE, "MAIN_CLOSE_PROMPT", index);
    controls.ApplyLanguage(context.texts, index);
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
        action->setText(Text(action->data().toInt() == ID_MENU_RESTORE ? "MENU_1" : "MENU_2"));
    }
    backupMenu.popup(QCursor::pos());
}

void CKaltruneDlg::OnSwitchButton() {
    colourMode = colourMode != 0 ? 0 : 1;
    if (ui::CPngButton* button = controls.Button(IDC_SWITCH)) {
        button->setText(Text(colourMode != 0 ? "MAIN_SWITCH_COLOR_TEXT" : "MAIN_SWITCH_FUNCTION_TEXT"));
    }
    RefreshKeyView();
}

int CKaltruneDlg::BuildProfileMenu(bool create) {
    // The menu object lives with the window: creating it and rebuilding it both start empty.
    static_cast<void>(create);
    profileMenu.clear();
    const auto add = [this](int command, const QString& text) {
        QAction* action = profileMenu.addAction(text);
        action->setData(command);
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
        return action;
    };
    std::vector<QAction*> items;
    items.push_back(add(ID_PROFILE_DEFAULT, Text("DEFAULT_PROFILE_NAME")));
    profileMenu.addSeparator();
    // Every slot is kept in the one cache file, so each entry shows that file's name.
    const QString cacheName = QFileInfo(ui::QtPath(ProfileCachePath(context.paths))).completeBaseName();
    for (int slot = 0; slot < 3; ++slot) {
        items.push_back(add(ID_PROFILE_FIRST_SLOT + slot, cacheName));
    }
    const int slot = GetActiveSlot(context.core);
    QAction* checked = slot >= 0 && slot <= 2 ? items[static_cast<std::size_t>(slot) + 1] : items[0];
    checked->setChecked(true);
    if (ui::CPngButton* button = controls.Button(IDC_PROFILE_NAME)) {
        button->setText(checked->text());
        button->SetTooltip(Text("PROFILE_TIP") + checked->text());
    }
    return 1;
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
    about->ApplyLanguage(context.texts.GetLanguageIndex());
}

void CKaltruneDlg::OpenHelpPage() {
    // A failure of the browser is not reported.
    context.OpenUrl(QUrl::fromLocalFile(ui::QtPath(context.paths.helpFolder / "index.html")));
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

// The handlers below belong to the parts that act on this window's controls: the profile controls
// and profile manager, the keyboard view with the key-setting dialog, and the lighting panel. The
// window routes their commands here; they do nothing until those parts are in place.

int CKaltruneDlg::SwitchProfile(int) {
    return 0;
}

void CKaltruneDlg::OnProfileButton(int) {}

void CKaltruneDlg::OnDefaultButton() {}

void CKaltruneDlg::OnProfileManager() {}

void CKaltruneDlg::OnMacroEditor() {}

void CKaltruneDlg::DispatchKeyClick(int) {}

void CKaltruneDlg::OnLightingCommand(int) {}

void CKaltruneDlg::OnSliderMoved(int, int) {}

void CKaltruneDlg::OnRestore() {}

void CKaltruneDlg::OnBackup() {}

void CKaltruneDlg::RefreshLightingPanel() {}

void CKaltruneDlg::RefreshKeyView() {
    // Until the keyboard view is in place, the G keys are what the window shows of the records.
    RefreshGKeyMarks();
}

} // namespace quorvel::app
