#include "gui/profiles/profile_controls.h"

#include "model/context.h"
#include "profiles/active_slot.h"
#include "profiles/profile_folder.h"
#include "text/language_texts.h"

#include "gui/profiles/profile_ids.h"
#include "gui/ui/CBaseDialog.h"
#include "gui/ui/CPngButton.h"
#include "gui/ui/StateSurface.h"

#include <QCursor>
#include <QFileInfo>

#include <vector>

namespace quorvel::profiles {

ProfileControls::ProfileControls(ui::CBaseDialog& window_, CoreContext& core_, const LanguageTexts& texts_,
                                 SettingsStore& settings_)
    : window(window_)
    , core(core_)
    , texts(texts_)
    , settings(settings_) {}

bool ProfileControls::OnCommand(int id) {
    if (id >= ID_PROFILE_DEFAULT && id <= ID_PROFILE_LAST) {
        SwitchProfile(id - ID_PROFILE_FIRST_SLOT);
        return true;
    }
    switch (id) {
    case IDC_PROFILE_MENU:
        menu.popup(QCursor::pos());
        return true;
    case IDC_PROFILE_NAME:
        OnProfileManager();
        return true;
    case IDC_PROFILE1:
    case IDC_PROFILE2:
    case IDC_PROFILE3:
        OnProfileButton(id - IDC_PROFILE1);
        return true;
    case IDC_DEFAULT:
        OnDefaultButton();
        return true;
    case ID_MENU_RESTORE:
        OnRestore();
        return true;
    case ID_MENU_BACKUP:
        OnBackup();
        return true;
    default:
        return false;
    }
}

void ProfileControls::ShowActiveSlot(int slot) {
    if (slot < 0 || slot > 2) {
        return;
    }
    for (int k = 0; k < 3; ++k) {
        if (auto* button = window.Item<ui::CPngButton>(IDC_PROFILE1 + k)) {
            button->SetSelected(k == slot);
        }
    }
}

int ProfileControls::BuildProfileMenu(bool create) {
    // The menu object lives with the controls: creating it and rebuilding it both start empty.
    static_cast<void>(create);
    menu.clear();
    const auto add = [this](int command, const QString& text) {
        QAction* action = menu.addAction(text);
        action->setData(command);
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
        return action;
    };
    std::vector<QAction*> items;
    items.push_back(add(ID_PROFILE_DEFAULT, QString::fromStdString(texts.Text("DEFAULT_PROFILE_NAME"))));
    menu.addSeparator();
    // Every slot is kept in the one cache file, so each entry shows that file's name.
    const QString cacheName = QFileInfo(ui::QtPath(ProfileCachePath(core.paths))).completeBaseName();
    for (int slot = 0; slot < 3; ++slot) {
        items.push_back(add(ID_PROFILE_FIRST_SLOT + slot, cacheName));
    }
    const int slot = GetActiveSlot(core);
    QAction* checked = slot >= 0 && slot <= 2 ? items[static_cast<std::size_t>(slot) + 1] : items[0];
    checked->setChecked(true);
    if (auto* button = window.Item<ui::CPngButton>(IDC_PROFILE_NAME)) {
        button->setText(checked->text());
        button->SetTooltip(QString::fromStdString(texts.Text("PROFILE_TIP")) + checked->text());
    }
    return 1;
}

// The handlers below are filled in with the profile manager, switching and backup; the window
// routes their commands here already.

int ProfileControls::SwitchProfile(int) {
    return 0;
}

void ProfileControls::OnProfileButton(int) {}

void ProfileControls::OnDefaultButton() {}

void ProfileControls::OnProfileManager() {}

void ProfileControls::OnRestore() {}

void ProfileControls::OnBackup() {}

} // namespace quorvel::profiles
