#include "gui/profiles/CKaltrune_DlgProfile.h"

#include "model/context.h"
#include "platform/prompts.h"
#include "platform/settings_store.h"
#include "profiles/active_slot.h"
#include "profiles/profile_file.h"
#include "profiles/profile_file_list.h"
#include "profiles/profile_file_name.h"
#include "profiles/profile_folder.h"
#include "text/language_texts.h"
#include "text/safe_format.h"

#include "gui/profiles/profile_ids.h"
#include "gui/ui/CPngButton.h"
#include "gui/ui/CReportCtrl.h"
#include "gui/ui/ColorStatic.h"
#include "gui/ui/SkinPlacement.h"
#include "gui/ui/SkinStyle.h"
#include "gui/ui/StateSurface.h"
#include "gui/ui/file_prompts.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace quorvel::profiles {
namespace {

const QString BUTTON_FACE = QStringLiteral("Arial Unicode MS");
constexpr double BUTTON_POINTS = 10;
constexpr double TITLE_POINTS = 13;
constexpr int TITLE_WEIGHT = 700;
constexpr double LIST_POINTS = 9;
const QColor TEXT_NORMAL(255, 255, 255);
const QColor TEXT_HOVER(255, 130, 0);
const QColor TEXT_PRESSED(255, 155, 4);
const QColor TEXT_DISABLED(127, 127, 127);
const QColor TEXT_SELECTED(0, 100, 255);
constexpr const char* NEW_PROFILE_FALLBACK = "profile";

// The columns of the list: the language key of the heading, the heading when the language file lacks
// it, and the width.
struct Column {
    const char* key;
    const char* fallback;
    int width;
};
const Column COLUMNS[] = {
    {"PROFILE_LIST_ACTIVE", "激活", 60}, {"PROFILE_LIST_NAME", "名称", 120}, {"PROFILE_LIST_FOLDER", "路径", 230}};

// Buttons: skin key, id, caption key, and whether the skin draws an icon at the button's left end.
struct ButtonPlace {
    const char* key;
    int id;
    const char* caption;
    bool icon = false;
};
const ButtonPlace BUTTONS[] = {{"CONTROL_OK", ui::IDOK, "PROFILE_OK"},
                               {"CONTROL_CANCEL", ui::IDCANCEL, "PROFILE_CANCLE"},
                               {"FUNC_ADD", CKaltrune_DlgProfile::IDC_ADD, "PROFILE_ADD", true},
                               {"FUNC_LOAD", CKaltrune_DlgProfile::IDC_LOAD, "PROFILE_LOAD", true},
                               {"FUNC_DELETE", CKaltrune_DlgProfile::IDC_DELETE, "PROFILE_DELETE", true},
                               {"FUNC_RESTORE", CKaltrune_DlgProfile::IDC_RESTORE, "PROFILE_RESTORE", true},
                               {"CONTROL2_APPLY", CKaltrune_DlgProfile::IDC_APPLY, "PROFILE_APPLY"}};
// The skin's icon takes the first 23 pixels of its button: a caption is centred in the rest, so
// that a longer one, as other languages have, is not drawn over the icon.
constexpr int ICON_TEXT_MARGIN_LEFT = 27;
constexpr int ICON_TEXT_MARGIN_RIGHT = 4;

QString PathText(const std::filesystem::path& path) {
    return ui::QtPath(path);
}

} // namespace

