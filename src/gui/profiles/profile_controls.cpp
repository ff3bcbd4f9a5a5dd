#include "gui/profiles/profile_controls.h"

#include "model/context.h"
#include "model/transfer_text.h"
#include "platform/prompts.h"
#include "profiles/active_slot.h"
#include "profiles/keyboard_export.h"
#include "profiles/profile_file.h"
#include "profiles/profile_folder.h"
#include "profiles/profile_store.h"
#include "text/language_texts.h"
#include "text/safe_format.h"

#include "gui/profiles/profile_ids.h"
#include "gui/ui/CBaseDialog.h"
#include "gui/ui/CPngButton.h"
#include "gui/ui/file_prompts.h"

#include <QCursor>
#include <QDir>

#include <mutex>
#include <vector>

namespace quorvel::profiles {
namespace {

constexpr int SLOT_COUNT = 3;

bool IsSlot(int slot) {
    return slot >= 0 && slot < SLOT_COUNT;
}

} // namespace

ProfileControls::ProfileControls(ui::CBaseDialog& window_, CoreContext& core_, const LanguageTexts& texts_,
                                 SettingsStore& settings_)
    : window(window_)
    , core(core_)
    , texts(texts_)
    , settings(settings_)
    , manager(core_, texts_, settings_, &window_) {
    connect(&manager, &CKaltrune_DlgProfile::applied, this, &ProfileControls::OnManagerApplied);
    connect(&manager, &CKaltrune_DlgProfile::helpRequested, this, &ProfileControls::helpRequested);
    connect(&manager, &CKaltrune_DlgProfile::restoreRequested, this,
            [this](const QString& file) { RestoreFile(file); });
}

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

int ProfileControls::SwitchProfile(int slot) {
    if (slot >= SLOT_COUNT) {
        slot = 0;
    }
    // Refused while the key-setting dialog is open, also for the active slot: the light switch asks
    // for that one and must stay off then.
    if (keySettingOpen && keySettingOpen()) {
        core.prompts.Inform(texts.Text("PROFILE_SEELCT_PROMPT2"));
        return 0;
    }
    // The slot that is active already: there is nothing to switch, so nothing to ask.
    if (IsSlot(slot) && slot == GetActiveSlot(core)) {
        return 1;
    }
    const bool asked = manager.ApplyEnabled() != 0 || mainApplyEnabled;
    if (asked) {
        if (!promptShowing) {
            promptShowing = true;
            if (core.prompts.AskYesNo(texts.Text("PROFILE_SELECT_PROMPT"))) {
                emit applyRequested();
            } else {
                // The changes go: the configuration is the cache's again, which is what the keyboard holds.
                emit changesDropped();
                if (GetActiveSlot(core) != PROFILE_SLOT_UNKNOWN) {
                    LoadProfileFile(core, ProfileCachePath(core.paths));
                }
            }
        }
        promptShowing = false;
    }
    const int switched = SetActiveSlot(core, slot);
    if (switched == RESULT_DONE && manager.OpenCount() > 0 && !asked) {
        manager.MarkActive(GetActiveSlot(core));
        manager.EnableApply(false);
    }
    {
        std::lock_guard lock(core.workingLock);
        emit activeSlotChanged(GetActiveSlot(core));
    }
    BuildProfileMenu(false);
    // Everything shows the slot the keyboard has; the caller must not show the one asked for.
    return switched == RESULT_DONE ? 1 : TellSwitchFailed(switched);
}

void ProfileControls::OnProfileButton(int slot) {
    emit profileChosen(slot);
    if (GetActiveSlot(core) == slot) {
        return;
    }
    if (SwitchProfile(slot) == 0) {
        return;
    }
    ShowActiveSlot(slot);
    emit colourMarksOff();
}

void ProfileControls::OnDefaultButton() {
    const int slot = GetActiveSlot(core);
    if (!IsSlot(slot)) {
        return; // no slot to reset
    }
    // The lighting half is reset only while the light switch is on: the question says so then.
    const bool lighting = lightSwitchOn && lightSwitchOn();
    const std::string question =
        FillString(texts.Text(lighting ? "MAIN_PROMPT_DEFAULT_LIGHTING" : "MAIN_PROMPT_DEFAULT"),
                   texts.Text("PROFILE_" + std::to_string(slot + 1)));
    if (!core.prompts.AskYesNo(question)) {
        return;
    }
    emit defaultKeysRequested();
    emit lightingDefaultsRequested(slot);
    emit applyRequested();
}

void ProfileControls::OnProfileManager() {
    manager.Open();
}

int ProfileControls::TellSwitchFailed(int result) {
    core.prompts.Inform(SwitchFailureText(texts, result));
    return 0;
}

void ProfileControls::OnManagerApplied(int slot) {
    // Reading the keyboard again replaces the main window's changes not yet applied: they are asked
    // about first, as a switch asks, and a failed Apply keeps them and everything as it was.
    if (mainApplyEnabled && !promptShowing) {
        promptShowing = true;
        const bool apply = core.prompts.AskYesNo(texts.Text("PROFILE_SELECT_PROMPT"));
        promptShowing = false;
        if (apply) {
            emit applyRequested();
            if (mainApplyEnabled) {
                return;
            }
        }
    }
    if (const int switched = SetActiveSlot(core, slot); switched != RESULT_DONE) {
        TellSwitchFailed(switched);
    }
    // The keyboard's configuration replaces the changes; one that cannot be read leaves a blank
    // stand-in, which is never sent.
    if (const TransferResult loaded = LoadKeyboardConfiguration(core); !loaded.Ok()) {
        core.prompts.Inform(ReadFailureText(texts, loaded));
    }
    emit changesDropped();
    const int active = GetActiveSlot(core);
    ShowActiveSlot(active);
    emit activeSlotChanged(active);
    BuildProfileMenu(false);
}

void ProfileControls::OnRestore() {
    ui::FileRequest request;
    request.kind = ui::FileRequest::Kind::Open;
    request.start = QDir::home().filePath(QStringLiteral("*.ktp"));
    request.filter = QString::fromLatin1(PROFILE_FILTER);
    request.defaultSuffix = QString::fromLatin1(PROFILE_FILE_EXTENSION);
    const QString chosen = ui::AskFileName(&window, request);
    if (chosen.isEmpty()) {
        return;
    }
    RestoreFile(chosen);
}

void ProfileControls::RestoreFile(const QString& file) {
    // The core checks and reads the file before anything is replaced and says what went wrong.
    const TransferResult restored = RestoreProfile(core, file.toStdString());
    if (restored.step == TransferStep::ProfileFile || restored.step == TransferStep::FactoryKeyTable) {
        return; // refused before anything was replaced or sent
    }
    {
        std::lock_guard lock(core.workingLock);
        emit activeSlotChanged(GetActiveSlot(core));
    }
    if (restored.Ok()) {
        emit changesDropped();
        emit configurationRestored(true);
        return;
    }
    if (restored.step == TransferStep::Cache) { // the keyboard took it all; only its copy is stale
        emit changesDropped();
        emit configurationRestored(true);
        TellCacheNotSaved(core);
        return;
    }
    emit changesPending(); // read but not all sent: Apply can send it again
    emit configurationRestored(false);
    if (restored.step != TransferStep::MacroSpace) { // that refusal has said why
        core.prompts.Inform(UploadFailureText(texts, restored));
    }
}

bool ProfileControls::BackupRefused() {
    std::lock_guard lock(core.workingLock);
    if (core.workingIsPlaceholder) {
        core.prompts.Inform(texts.Text("MAIN_BACKUP_NOT_READ"));
    }
    return core.workingIsPlaceholder;
}

void ProfileControls::OnBackup() {
    // Blank settings that stand in for unread ones are not the keyboard's: such a backup, restored
    // later, would erase its macros and keys.
    if (BackupRefused()) {
        return;
    }
    ui::FileRequest request;
    request.kind = ui::FileRequest::Kind::Save;
    request.start = QDir::homePath() + QLatin1Char('/');
    request.filter = QString::fromLatin1(PROFILE_FILTER);
    request.defaultSuffix = QString::fromLatin1(PROFILE_FILE_EXTENSION);
    request.confirmOverwrite = true;
    const QString chosen = ui::AskFileName(&window, request);
    if (chosen.isEmpty()) {
        return;
    }
    // The keyboard may have come back unread while the file was being chosen.
    if (BackupRefused()) {
        return;
    }
    std::lock_guard lock(core.workingLock);
    if (!WriteProfileFile(chosen.toStdString(), core.working)) {
        core.prompts.Inform(FillString(texts.Text("MAIN_BACKUP_FAILED"), chosen.toStdString()));
    }
}

void ProfileControls::ShowActiveSlot(int slot) {
    if (!IsSlot(slot)) {
        return;
    }
    for (int k = 0; k < SLOT_COUNT; ++k) {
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
    // All three slots live in the one cache file, whose name tells them apart from nothing: each
    // slot is named by its button's text.
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        const std::string key = "PROFILE_" + std::to_string(slot + 1);
        items.push_back(add(ID_PROFILE_FIRST_SLOT + slot, QString::fromStdString(texts.Text(key))));
    }
    const int slot = GetActiveSlot(core);
    QAction* checked = IsSlot(slot) ? items[static_cast<std::size_t>(slot) + 1] : items[0];
    checked->setChecked(true);
    if (auto* button = window.Item<ui::CPngButton>(IDC_PROFILE_NAME)) {
        button->setText(checked->text());
        button->SetTooltip(QString::fromStdString(texts.Text("PROFILE_TIP")) + checked->text());
    }
    return 1;
}

} // namespace quorvel::profiles