CKaltrune_DlgProfile::CKaltrune_DlgProfile(CoreContext& core_, const LanguageTexts& texts_, SettingsStore& settings_,
                                           QWidget* parent)
    : CBaseDialog(IDD_PROFILE, parent, core_.paths.skinFolder / "Profile.ini", core_.paths.skinFolder)
    , core(core_)
    , texts(texts_)
    , settings(settings_) {
    setObjectName(QStringLiteral("CKaltrune_DlgProfile"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
}

QString CKaltrune_DlgProfile::Text(const char* key) const {
    return QString::fromStdString(texts.Text(key));
}

QString CKaltrune_DlgProfile::TextOr(const char* key, const QString& fallback) const {
    const std::string text = texts.Text(key);
    return text == LANG_ERROR_TEXT ? fallback : QString::fromStdString(text);
}

ui::CReportCtrl* CKaltrune_DlgProfile::List() const {
    return Item<ui::CReportCtrl>(IDC_PROFILE_LIST);
}

void CKaltrune_DlgProfile::Open() {
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    if (OnInitDialog() <= 0) {
        return;
    }
    open();
}

int CKaltrune_DlgProfile::OnInitDialog() {
    if (CBaseDialog::OnInitDialog() <= 0) {
        return 0;
    }
    ++openCount;
    if (!picturesLoaded) {
        // A missing picture leaves its look blank.
        ui::LoadStateSurface(normal, SkinFolder() / "Profile_normal.jpg", this);
        ui::LoadStateSurface(over, SkinFolder() / "Profile_over.jpg", this);
        ui::LoadStateSurface(down, SkinFolder() / "Profile_down.jpg", this);
        picturesLoaded = true;
    }
    if (!placed) {
        PlaceControls();
        placed = true;
    }
    // Texts in the language of now: headings, with their old words when the file lacks the keys.
    ui::CReportCtrl* list = List();
    for (int column = 0; column < static_cast<int>(std::size(COLUMNS)); ++column) {
        list->horizontalHeaderItem(column)->setText(
            TextOr(COLUMNS[column].key, QString::fromUtf8(COLUMNS[column].fallback)));
    }
    for (const ButtonPlace& button : BUTTONS) {
        if (auto* placedButton = Item<ui::CPngButton>(button.id)) {
            placedButton->setText(Text(button.caption));
        }
    }
    const QString title = Text("PROFILE_MANAGER_TITLE");
    Item<QLabel>(IDC_TITLE)->setText(title);
    setWindowTitle(title);
    FillProfileList();
    return 1;
}

void CKaltrune_DlgProfile::PlaceControls() {
    auto* list = new ui::CReportCtrl(this);
    list->setFont(ui::SkinFont(BUTTON_FACE, LIST_POINTS));
    list->SetSortOnHeaderClick(false); // the first rows are the slots, in slot order
    // Folders are long and end in what tells them apart: the last column takes the rest of the
    // width, cuts in the middle and shows the whole folder as tooltip.
    list->horizontalHeader()->setStretchLastSection(true);
    list->setTextElideMode(Qt::ElideMiddle);
    for (int column = 0; column < static_cast<int>(std::size(COLUMNS)); ++column) {
        list->InsertColumn(column, QString(), COLUMNS[column].width);
    }
    ui::PlaceControl(list, IniFile(), "BUTTONINFO", "PROGRAM_LIST");
    RegisterControl(IDC_PROFILE_LIST, list);
    // A slot's row can be made the active one; a file's row can be restored to the keyboard.
    connect(list, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (row >= SLOT_ROWS) {
            OnRestore();
        } else if (row != ActiveRow()) {
            MarkActive(row);
            EnableApply(true);
        }
    });
    connect(list, &QTableWidget::itemSelectionChanged, this, &CKaltrune_DlgProfile::EnableRowButtons);
    auto* title = new ui::ColorStatic(this);
    title->setFont(ui::SkinFont(BUTTON_FACE, TITLE_POINTS, TITLE_WEIGHT));
    title->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui::PlaceControl(title, IniFile(), "BUTTONINFO", "PROFILE_TITLE");
    RegisterControl(IDC_TITLE, title);
    for (const ButtonPlace& place : BUTTONS) {
        auto* button = new ui::CPngButton(this);
        ui::PlaceImageButton(button, IniFile(), "BUTTONINFO", place.key, {normal, over, down, down, normal});
        button->SetTextStyle(true, BUTTON_POINTS, BUTTON_FACE, TEXT_NORMAL, TEXT_HOVER, TEXT_PRESSED, TEXT_DISABLED,
                             TEXT_SELECTED, ui::TEXT_CENTRED);
        if (place.icon) {
            button->SetTextMargin(ICON_TEXT_MARGIN_LEFT, ICON_TEXT_MARGIN_RIGHT);
        }
        RegisterControl(place.id, button);
    }
}

void CKaltrune_DlgProfile::SetRow(int row, const QString& name, const QString& folder) {
    ui::CReportCtrl* list = List();
    list->SetItemText(row, 1, name);
    list->SetItemText(row, 2, folder);
    if (QTableWidgetItem* cell = list->item(row, 2)) {
        cell->setToolTip(folder);
    }
}

void CKaltrune_DlgProfile::FillProfileList() {
    ui::CReportCtrl* list = List();
    if (list == nullptr) {
        return;
    }
    list->DeleteAllItems();
    // The slots live in the keyboard, not in a file of their own: their rows name no folder.
    for (int slot = 0; slot < SLOT_ROWS; ++slot) {
        char key[16];
        std::snprintf(key, sizeof(key), "PROFILE_%d", slot + 1);
        const int row = list->InsertItem(slot, QString());
        SetRow(row, Text(key), Text("PROFILE_ON_KEYBOARD"));
    }
    for (const std::filesystem::path& file : ReadProfileFileList(settings)) {
        AppendFileRow(PathText(file));
    }
    list->clearSelection();
    MarkActive(GetActiveSlot(core));
    EnableRowButtons();
    EnableApply(false);
}

void CKaltrune_DlgProfile::MarkActive(int slot) {
    ui::CReportCtrl* list = List();
    for (int row = 0; row < list->GetItemCount(); ++row) {
        list->SetItemText(row, 0, row == slot ? ACTIVE_MARK : QString());
        if (QTableWidgetItem* cell = list->item(row, 0)) {
            cell->setTextAlignment(Qt::AlignCenter);
        }
    }
}

int CKaltrune_DlgProfile::ActiveRow() const {
    const ui::CReportCtrl* list = List();
    for (int row = 0; list != nullptr && row < list->GetItemCount(); ++row) {
        if (list->GetItemText(row, 0) == ACTIVE_MARK) {
            return row;
        }
    }
    return -1;
}

QString CKaltrune_DlgProfile::RowFile(int row) const {
    const ui::CReportCtrl* list = List();
    return row >= SLOT_ROWS && row < list->GetItemCount() ? list->GetItemData(row).toString() : QString();
}

void CKaltrune_DlgProfile::AppendFileRow(const QString& path) {
    const QFileInfo file(path);
    ui::CReportCtrl* list = List();
    const int row = list->InsertItem(list->GetItemCount(), QString());
    SetRow(row, file.completeBaseName(), QDir::toNativeSeparators(file.absolutePath()));
    // The row keeps the whole path: name and folder alone lose the file's own extension.
    list->SetItemData(row, path);
    list->SelectItem(row);
}

void CKaltrune_DlgProfile::EnableRowButtons() {
    const bool file = !RowFile(List()->GetSelectedItem()).isEmpty();
    for (const int id : {IDC_DELETE, IDC_RESTORE}) {
        if (QWidget* button = GetDlgItem(id)) {
            button->setEnabled(file);
        }
    }
}

void CKaltrune_DlgProfile::OnAdd() {
    const std::filesystem::path folder = ProfileFolder(core.paths);
    // The proposal comes from a language file: it must stay one name in the per-user folder.
    const std::string name = SafeFileName(texts.Text("PROFILE_NEW"), NEW_PROFILE_FALLBACK);
    ui::FileRequest request;
    request.kind = ui::FileRequest::Kind::Save;
    request.start = PathText(folder / (name + "." + PROFILE_FILE_EXTENSION));
    request.filter = QString::fromLatin1(PROFILE_FILTER);
    request.defaultSuffix = QString::fromLatin1(PROFILE_FILE_EXTENSION);
    const QString chosen = ui::AskFileName(this, request);
    if (chosen.isEmpty()) {
        return;
    }
    // A file that cannot be written gets no row: the list shows only files that are there.
    if (CreateBlankProfileFile(chosen.toStdString()) != 1) {
        return;
    }
    AppendFileRow(chosen);
    EnableApply(true);
}

void CKaltrune_DlgProfile::OnLoad() {
    const std::filesystem::path folder = ProfileFolder(core.paths);
    ui::FileRequest request;
    request.kind = ui::FileRequest::Kind::Open;
    request.start = PathText(folder / "*.ktp");
    request.filter = QString::fromLatin1(PROFILE_FILTER);
    request.defaultSuffix = QString::fromLatin1(PROFILE_FILE_EXTENSION);
    request.title = Text("PROFILE_LOAD_PROMPT");
    const QString chosen = ui::AskFileName(this, request);
    if (!chosen.isEmpty()) {
        AppendFileRow(chosen);
        EnableApply(true);
    }
}

void CKaltrune_DlgProfile::OnDelete() {
    ui::CReportCtrl* list = List();
    const int row = list->GetSelectedItem();
    // The slots' rows stay: only files added or loaded can go.
    if (row < SLOT_ROWS) {
        return;
    }
    list->DeleteItem(row);
    EnableRowButtons();
    EnableApply(true);
}

void CKaltrune_DlgProfile::OnRestore() {
    const QString file = RowFile(List()->GetSelectedItem());
    if (file.isEmpty()) {
        return;
    }
    // A restore replaces all three slots and the macros: never at one click.
    if (!core.prompts.AskYesNo(FillString(texts.Text("PROFILE_RESTORE_CONFIRM"), file.toStdString()))) {
        return;
    }
    emit restoreRequested(file);
}

void CKaltrune_DlgProfile::OnApply() {
    std::vector<std::filesystem::path> files;
    for (int row = SLOT_ROWS; row < List()->GetItemCount(); ++row) {
        files.emplace_back(RowFile(row).toStdString());
    }
    const int active = ActiveRow();
    // A list that was not kept is said so, and Apply stays to try again.
    const bool kept = WriteProfileFileList(settings, files);
    EnableApply(!kept);
    if (!kept) {
        core.prompts.Inform(FillString(texts.Text("PROFILE_LIST_NOT_SAVED"), settings.File().string()));
    }
    emit applied(active >= 0 && active < SLOT_ROWS ? active : -1);
}

void CKaltrune_DlgProfile::EnableApply(bool enable) {
    applyEnabled = enable ? 1 : 0;
    if (QWidget* apply = GetDlgItem(IDC_APPLY)) {
        apply->setEnabled(enable);
    }
}

void CKaltrune_DlgProfile::OnCommand(int id) {
    switch (id) {
    case IDC_ADD:
        OnAdd();
        return;
    case IDC_LOAD:
        OnLoad();
        return;
    case IDC_DELETE:
        OnDelete();
        return;
    case IDC_RESTORE:
        OnRestore();
        return;
    case IDC_APPLY:
        OnApply();
        return;
    default:
        CBaseDialog::OnCommand(id);
    }
}

void CKaltrune_DlgProfile::OnOK() {
    OnApply();
    OnCancel();
}

void CKaltrune_DlgProfile::OnCancel() {
    EnableApply(false);
    if (openCount > 0) {
        --openCount;
    }
    // The rows exist only while the manager is open.
    if (ui::CReportCtrl* list = List()) {
        list->DeleteAllItems();
    }
    CBaseDialog::OnCancel();
}

bool CKaltrune_DlgProfile::CloseIfOpen() {
    if (openCount > 0) {
        OnCancel();
    }
    return true;
}

void CKaltrune_DlgProfile::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        emit helpRequested();
        return;
    }
    CBaseDialog::keyPressEvent(event);
}

} // namespace quorvel::profiles
